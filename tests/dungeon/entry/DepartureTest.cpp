// Leaving the setting screen for the dungeon against the loopback server: the stamina check, the quest
// start with one item use per chosen boost, the fade to the loading scene and its change to the dungeon
// one second later; a start the server refuses keeps the player on the screen; the support the run takes.
#include <algorithm>

#include "dungeon/entry/EntryTestSupport.h"
#include "dungeon/screens/DungeonLoadScene.h"
#include "dungeon/screens/StageDetailScene.h"
#include "engine/scene/TransitionScene.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"

namespace entrytest {
namespace {

constexpr int kDungeonScene = 7;
constexpr int kLoadingScene = 23;

class DepartureTest : public SettingTest {
protected:
    void SetUp() override {
        // The base set-up has to run first: it stores the account id that mine() searches by, and
        // it sets selectFloor to 0, which would undo the floor chosen at the end.
        SettingTest::SetUp();
        putLayer<DungeonLoadScene>(kLoadingScene);
        // Three different counts make a wrong deduction visible: one use each turns life 2 into 1
        // and magic 3 into 2, while an unchosen gold boost must still be 1.
        mine([](loopback::Account& a) {
            a.items[kLifeBoost] = 2;
            a.items[kGoldBoost] = 1;
            a.items[kMagicBoost] = 3;
        });
        // Floor index 2 of stage 1 costs 6 stamina.
        StageManager::getInstance()->selectFloor = 2;
    }

    void tapDepart(DungeonSettingLayer* setting) { tapButton(setting->getDepartButton()); }
};

// The cases sit on either side of the floor's cost of 6. The server's account holds 30 stamina in
// both, so it is the device's own figure in info() that decides whether a command goes out at all.
TEST_F(DepartureTest, TooLittleStaminaOpensTheRecoveryPopupAndExactlyEnoughStartsTheQuest) {
    struct Case {
        int stamina;
        bool starts;
    };
    for (const Case c : {Case{5, false}, Case{6, true}}) {
        SCOPED_TRACE(c.stamina);
        DungeonSettingLayer* setting = open();
        info()["stamina"] = c.stamina;
        clearSounds();
        tapDepart(setting);
        // The depart sound is expected in both cases, so it does not depend on the stamina check
        // passing.
        EXPECT_EQ(playCount(DungeonSettingLayer::kDepartSound), 1);
        EXPECT_EQ(setting->getUsePopUp() != nullptr, !c.starts) << "the stamina recovery popup";
        ASSERT_TRUE(waitIdle());
        // The count runs from the fixture's clearRequests(), not from this case. It can be exactly
        // 1 for the second case because the first one sends no start.
        EXPECT_EQ(countOf("StartQuest"), c.starts ? 1 : 0);
        if (!c.starts) {
            EXPECT_EQ(currentId(), 5) << "the screen stays";
            // Only the screen that stayed is removed, so that the next case opens its own over a
            // world scene with no other setting screen on it. The case that starts the quest is
            // already leaving.
            close(setting);
        }
    }
}

TEST_F(DepartureTest,
       DepartingStartsTheQuestSpendsEachBoostAndFadesToTheLoadingSceneWhichGoesOnAfterOneSecond) {
    // Three is the value that unlocks support. With 2 the tap on the support button would open no
    // chooser and the test would stop at the null check.
    param().stageClearFloor[1] = 3;
    DungeonSettingLayer* setting = open();
    BaseUI* panel = setting->getPanel();
    // Support: candidate 2; boosts: the life boost (slot 0) and the magic boost (slot 2); gold left unset.
    tapButton(panel, DungeonSettingLayer::kSupportButton);
    SupportSelectLayer* chooser = setting->getSupportChooser();
    ASSERT_NE(chooser, nullptr);
    driver().step(kSettleFrames);
    // Rows count from 0 but supportIndex counts from 1, with 0 for no support. Row 1 is therefore
    // candidate 2, which is what the record and the friend's name are checked against below.
    tapButton(chooser->getRowButtons().at(1));
    driver().step(kSettleFrames);
    tapButton(panel, DungeonSettingLayer::kFirstBoostButton);
    // Buttons are offset by slot, not by boost group. With the kinds {0, 1, 3}, slot 2 is group 3,
    // whose held item is the magic boost.
    tapButton(panel, DungeonSettingLayer::kFirstBoostButton + 2);
    ASSERT_EQ(setting->getBoostSlotKinds(), (std::vector<int32_t>{0, 1, 3}));
    record()->treasureBoxRares = {1, 2};
    // A leftover from an earlier run is planted here so that finding the list empty after
    // departure proves that it was cleared.
    param().get_animal_info = {engine::VariantMap{{"type", 3}}};
    // Both records are emptied after the screen has opened: requestsOf() reads the server's
    // requests and sent() reads the driver's log. Otherwise the set-up commands would be counted
    // with the departure's.
    server_->clearRequests();
    driver().clearLog();

    tapDepart(setting);
    EXPECT_TRUE(driver().hasLogLine("-- dig button --"));
    // The second tap comes before the first departure has finished and must not send another start
    // or spend the boosts twice.
    tapDepart(setting);
    ASSERT_TRUE(waitUntil([] { return currentId() == kLoadingScene; }));
    // The clock is read when the current id changes, before the fade has played out, so the one
    // second measured further down includes the 0.5 s fade.
    const double departed = driver().getTime();
    // A 0.5 s fade through black to the loading scene.
    driver().step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getDuration(), 0.5f);
    EXPECT_EQ(fade->getFadeColor(), engine::Color3B::BLACK);
    ASSERT_TRUE(waitIdle());

    // Order matters here: the start goes out before any item use, so a refusal can still leave the
    // boosts unspent.
    EXPECT_EQ(sent(), (Strings{"StartQuest", "UseItem", "UseItem"}))
        << "one start, however often depart is hit";
    const auto start = requestsOf("StartQuest");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(engine::valueOf(start[0].second, "stage").asInt(), 1);
    EXPECT_EQ(engine::valueOf(start[0].second, "floor").asInt(), 2);
    EXPECT_EQ(engine::valueOf(start[0].second, "assistant_user_id").asInt(), 0)
        << "whatever support is chosen";
    EXPECT_EQ(engine::valueOf(start[0].second, "pattern_no").asInt(), 0);
    std::vector<int> used;
    for (const auto& [name, data] : requestsOf("UseItem"))
        used.push_back(engine::valueOf(data, "user_item_id").asInt());
    // Sorting keeps the check independent of the order in which the two uses reached the server.
    std::sort(used.begin(), used.end());
    EXPECT_EQ(used, (std::vector<int>{kLifeBoost, kMagicBoost}));
    // Entries are placed by slot and hold item ids: slot 0 has the life boost, the untouched slot
    // 1 stays 0, and slot 2 has the magic boost.
    EXPECT_TRUE(record()->boostItemIds == (std::array<int32_t, 6>{kLifeBoost, 0, kMagicBoost, 0, 0, 0}));
    mine([](loopback::Account& a) {
        // The account began with 30 and floor index 2 costs 6, which leaves 24.
        EXPECT_EQ(a.stamina, 24) << "the floor's cost";
        EXPECT_EQ(a.itemCount(kLifeBoost), 1);
        EXPECT_EQ(a.itemCount(kMagicBoost), 2);
        EXPECT_EQ(a.itemCount(kGoldBoost), 1);
    });
    EXPECT_TRUE(param().get_animal_info.empty()) << "the last result's lists are cleared";
    EXPECT_EQ(record()->supportIndex, 2);
    EXPECT_EQ(engine::valueOf(param().supportFriend, "name").asString(), "なかま2");

    // The loading scene shows the animated cover.
    EXPECT_EQ(SceneManager::getInstance()->sceneStack.size(), 1u) << "the whole stack is replaced";
    auto* loading = currentAs<DungeonLoadScene>();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->getLoadingAnimeUi()->isVisible());
    ASSERT_TRUE(waitUntil([] { return currentId() == kDungeonScene; }));
    EXPECT_NEAR(driver().getTime() - departed, 1.0, 0.05) << "the dungeon follows one second later";
    EXPECT_EQ(created_[kDungeonScene], 1);
    EXPECT_TRUE(driver().findAllByType("DialogLayer").empty());
}

TEST_F(DepartureTest, AStartTheServerRefusesKeepsThePlayerOnTheScreenAndSpendsNothing) {
    DungeonSettingLayer* setting = open();
    BaseUI* panel = setting->getPanel();
    tapButton(panel, DungeonSettingLayer::kFirstBoostButton);
    // The device thinks there is stamina enough; the server knows better.
    info()["stamina"] = 30;
    // Device and server are made to disagree: 30 passes the screen's own check against the cost of
    // 6, so the start is sent, and the server refuses it with its 2.
    mine([](loopback::Account& a) { a.stamina = 2; });
    server_->clearRequests();

    tapDepart(setting);
    ASSERT_TRUE(waitIdle());
    driver().step(kSettleFrames);
    EXPECT_EQ(countOf("StartQuest"), 1);
    EXPECT_EQ(countOf("UseItem"), 0) << "no boost is spent on a refused start";
    EXPECT_EQ(currentId(), 5) << "the player stays on the setting screen";
    EXPECT_EQ(created_[kLoadingScene], 0);
    EXPECT_EQ(driver().findAllByType("DialogLayer").size(), 1u) << "the error watch's alert";
    mine([](loopback::Account& a) { EXPECT_EQ(a.itemCount(kLifeBoost), 2); });

    // Once the server allows it, the same screen departs.
    mine([](loopback::Account& a) { a.stamina = 30; });
    driver().step(kSettleFrames);
    // The alert is dismissed through its first button before departing again, and the check after
    // the loop makes sure that none is left over the screen.
    for (engine::Node* dialog : driver().findAllByType("DialogLayer")) {
        tapButton(static_cast<DialogLayer*>(dialog)->getButtons().at(0));
    }
    driver().step(kSettleFrames);
    EXPECT_TRUE(driver().findAllByType("DialogLayer").empty());
    tapDepart(setting);
    ASSERT_TRUE(waitUntil([] { return currentId() == kLoadingScene; }));
    ASSERT_TRUE(waitIdle());
    // Both counts are totals since clearRequests(): one refused start plus one accepted. The
    // single item use shows that the boost chosen before the refusal was still selected and was
    // spent only by the accepted start.
    EXPECT_EQ(countOf("StartQuest"), 2);
    EXPECT_EQ(countOf("UseItem"), 1);
}

// The field is filled before the screen opens, yet supportIndex is 0, meaning nobody was chosen
// here. Departure must empty the field, not carry user 99 into the run.
TEST_F(DepartureTest, TheRunTakesTheSupportChosenHereOrNone) {
    // A user looked up on the friend screens sits in the record's one support field.
    param().supportFriend =
        engine::VariantMap{{"friend_animal_id", 4}, {"user_id", 99}, {"name", "さがした人"}};
    DungeonSettingLayer* setting = open();
    EXPECT_EQ(record()->supportIndex, 0);
    tapDepart(setting);
    ASSERT_TRUE(waitUntil([] { return currentId() == kLoadingScene; }));
    EXPECT_TRUE(param().supportFriend.empty()) << "no support was chosen, so the run has none";
    EXPECT_EQ(record()->supportIndex, 0);
}

TEST_F(DepartureTest, TheFloorListAndTheLoadingSceneAreScenesSixAndTwentyThree) {
    struct Case {
        int id;
        const char* name;
        // A cast's target type cannot be picked at run time, so each row brings its own check as a
        // lambda without captures, which converts to a plain function pointer.
        bool (*isIt)(engine::Node*);
    };
    const Case cases[] = {
        {6, "StageDetailScene",
         [](engine::Node* n) { return dynamic_cast<StageDetailScene*>(n) != nullptr; }},
        {kLoadingScene, "DungeonLoadScene",
         [](engine::Node* n) { return dynamic_cast<DungeonLoadScene*>(n) != nullptr; }},
    };
    // The scene built for an id and the class name reported for it are checked together, so the
    // two cannot drift apart. The layer under test is the second of the scene's two children.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene* scene = SceneManager::switchScene(c.id);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getChildren().size(), 2u);
        EXPECT_TRUE(c.isIt(scene->getChildren()[1]));
        EXPECT_STREQ(SceneManager::getSceneClassName(c.id), c.name);
    }
    auto* list = dynamic_cast<StageDetailScene*>(SceneManager::switchScene(6)->getChildren()[1]);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getFrame(), nullptr) << "the factory builds no list";
}

}  // namespace
}  // namespace entrytest
