/*
 * Checks the game-services session: sign-in at init, achievements unlocked by threshold, scores
 * sent by leaderboard row, and the CSV reader behind both tables. SetUp writes small tables into
 * the test's package folder, and init() loads them, so it has to run before rows can be looked up.
 * Results are read from the journal of the fake games service.
 */
#include "startup/platform/SessionSdkboxPlay.h"

#include <fstream>

#include "SessionTestSupport.h"

namespace {

class SessionSdkboxPlayTest : public SessionTest {
protected:
    void SetUp() override {
        // Goes first, because it empties the test folder and sets the package root the tables are
        // read from.
        SessionTest::SetUp();
        // Rows 5 to 9 hold the thresholds 1, 5, 10, 20 and 30; row 10 a threshold of 0.
        writePackageFile("csv/achievementTable.csv",
                         "id,name,num\n"
                         "0,stage_a,1\n1,stage_b,2\n2,stage_c,3\n3,stage_d,4\n4,stage_e,5\n"
                         "5,animal_a,1\n6,animal_b,5\n7,animal_c,10\n8,animal_d,20\n9,animal_e,30\n"
                         "10,plant_a,0\n11,plant_b,40\n12,plant_c,50\n13,plant_d,60\n14,plant_e,70\n");
        writePackageFile("csv/leaderBoardTable.csv", "id,name\n0,level_board\n");
    }

    // Binary mode keeps line endings exactly as given, which the carriage-return checks below
    // depend on.
    void writePackageFile(const std::string& name, const std::string& text) {
        const auto path = folder_ / "package" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Returns the names unlocked since the last clear and then empties the whole journal, so each
    // case sees its own calls alone. Other recorded calls are dropped as well.
    std::vector<std::string> unlocked() {
        std::vector<std::string> names;
        for (const auto& e : fakes.journal().find("games", "unlockAchievement")) names.push_back(e.args[0]);
        fakes.journal().clear();
        return names;
    }

    SessionSdkboxPlay& play = *SessionSdkboxPlay::getInstance();
};

TEST_F(SessionSdkboxPlayTest, InitSignsInListensAddsResAndLoadsBothTables) {
    // Puts an entry in the list beforehand, so finding "res/" at the back shows that init()
    // appends it behind existing paths.
    engine::FileUtils::getInstance()->addSearchPath("first");
    play.init();
    EXPECT_EQ(fakes.journal().calls(),
              (std::vector<std::string>{"games.init", "games.signin", "games.setListener"}));
    EXPECT_EQ(fakes.games().listener(), &play);
    const auto paths = engine::FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), "res/");
    EXPECT_EQ(play.achievementTable.size(), 15u);
    EXPECT_EQ(play.leaderBoardTable.size(), 1u);
    // Row 7 is animal_c with threshold 10; cells stay text, so the number compares as a string.
    EXPECT_EQ(engine::valueOf(play.achievementTable[7].asVariantMap(), "num"), engine::Variant("10"));

    play.init();  // a second load replaces, not appends
    EXPECT_EQ(play.achievementTable.size(), 15u);
    frames(2);
}

TEST_F(SessionSdkboxPlayTest, ThresholdsReachedUnlockEveryTimeTheyAreReported) {
    play.init();
    fakes.journal().clear();
    struct Case {
        int first;
        int value;
        std::vector<std::string> names;
    };
    // Each case gives a first row and a reported value; five rows from there are compared with it.
    // From row 5, value 10 reaches 1, 5 and 10 but not 20. Value 1000 reaches all five and stops
    // short of row 10, whose threshold 0 would also be met. Value 0 unlocks nothing in row 5 but
    // does unlock row 10. The repeated case shows that earlier unlocks are not remembered.
    const std::vector<Case> cases = {
        {5, 0, {}},
        {5, 10, {"animal_a", "animal_b", "animal_c"}},
        {5, 10, {"animal_a", "animal_b", "animal_c"}},
        {5, 1000, {"animal_a", "animal_b", "animal_c", "animal_d", "animal_e"}},
        {10, 0, {"plant_a"}},
        {0, 3, {"stage_a", "stage_b", "stage_c"}},
    };
    for (const auto& c : cases) {
        play.checkAchievement(c.first, c.value);
        EXPECT_EQ(unlocked(), c.names) << "checkAchievement(" << c.first << ", " << c.value << ")";
    }
}

TEST_F(SessionSdkboxPlayTest, RowsOutsideTheTablesAreIgnored) {
    play.init();
    fakes.journal().clear();
    play.checkAchievement(12, 100);  // rows 15 and 16 do not exist
    // Rows 12 to 14 have thresholds 50, 60 and 70, all within 100; running past the table's end
    // does not stop the existing rows from unlocking.
    EXPECT_EQ(unlocked(), (std::vector<std::string>{"plant_c", "plant_d", "plant_e"}));
    play.unlockAchievement(-1);
    // The leaderboard table has row 0 alone, so row 1 sends nothing and leaves a log line.
    play.submitScore(1, 5);
    EXPECT_TRUE(fakes.journal().entries().empty());
    EXPECT_TRUE(logMentions("no leaderboard row 1"));
}

TEST_F(SessionSdkboxPlayTest, ScoresGoToTheNamedLeaderboardAndTheScreenOpens) {
    play.init();
    fakes.journal().clear();
    play.submitScore(0, 42);
    play.showAchievement();
    std::vector<std::string> texts;
    for (const auto& e : fakes.journal().entries()) texts.push_back(e.text());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"games.submitScore(level_board, 42)", "games.showAchievements()"}));
    frames(1);
}

TEST_F(SessionSdkboxPlayTest, TablesReadAsTheGamesCsvLoaderReadsThem) {
    // Six lines follow from this text after the split, header included, plus one empty line that
    // is skipped. The line holding a single space is not empty and becomes a row, which makes four
    // rows. Carriage returns are kept, so the second column is named "name\r" and its value is
    // "abc\r".
    writePackageFile("csv/t.csv", "id,name\r\n1,abc\r\n\n \n3\n4,x,extra\n");
    const engine::VariantList rows = SessionHooks::readCsvFile("csv/t.csv");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(engine::valueOf(rows[0].asVariantMap(), "name\r"), engine::Variant("abc\r"));
    EXPECT_EQ(engine::valueOf(rows[1].asVariantMap(), "id"), engine::Variant(" "));
    EXPECT_EQ(rows[2].asVariantMap().size(), 1u) << "a short row has only its own columns";
    EXPECT_EQ(rows[3].asVariantMap().size(), 2u) << "fields beyond the header are left out";
    // A missing file gives an empty list, the same as a file without rows.
    EXPECT_TRUE(SessionHooks::readCsvFile("csv/missing.csv").empty());
}

}  // namespace
