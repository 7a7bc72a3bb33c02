// The bingo manager over the fixture event tables: the flag lists after init, the look-ups with their
// bounds, the prize list from the player record, and the flag updates.
#include <gtest/gtest.h>

#include "dungeon/entry/EntryTestSupport.h"
#include "event/BingoManager.h"

namespace {

using entrytest::fixtureTable;

// Index 12 is the middle of a five by five card, two full rows plus two panels: 2 * 5 + 2.
std::vector<bool> centreOnly() {
    std::vector<bool> flags(25, false);
    flags[12] = true;
    return flags;
}

// Every test starts from managers rebuilt over the same four tables. The managers are shared
// singletons, so whatever a test changes in them would reach the next one without the resets
// before and after.
class BingoManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        MasterDataManager* master = MasterDataManager::getInstance();
        master->init();
        const char* names[] = {"bingo_beginer_text", "bingo_senior_text", "bingo_common_text", "bingo_stamp"};
        // The position in the list of names is the event table's index, so the order of the names
        // matters.
        for (int i = 0; i < 4; ++i) master->setMasterEventData(i, fixtureTable(names[i]));
        PlayerManager::getInstance()->init();
        // Comes after the tables are set, because init fills the manager's lists from them.
        BingoManager::getInstance()->init();
    }
    void TearDown() override {
        // Master data is reset first, so that the bingo manager's init no longer finds the fixture
        // tables and its lists do not carry over.
        MasterDataManager::getInstance()->init();
        BingoManager::getInstance()->init();
        PlayerManager::getInstance()->init();
    }
    static BingoManager* bingo() { return BingoManager::getInstance(); }
};

TEST_F(BingoManagerTest, InitGivesThreeListsOfTwentyFiveWithOnlyTheCentreSetAgainAndAgain) {
    for (int round = 0; round < 2; ++round) {
        // Now and diff are given wrong lengths first, so init has to rebuild them. The second
        // round shows that the table lists are replaced and not appended to.
        bingo()->nowBingoPanel.assign(3, true);
        bingo()->diffBingoPanel.clear();
        bingo()->init();
        EXPECT_EQ(bingo()->prevBingoPanel, centreOnly()) << round;
        EXPECT_EQ(bingo()->diffBingoPanel, centreOnly()) << round;
        EXPECT_EQ(bingo()->nowBingoPanel, centreOnly()) << round;
        EXPECT_EQ(bingo()->beginnerList.size(), fixtureTable("bingo_beginer_text").size());
        EXPECT_EQ(bingo()->stampList.size(), 25u);
    }
}

TEST_F(BingoManagerTest, LookUpsReadTheCardsTableAndGiveNothingOutsideTheData) {
    const engine::VariantList beginner = fixtureTable("bingo_beginer_text");
    const engine::VariantList senior = fixtureTable("bingo_senior_text");
    // Reads the raw fixture row directly, so the expected values do not pass through the manager
    // under test.
    auto col = [](const engine::VariantList& t, int row, const char* key) {
        return engine::valueOf(t[static_cast<size_t>(row)].asVariantMap(), key);
    };
    for (int mission : {0, 1, 11, 23}) {
        EXPECT_EQ(bingo()->getTextLine1(0, mission), col(beginner, mission, "info1").asString());
        EXPECT_EQ(bingo()->getTextLine2(1, mission), col(senior, mission, "info2").asString());
        EXPECT_EQ(bingo()->getHintLine1(1, mission), col(senior, mission, "hint_info1").asString());
        EXPECT_EQ(bingo()->getHintFlag(0, mission), col(beginner, mission, "hint_flag").asInt());
        EXPECT_EQ(bingo()->getClearNum(0, mission), col(beginner, mission, "clear_num").asInt());
        EXPECT_EQ(bingo()->getClearNum(1, mission), col(senior, mission, "clear_num").asInt());
    }
    EXPECT_EQ(bingo()->getCommonText(1), "ミッション");
    EXPECT_EQ(bingo()->getStampNum(24), col(fixtureTable("bingo_stamp"), 24, "anime").asInt());

    struct Case {
        int card;
        int mission;
    };
    const int past = static_cast<int>(beginner.size());
    // Cards 2 and -1 have no table. Row numbers equal to the table's size, far past it and below
    // zero have no row. Text look-ups then give an empty string and number look-ups 0.
    for (const Case c : {Case{2, 0}, Case{-1, 0}, Case{0, past}, Case{1, -1}, Case{0, 100000}}) {
        EXPECT_EQ(bingo()->getTextLine1(c.card, c.mission), "") << c.card << "/" << c.mission;
        EXPECT_EQ(bingo()->getHintLine2(c.card, c.mission), "");
        EXPECT_EQ(bingo()->getClearNum(c.card, c.mission), 0);
        EXPECT_EQ(bingo()->getHintFlag(c.card, c.mission), 0);
    }
    EXPECT_EQ(bingo()->getStampNum(25), 0);
    EXPECT_EQ(bingo()->getStampNum(-1), 0);
    EXPECT_EQ(bingo()->getCommonText(99), "");
}

TEST_F(BingoManagerTest, PrizeListKeepsTheRecordsOrderForTheCardAndReadsKeysByName) {
    Player::PlayerParam& param = PlayerManager::getInstance()->player->playerParam;
    // The keys stand in a different order in each record, so reading by position would mix up the
    // fields. The lv selects the card: card 0 gets the first and third records, as {no, type,
    // num}, in the record's order.
    param.bingo_prize_info = {
        engine::VariantMap{{"num", 500}, {"type", 4}, {"no", 0}, {"lv", 0}},
        engine::VariantMap{{"lv", 1}, {"no", 9}, {"type", 1}, {"num", 2}},
        engine::VariantMap{{"type", 2}, {"lv", 0}, {"num", 1}, {"no", 3}},
    };
    using R = BingoManager::bingoReward;
    EXPECT_EQ(bingo()->getBingoPrizeList(0), (std::vector<R>{{0, 4, 500}, {3, 2, 1}}));
    EXPECT_EQ(bingo()->getBingoPrizeList(1), (std::vector<R>{{9, 1, 2}}));
    // Emptying the record empties the result without another init, so the list is built from the
    // player on each call.
    param.bingo_prize_info.clear();
    EXPECT_TRUE(bingo()->getBingoPrizeList(0).empty());
}

TEST_F(BingoManagerTest, FlagUpdatesCopyOverTheListsAndTheDiffFindsNewStamps) {
    // Copies keep the length and the flags past the argument.
    bingo()->updateNowBingoPanel({true, true, false});
    // Three flags went in over 25: indexes 0 to 2 are overwritten, and the centre at 12 survives
    // because it lies past the argument.
    std::vector<bool> expected = centreOnly();
    expected[0] = expected[1] = true;
    EXPECT_EQ(bingo()->nowBingoPanel, expected);
    // Thirty flags into 25 places: the surplus is dropped and the list does not grow.
    bingo()->updateDiffBingoPanel(std::vector<bool>(30, true));
    EXPECT_EQ(bingo()->diffBingoPanel, std::vector<bool>(25, true));

    // Equal now and previous: only the centre.
    bingo()->updatePrevBingoPanel();
    EXPECT_EQ(bingo()->prevBingoPanel, expected);
    // The form without an argument recomputes the whole list from now and previous, so the flags
    // all set above must fall away again.
    bingo()->updateDiffBingoPanel();
    EXPECT_EQ(bingo()->diffBingoPanel, centreOnly());

    // Panels stamped now and not before are new.
    std::vector<bool> now = expected;
    // Panels 0 and 1 are set both now and before, so they stay out of the diff; 7 and 24 are new.
    // The centre is in the diff although it is set in both.
    now[7] = now[24] = true;
    bingo()->updateNowBingoPanel(now);
    bingo()->updateDiffBingoPanel();
    std::vector<bool> diff = centreOnly();
    diff[7] = diff[24] = true;
    EXPECT_EQ(bingo()->diffBingoPanel, diff);

    // With empty previous flags nothing is copied.
    bingo()->prevBingoPanel.clear();
    // The copy runs over the length of the receiving list, so an empty one stays empty although
    // the current flags hold 25 entries.
    bingo()->updatePrevBingoPanel();
    EXPECT_TRUE(bingo()->prevBingoPanel.empty());
}

}  // namespace
