// What a run tells the tutorial. Its guides: the first pick-up of an item with a guide, the first damage
// and the first dried fountain open theirs, and the dismissed guide is reported. Its wins: the first win of
// stage 1's first three floors shows that floor's guide, moves the tutorial step to 10, 11 or 12 and reports
// it; a won run of stage 0 while the tutorial runs reports step 4 and leaves the local step alone; every
// other win goes straight to the result with no report. Each run is played to its goal by finger taps against
// the loopback server.
#include "Util/JsonConverter.h"
#include "dungeon/play/RunFixture.h"
#include "engine/director/Director.h"
#include "engine/scene/TransitionScene.h"
#include "startup/FirstActionLayer.h"

namespace runtest {
namespace {

// The tutorial's step once its guides before the first dungeon are done.
constexpr int kTutorialDungeonStep = 3;

class RunTutorialReportTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // Stage 0 with one floor, stage 1 with four.
        installStages({1, 4});
    }

    // Enters stage/floor, plays to the goal and waits for the run to ask for its result, dismissing the
    // stage-clear guide when one opens. Returns the guide's first text line, or "" when none opened.
    std::string win(int stage, int floor) {
        StageManager::getInstance()->selectStage = stage;
        StageManager::getInstance()->selectFloor = floor;
        server_->clearRequests();
        driver().clearLog();
        enter(goalFloor(), 3, 0, 20);
        if (::testing::Test::HasFatalFailure()) return "";
        startPlay();
        tapChip(3, 1);
        std::string shown;
        const bool ended = driver().runUntil(
            [] {
                const int state = GameManager::getInstance()->getGameState();
                return state == GameManager::StateGuide || state == GameManager::StateResult;
            },
            1500);
        EXPECT_TRUE(ended) << "state " << game()->getGameState();
        if (game()->getGameState() == GameManager::StateGuide) {
            FirstActionLayer* guide = game()->getFirstActionLayer();
            EXPECT_NE(guide, nullptr);
            if (!guide) return "";
            shown = engine::testing::Driver::textOf(guide->getLayout()->getWidget(PartText, 0));
            stepAtGuide_ = TutorialManager::getInstance()->getStep();
            driver().step(30);
            tapButton(guide->getLayout(), 0);
            EXPECT_TRUE(runUntilState(GameManager::StateResult, 300));
        }
        EXPECT_TRUE(waitUntil([] { return currentId() == GameManager::kResultScene; }));
        // The fade into the result has ended before the next run is entered.
        EXPECT_TRUE(waitUntil([] {
            return !dynamic_cast<engine::TransitionScene*>(
                engine::Director::getInstance()->getRunningScene());
        }));
        EXPECT_TRUE(waitIdle());
        return shown;
    }
    // The "data" member of each request of that command, in order.
    std::vector<int> sent(const std::string& command, const char* key) const {
        std::vector<int> values;
        for (const auto& request : server_->requests()) {
            if (request.command != command) continue;
            const engine::VariantMap body =
                JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
            values.push_back(
                static_cast<int>(engine::valueOf(engine::valueOf(body, "data").asVariantMap(), key).asInt()));
        }
        return values;
    }
    int storedStep() {
        int step = -1;
        account([&step](loopback::Account& a) { step = a.tutorialStep; });
        return step;
    }
    // First-action rows whose first line names their id.
    static void nameGuides() {
        engine::VariantList rows;
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id)
            rows.emplace_back(engine::VariantMap{{"navi_position", engine::Variant(1)},
                                                 {"navi_anime", engine::Variant(1)},
                                                 {"back_ground", engine::Variant(0)},
                                                 {"text1", engine::Variant("guide" + std::to_string(id))}});
        MasterDataManager::getInstance()->setMasterData(TutorialManager::kFirstActionTable, rows);
        TutorialManager* tutorial = TutorialManager::getInstance();
        tutorial->init();
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id) tutorial->setIsFirstAction(id, true);
    }

    // The guide `id` is up over the run: its text is its own, a tap dismisses it, play resumes and the
    // guide is reported once.
    void dismissGuide(int id) {
        FirstActionLayer* guide = game()->getFirstActionLayer();
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(engine::testing::Driver::textOf(guide->getLayout()->getWidget(PartText, 0)),
                  "guide" + std::to_string(id));
        driver().step(30);
        tapButton(guide->getLayout(), 0);
        EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(id));
        ASSERT_TRUE(runUntilState(GameManager::StatePlaying, 300));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(sent("SetWordTutorial", "tutorial_id"), (std::vector<int>{id}));
    }

    int stepAtGuide_ = -1;
};

TEST_F(RunTutorialReportTest, TheFirstWinOfEachOfStageOnesFirstFloorsShowsItsGuideAndReportsItsStep) {
    struct Case {
        int floor, guide, step;
    };
    const Case cases[] = {{0, 20, 10}, {1, 21, 11}, {2, 22, 12}};
    nameGuides();
    TutorialManager* tutorial = TutorialManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        tutorial->setStep(9);
        tutorial->setIsFirstAction(c.guide, false);
        EXPECT_EQ(win(1, c.floor), "guide" + std::to_string(c.guide));
        EXPECT_EQ(stepAtGuide_, c.step) << "the step moves before the result";
        EXPECT_EQ(tutorial->getStep(), c.step);
        EXPECT_TRUE(
            driver().hasLogLine("-- StageClear serverApi_UpdateTutorial:" + std::to_string(c.step) + " --"));
        EXPECT_EQ(sent("SendTutorial", "tutorial_step"), (std::vector<int>{c.step}));
        EXPECT_EQ(storedStep(), c.step);
        EXPECT_EQ(sent("SetWordTutorial", "tutorial_id"), (std::vector<int>{c.guide}))
            << "dismissed, reported";
        EXPECT_EQ(countOf("GetQuestResult"), 1) << "the result follows the guide, once";

        // The same floor won again: its guide is done, the run goes straight to the result.
        EXPECT_EQ(win(1, c.floor), "");
        EXPECT_EQ(countOf("SendTutorial"), 0);
        EXPECT_EQ(countOf("SetWordTutorial"), 0);
        EXPECT_EQ(countOf("GetQuestResult"), 1);
        EXPECT_EQ(tutorial->getStep(), c.step);
    }
}

TEST_F(RunTutorialReportTest, OnlyAWonStageZeroRunWhileTheTutorialRunsReportsStepFourAndNoOtherFloorReports) {
    struct Case {
        const char* what;
        int stage, floor;
        bool tutorialEnded;
        std::vector<int> reported;
    };
    const Case cases[] = {{"tutorial's dungeon", 0, 0, false, {GameManager::kTutorialFirstRunStep}},
                          {"stage 0 after the tutorial", 0, 0, true, {}},
                          {"stage 1's fourth floor", 1, 3, false, {}},
                          {"stage 1's first floor, guide seen", 1, 0, false, {}}};
    nameGuides();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TutorialManager* tutorial = TutorialManager::getInstance();
        tutorial->init();
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id) tutorial->setIsFirstAction(id, true);
        tutorial->setStep(kTutorialDungeonStep);
        if (c.tutorialEnded) tutorial->endTutorial();
        account([](loopback::Account& a) { a.tutorialStep = 0; });
        EXPECT_EQ(win(c.stage, c.floor), "") << "no guide";
        EXPECT_EQ(sent("SendTutorial", "tutorial_step"), c.reported);
        EXPECT_EQ(storedStep(), c.reported.empty() ? 0 : c.reported.front());
        EXPECT_EQ(tutorial->getStep(), kTutorialDungeonStep) << "the local step stays";
        EXPECT_EQ(countOf("GetQuestResult"), 1);
        EXPECT_EQ(record()->gameResultType, 0);
        EXPECT_EQ(record()->gameProgress, 100);
    }
}

}  // namespace
}  // namespace runtest

namespace runtest {
namespace {

// The first pick-up of each item with a guide opens that guide once the avatar has it; dismissed, it is
// reported once and play goes on.
TEST_F(RunTutorialReportTest, AnItemsFirstPickUpOpensItsGuideOnceAndReportsIt) {
    struct Case {
        int gid, guide;
        bool asItem31;
    };
    // Tiles of the test floors: 5 box (item 11), 6 plant (12), 7 animal (13), 12 item 14, 23 item 32,
    // 14 item 38. Item 31 has no tile of its own there: tile 23 carries its id instead.
    const Case cases[] = {{5, 2, false},   {6, 1, false},  {7, 0, false},  {12, 7, false},
                          {23, 17, false}, {23, 16, true}, {14, 18, false}};
    nameGuides();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guide);
        TutorialManager* tutorial = TutorialManager::getInstance();
        tutorial->setIsFirstAction(c.guide, false);
        // The item below the start.
        std::vector<int> gids = floortest::filled(1, kRoad);
        for (int row = 1; row <= 4; ++row) {
            std::vector<int> ground = floortest::filled(1, kBlock);
            if (row == 1) ground[3] = c.gid;
            gids.insert(gids.end(), ground.begin(), ground.end());
        }
        server_->clearRequests();
        std::string tmx = floorFile(gids, 3, 0);
        if (c.asItem31) {
            const std::string item32 = "<property name=\"id\" value=\"32\"/>";
            ASSERT_NE(tmx.find(item32), std::string::npos);
            tmx.replace(tmx.find(item32), item32.size(), "<property name=\"id\" value=\"31\"/>");
        }
        enterFloor(tmx, 20);
        startPlay();
        // A block item takes as many swings as its life.
        for (int swing = 0; swing < 3 && game()->getGameState() != GameManager::StateGuide; ++swing) {
            if (!driver().whyUnreachable(MapMaker::getInstance()->mapChips[7 + 3]).empty()) break;
            tapChip(3, 1);
            runUntilState(GameManager::StateGuide, 300);
        }
        ASSERT_EQ(game()->getGameState(), GameManager::StateGuide);
        dismissGuide(c.guide);
        if (HasFatalFailure()) return;

        // Seen, it does not open again while the run goes on.
        EXPECT_FALSE(runUntilState(GameManager::StateGuide, 120));
        // Out of the dungeon, so the next case enters a new run.
        showWorld();
    }
}

// The avatar's own first encounters open their guides the same way: the first damage, from a mine it
// steps on, and the first fountain it reaches and dries.
TEST_F(RunTutorialReportTest, TheFirstDamageAndTheFirstFountainOpenTheirGuidesAndReportThem) {
    struct Case {
        const char* what;
        int gid, column, row, guide;
    };
    const Case cases[] = {{"mine", avatartest::kMine, 4, 0, 3}, {"fountain", avatartest::kFountain, 4, 0, 4}};
    nameGuides();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TutorialManager* tutorial = TutorialManager::getInstance();
        tutorial->setIsFirstAction(c.guide, false);
        std::vector<int> row0 = floortest::filled(1, kRoad);
        row0[static_cast<size_t>(c.column)] = c.gid;
        server_->clearRequests();
        enter(avatartest::topRow(row0), 3, 0, 20);
        startPlay();
        tapChip(c.column, c.row);
        ASSERT_TRUE(runUntilState(GameManager::StateGuide, 900)) << "state " << game()->getGameState();
        dismissGuide(c.guide);
        if (HasFatalFailure()) return;
        showWorld();
    }
}

}  // namespace
}  // namespace runtest
