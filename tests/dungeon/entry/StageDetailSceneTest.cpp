// The floor list through the driver: rows from the stage table for the open floors, deepest first, with
// their names, stamina costs and marks; choosing a floor and the current mark; the held-row guard; the
// guide shown once and reported once.
#include "dungeon/entry/EntryTestSupport.h"
#include "dungeon/screens/ListRowButton.h"
#include "dungeon/screens/StageDetailScene.h"
#include "startup/FirstActionLayer.h"

namespace entrytest {
namespace {

// Frames run after a list is added and before a test reads or taps it. The guide test runs the
// same number once more before it taps over the guide.
constexpr int kOpenFrames = 14;

class StageDetailSceneTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        world_ = showWorld(0, false, 5);
        // A fatal failure in SetUp keeps the test body from running, so the tests use world_
        // without checking it again.
        ASSERT_NE(world_, nullptr);
    }

    // The floor list over the world scene, as the world map opens it.
    StageDetailScene* open(int openFloors, int currentFloor, int clearedFloors) {
        // The three floor figures are written before the scene is created, so they are in place
        // whichever later step reads them. Each call overwrites them, which lets one test open
        // several lists in turn.
        param().stageOpenFloor[kStage] = openFloors;
        param().stageConfirmFloor[kStage] = currentFloor;
        param().stageClearFloor[kStage] = clearedFloors;
        StageDetailScene* list = engine::createAutoreleased<StageDetailScene>();
        // A gtest ASSERT can't be used in a function that returns a value, so the failure is
        // recorded here, null is returned and the calling test decides whether to stop.
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        list->createHeadLine(StageManager::getInstance()->getDungeonName(kStage), 0, 0, 1);
        list->showStage(true);
        // Every choice is kept with its sender, so a test can count the choices and see who sent
        // them. Opening a second list in the same test does not clear the earlier entries.
        list->onFloorSelected = [this](engine::Ref* sender) { chosen_.push_back(sender); };
        world_->addChild(list);
        driver().step(kOpenFrames);
        return list;
    }

    // Collects one text part from each row in the order of getRows(), top row first. Part 0 is the
    // floor's name and part 1 its stamina cost.
    static Strings rowTexts(const StageDetailScene* list, int text) {
        Strings out;
        for (const BaseUI* row : list->getRows()) out.push_back(textOf(row, PartText, text));
        return out;
    }
    // Same order as rowTexts(), for an image part: 0 is the current mark, 1 the cleared mark. A
    // hidden image gives false.
    static std::vector<bool> marks(const StageDetailScene* list, int image) {
        std::vector<bool> out;
        for (const BaseUI* row : list->getRows()) out.push_back(shown(row, PartImage, image));
        return out;
    }

    WorldProbe* world_ = nullptr;
    // One entry for each onFloorSelected call. The pointers are only compared with the list, not
    // followed.
    std::vector<engine::Ref*> chosen_;
};

// Floors count from 0 while names count from 1. With three open, the rows are floors 2, 1 and 0,
// named 3, 2 and 1. Current floor 2 marks the top row, and a cleared count of 2 marks floors 0 and
// 1, the lower two rows. The cost is 4 plus the floor, so floor 2 costs 6. In the last case 9 open
// floors are cut to the stage's four, and current floor 4 lies past the last floor, 3, so no row
// has the mark.
TEST_F(StageDetailSceneTest, TheOpenFloorsOfTheStageAreListedDeepestFirstWithTheirCostsAndMarks) {
    struct Case {
        const char* what;
        int open;
        int current;
        int cleared;
        Strings names;
        Strings costs;
        std::vector<bool> currentMarks;
        std::vector<bool> clearedMarks;
    };
    const std::string s = kStageName;
    const Case cases[] = {
        {"no floor open", 0, 0, 0, {}, {}, {}, {}},
        {"three of four open",
         3,
         2,
         2,
         {s + "3", s + "2", s + "1"},
         {"消費スタミナ:6", "消費スタミナ:5", "消費スタミナ:4"},
         {true, false, false},
         {false, true, true}},
        {"more open than the stage has",
         9,
         4,
         4,
         {s + "4", s + "3", s + "2", s + "1"},
         {"消費スタミナ:7", "消費スタミナ:6", "消費スタミナ:5", "消費スタミナ:4"},
         {false, false, false, false},
         {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StageDetailScene* list = open(c.open, c.current, c.cleared);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->getFrame(), nullptr) << "the frame stands even without rows";
        EXPECT_TRUE(shown(list->getFrame(), PartNode, StageDetailScene::kBackGroundNode));
        EXPECT_EQ(rowTexts(list, 0), c.names);
        EXPECT_EQ(rowTexts(list, 1), c.costs);
        EXPECT_EQ(marks(list, 0), c.currentMarks);
        EXPECT_EQ(marks(list, 1), c.clearedMarks);
        for (const BaseUI* button : list->getRowButtons()) {
            EXPECT_EQ(textOf(button, PartText, 0), "挑戦");
            EXPECT_FALSE(shown(button, PartImage, 0));
        }
        // The list goes before the next case opens its own, so two lists never stand over the
        // world together.
        list->removeFromParentAndCleanup(true);
        driver().step();
    }
}

TEST_F(StageDetailSceneTest, ChoosingTheCurrentFloorMovesTheMarkAndAnyOtherFloorLeavesIt) {
    StageDetailScene* list = open(3, 1, 1);
    ASSERT_EQ(list->getRowButtons().size(), 3u);

    // Rows top to bottom: floors 2, 1, 0; floor 1 is the current one.
    tapButton(list->getRowButtons()[1]);
    // The count is asserted first because the next line reads chosen_[0].
    ASSERT_EQ(chosen_.size(), 1u);
    EXPECT_EQ(chosen_[0], list);
    EXPECT_EQ(StageManager::getInstance()->selectFloor, 1);
    EXPECT_EQ(param().stageConfirmFloor[kStage], 2) << "the mark moves to the next floor";
    EXPECT_EQ(playCount(StageDetailScene::kButtonSound), 1);
    EXPECT_TRUE(driver().hasLogLine("menuItem 1"));

    driver().step(30);
    // Row 2 of three open floors is floor 0. The current floor is 2 by now, so this tap is on a
    // floor other than the current one.
    tapButton(list->getRowButtons()[2]);
    ASSERT_EQ(chosen_.size(), 2u);
    EXPECT_EQ(StageManager::getInstance()->selectFloor, 0);
    EXPECT_EQ(param().stageConfirmFloor[kStage], 2) << "another floor leaves the mark";
}

TEST_F(StageDetailSceneTest, ASecondRowIsIgnoredWhileOneIsHeldAndSlidingOffChoosesNothing) {
    StageDetailScene* list = open(3, 0, 0);
    ASSERT_EQ(list->getRowButtons().size(), 3u);
    BaseUI* first = list->getRowButtons()[0];
    BaseUI* second = list->getRowButtons()[1];

    // This finger stays down through the next steps. The touches with id 1 below are a second
    // finger, pressed and released while the first row is still held.
    press(button(first));
    EXPECT_EQ(animeOf(first, 0), ListRowButton::kPressAnime);
    driver().press(centre(button(second)), 1);
    driver().release(centre(button(second)), 1);
    EXPECT_TRUE(chosen_.empty()) << "the second finger's row is not taken while the first is held";
    // The first finger moves to the screen corner, away from its row, before it lifts. The row
    // plays its release animation and nothing is chosen.
    driver().move(Vec2(5.0f, 5.0f));
    driver().release(Vec2(5.0f, 5.0f));
    EXPECT_EQ(animeOf(first, 0), ListRowButton::kReleaseAnime);
    EXPECT_TRUE(chosen_.empty());

    slideOff(button(second));
    EXPECT_TRUE(chosen_.empty());
    // A plain tap on the row that was refused and slid off before shows that neither left the
    // guard set. With three open floors, row 1 is floor 1.
    tapButton(second);
    EXPECT_EQ(chosen_.size(), 1u) << "after a release a row can be chosen again";
    EXPECT_EQ(StageManager::getInstance()->selectFloor, 1);
}

TEST_F(StageDetailSceneTest, TheGuideShowsWhileNotDoneAndItsTapEndsAndReportsItOnce) {
    // The guide depends on this flag: false opens it, and once it is true a new list shows none,
    // as the end of the test checks.
    TutorialManager::getInstance()->setIsFirstAction(StageDetailScene::kGuide, false);
    StageDetailScene* list = open(2, 0, 0);
    FirstActionLayer* guide = list->getFirstActionLayer();
    ASSERT_NE(guide, nullptr) << "guide 25 opens when the frame holds";
    EXPECT_EQ(guide->getParent(), world_->getUiLayer()) << "on the current scene's UI layer";
    EXPECT_EQ(textOf(guide->getLayout(), PartText, 0), "もぐる フロアを えらぼう");
    EXPECT_EQ(textOf(guide->getLayout(), PartText, 1), "スタミナを つかって ちょうせん");
    driver().step(kOpenFrames);
    // The tap aims at the place of the top row's button on the screen, which would choose a floor
    // if the guide were not over it.
    driver().tap(centre(button(list->getRowButtons()[0])));
    EXPECT_TRUE(chosen_.empty()) << "the guide keeps the list below from the finger";

    // Two taps with no extra frames stepped here between them, so the second comes before the
    // guide has been given time to close. It must not send a second report.
    tapButton(guide->getLayout());
    tapButton(guide->getLayout());
    // Read before the wait below, so the flag must be set by the tap and not depend on waiting for
    // the server.
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(StageDetailScene::kGuide));
    ASSERT_TRUE(waitIdle());
    // The requests are counted only after waitIdle(), when a second report would have arrived too.
    // The assert also guards the [0] on the next line.
    ASSERT_EQ(countOf("SetWordTutorial"), 1) << "two taps, one report";
    EXPECT_EQ(engine::valueOf(requestsOf("SetWordTutorial")[0].second, "tutorial_id").asInt(), 25);
    driver().step(40);
    EXPECT_TRUE(driver().findAllByType("FirstActionLayer").empty()) << "the guide has closed and gone";

    // Done now: a list opened again shows no guide.
    list->removeFromParentAndCleanup(true);
    // Same floors as the first time; the guide's flag is what differs now.
    StageDetailScene* again = open(2, 0, 0);
    EXPECT_EQ(again->getFirstActionLayer(), nullptr);
    EXPECT_TRUE(driver().findAllByType("FirstActionLayer").empty());
}

}  // namespace
}  // namespace entrytest
