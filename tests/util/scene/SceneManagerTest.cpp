/*
 * Drives the scene manager through scene changes and compares its own stack, current id and flags
 * with what the director holds and runs. The fixture installs a scene creator that counts and can
 * hook the making of scenes, then launches an application that just initialises the manager, so a
 * test starts with the splash scene, id 1. The manager is a singleton holding a callback into the
 * fixture, so the creator goes in before the launch and comes out before the fixture dies. Changes
 * reach the manager's stack at once, while the running scene follows when a frame is stepped.
 */
#include "Util/SceneManager.h"

#include <functional>
#include <map>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "ui/MultiResolutionLayer.h"
#include "util/support/FrameTestSupport.h"

using engine::Scene;

namespace {

// A main layer that counts its refreshes and can run a hook from inside one.
class ProbeLayer : public MultiResolutionLayer {
public:
    void refreshScene() override {
        // Counted before the hook runs, so a refresh whose hook asks for another change is still
        // recorded. The hook is tested first because calling an empty std::function throws.
        ++refreshes;
        if (onRefresh) onRefresh();
    }
    int refreshes = 0;
    std::function<void()> onRefresh;
};

// Launches nothing but the scene manager, over scenes of probe layers.
class SceneApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        SceneManager::getInstance()->init();
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class SceneManagerTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Counts the request, runs any hook, and only then builds the scene, so a hook acts while
        // the manager is still in the middle of its change. The probe layer lands at child index
        // 1, since a new scene already holds its default camera.
        scenes()->setSceneCreator([this](int id) -> Scene* {
            ++created[id];
            // Looks the id up with count() because operator[] would insert an empty function for
            // an unhooked id, and calling that throws.
            if (onCreate.count(id)) onCreate[id]();
            Scene* scene = Scene::create();
            scene->addChild(engine::createAutoreleased<ProbeLayer>());
            return scene;
        });
        // Comes last: the launch runs init(), which already makes the splash scene through the
        // creator set above.
        ASSERT_NE(driver().launch<SceneApp>(), nullptr);
    }
    void TearDown() override {
        // The creator captures this fixture, and the singleton would otherwise keep a dangling
        // pointer to it.
        scenes()->setSceneCreator(nullptr);
        FrameTest::TearDown();
    }

    static SceneManager* scenes() { return SceneManager::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }

    // The scene ids on the manager's stack, bottom first; checks that the director's stack holds the
    // same scenes (a transition standing for the scene it brings in).
    std::vector<int> stack() const {
        std::vector<int> ids;
        const auto& stacked = scenes()->sceneStack;
        // A non-fatal check, as a fatal one can't be used in a function that returns a value. The
        // loop therefore goes on after a size mismatch and has to guard its own index into the
        // director's stack.
        EXPECT_EQ(director()->getScenesStackSize(), stacked.size());
        for (size_t i = 0; i < stacked.size(); ++i) {
            ids.push_back(stacked[i]->getTag());
            if (i >= director()->getScenesStackSize()) continue;
            Scene* shown = director()->getSceneAt(i);
            // While a transition runs, the director's entry is the transition and the manager's is
            // the scene being brought in, so the two are compared through getInScene().
            if (auto* transition = dynamic_cast<engine::TransitionScene*>(shown))
                shown = transition->getInScene();
            EXPECT_EQ(shown, stacked[i]) << "stack position " << i;
        }
        return ids;
    }
    // Meaningful only for an id on the stack: getScene() falls back to the bottom scene, so with
    // [5, 10, 16] layer(12) would give the layer of 5. Null if the main layer is not a probe.
    static ProbeLayer* layer(int id) { return dynamic_cast<ProbeLayer*>(scenes()->getScene(id)); }
    static Scene* sceneAt(size_t i) { return scenes()->sceneStack.at(i); }

    // Takes pairs of id and mode: 0 replaces the whole stack, 1 pops one scene, 2 pops to the
    // root, 3 goes to a stacked scene or pushes a new one. No frame runs between the changes.
    void go(const std::vector<std::pair<int, int>>& changes) {
        for (const auto& [id, mode] : changes) scenes()->changeScene(id, mode);
    }
    // The stack [5, 10, 16], 16 current: the world map with the menu and the item list pushed over it.
    void worldMenuItems() {
        // The leading replace clears whatever was stacked, so this can be called again within one
        // test: [1] becomes [5], then [5, 10], then [5, 10, 16].
        go({{5, 0}, {10, 3}, {16, 3}});
        ASSERT_EQ(stack(), (std::vector<int>{5, 10, 16}));
    }

    // Reading an id that was never made gives 0.
    std::map<int, int> created;
    std::map<int, std::function<void()>> onCreate;
};

TEST_F(SceneManagerTest, InitRunsTheSplashSceneTaggedWithItsId) {
    EXPECT_TRUE(driver_->hasLogLine("-- Scene Manager Init -- "));
    EXPECT_EQ(scenes()->currentSceneId, 1);
    EXPECT_EQ(stack(), std::vector<int>{1});
    EXPECT_EQ(scenes()->loadCount, 0);
    EXPECT_EQ(scenes()->loadCountFloor, 0);
    EXPECT_FALSE(scenes()->isChanging);
    driver_->step();
    EXPECT_EQ(driver_->getScene(), sceneAt(0));
    // One reference for the director's stack, one for the manager's.
    EXPECT_GE(sceneAt(0)->getReferenceCount(), 2u);
}

TEST_F(SceneManagerTest, TheFactoryNamesAllThirtyEightSceneClasses) {
    const char* names[] = {
        "SplashScene",
        "TitleScene",
        "OpeningScene",
        "TutorialScene",
        "WorldMapScene",
        "StageDetailScene",
        "GameScene",
        "GameResultScene",
        "GameOverScene",
        "MenuScene",
        "PlayerCustomizeScene",
        "GuardianCustomizeScene",
        "GuardianAvatarSelectScene",
        "AnimalSelectScene",
        "AnimalDetailScene",
        "ItemScene",
        "LibraryScene",
        "FriendScene",
        "ShopScene",
        "HelpScene",
        "ConfigScene",
        "CreditScene",
        "DungeonLoadScene",
        "WorldLoadScene",
        "ShopItemScene",
        "ShopAvatarScene",
        "LibraryListScene",
        "LibraryDetailScene",
        "MailBoxScene",
        "TownListScene",
        "TownDetailScene",
        "FriendListScene",
        "HistoryScene",
        "UserInfoScene",
        "DebugModeScene",
        "BingoEventScene",
        "BingoDungeonSelectScene",
        "BingoDungeonSettingScene",
    };
    // Keeps the table and the id range the same length. Ids start at 1, so id 38 reads names[37].
    static_assert(std::size(names) == SceneManager::kLastSceneId);
    for (int id = 1; id <= SceneManager::kLastSceneId; ++id) {
        SCOPED_TRACE(testing::Message() << "scene id " << id);
        EXPECT_STREQ(SceneManager::getSceneClassName(id), names[id - 1]);
        Scene* scene = SceneManager::switchScene(id);
        ASSERT_NE(scene, nullptr);
        // The main layer is the second child, after the default camera.
        ASSERT_GE(scene->getChildrenCount(), 2u);
        EXPECT_EQ(scene->getChildren()[0], static_cast<engine::Node*>(scene->getDefaultCamera()));
        // The real scene classes are expected here, not the fixture's probe layers; the layer's
        // description tells them apart.
        EXPECT_EQ(scene->getChildren()[1]->getDescription(), names[id - 1]);
        EXPECT_NE(dynamic_cast<MultiResolutionLayer*>(scene->getChildren()[1]), nullptr);
    }
    // Ids on both sides of 1 to 38 give no scene and an empty name, not a null one, which
    // EXPECT_STREQ would tell apart.
    for (int id : {0, -1, 39, 1000}) {
        EXPECT_EQ(SceneManager::switchScene(id), nullptr) << id;
        EXPECT_STREQ(SceneManager::getSceneClassName(id), "") << id;
    }
}

TEST_F(SceneManagerTest, ReplaceEmptiesTheStackAndRunsTheNewSceneAtTheNextFrame) {
    worldMenuItems();
    Scene* before = driver_->getScene();
    scenes()->changeScene(24, 0);
    EXPECT_EQ(stack(), std::vector<int>{24});
    EXPECT_EQ(scenes()->currentSceneId, 24);
    // The code that asked finishes on the old scene; the switch comes with the next frame.
    EXPECT_EQ(driver_->getScene(), before);
    driver_->step();
    EXPECT_EQ(driver_->getScene(), sceneAt(0));
    EXPECT_TRUE(driver_->hasLogLine("-- SceneManager changeScene 24 --"));
}

TEST_F(SceneManagerTest, ARequestForTheCurrentSceneIsIgnoredInReplaceAndGoTo) {
    go({{5, 0}});
    int made = created[5];
    Scene* world = sceneAt(0);
    scenes()->changeScene(5, 0);
    // Going to the current scene must not refresh it either, unlike going back to one lower in the
    // stack.
    scenes()->changeScene(5, 3);
    EXPECT_EQ(stack(), std::vector<int>{5});
    EXPECT_EQ(sceneAt(0), world);
    EXPECT_EQ(created[5], made);
    EXPECT_EQ(layer(5)->refreshes, 0);
}

TEST_F(SceneManagerTest, GoToReturnsToAStackedSceneWithItsStateAndRefreshesIt) {
    worldMenuItems();
    Scene* menu = sceneAt(1);
    int menusMade = created[10];
    // Scene 10 lies under 16, so 16 is popped and 10 itself comes back: the same pointer, no new
    // creation, one refresh. Scene 5 below it is not refreshed.
    scenes()->changeScene(10, 3);
    EXPECT_TRUE(driver_->hasLogLine("-- SceneManager use Scene --"));
    EXPECT_EQ(stack(), (std::vector<int>{5, 10}));
    EXPECT_EQ(scenes()->currentSceneId, 10);
    EXPECT_EQ(sceneAt(1), menu);
    EXPECT_EQ(created[10], menusMade);
    EXPECT_EQ(layer(10)->refreshes, 1);
    EXPECT_EQ(layer(5)->refreshes, 0);
    driver_->step();
    EXPECT_EQ(driver_->getScene(), menu);
}

TEST_F(SceneManagerTest, GoToPushesASceneThatIsNotStacked) {
    worldMenuItems();
    // Building the stack already pushed 10 and 16 as new scenes, so the old log lines must go for
    // the next check to speak of scene 12.
    driver_->clearLog();
    scenes()->changeScene(12, 3);
    EXPECT_TRUE(driver_->hasLogLine("-- SceneManager new Scene --"));
    EXPECT_EQ(stack(), (std::vector<int>{5, 10, 16, 12}));
    EXPECT_EQ(scenes()->currentSceneId, 12);
    driver_->step();
    EXPECT_EQ(driver_->getScene(), sceneAt(3));
    // The scenes below stay alive, off screen.
    EXPECT_FALSE(sceneAt(2)->isRunning());
}

TEST_F(SceneManagerTest, PopAndPopToRootIgnoreTheIdAndTakeTheNewTopsId) {
    struct Case {
        int id;
        int mode;
        std::vector<int> stack;
    };
    // Ids 16 and 31 name the scene on top and one that isn't stacked; neither changes the result.
    // From [5, 10, 16] a pop leaves 10 current and a pop to root leaves 5.
    const Case cases[] = {
        {0, 1, {5, 10}},
        {16, 1, {5, 10}},
        {0, 2, {5}},
        {31, 2, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "changeScene(" << c.id << ", " << c.mode << ")");
        worldMenuItems();
        scenes()->changeScene(c.id, c.mode);
        EXPECT_EQ(stack(), c.stack);
        EXPECT_EQ(scenes()->currentSceneId, c.stack.back());
        driver_->step();
        EXPECT_EQ(driver_->getScene(), scenes()->sceneStack.back());
    }
}

TEST_F(SceneManagerTest, PopWithOneSceneAndIdsWithoutASceneChangeNothingAndSaySo) {
    go({{5, 0}});
    Scene* world = sceneAt(0);
    struct Case {
        int id;
        int mode;
        const char* line;
    };
    // The ids lie just outside the valid range or below zero; 39 is one past the last.
    const Case cases[] = {
        {0, 1, "-- SceneManager changeScene: nothing below the scene to pop to --"},
        {0, 0, "-- SceneManager changeScene: no scene for id 0 --"},
        {39, 3, "-- SceneManager changeScene: no scene for id 39 --"},
        {-4, 0, "-- SceneManager changeScene: no scene for id -4 --"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        driver_->clearLog();
        scenes()->changeScene(c.id, c.mode);
        EXPECT_TRUE(driver_->hasLogLine(c.line));
        EXPECT_EQ(stack(), std::vector<int>{5});
        EXPECT_EQ(sceneAt(0), world);
        EXPECT_EQ(scenes()->currentSceneId, 5);
        // A refused change has to clear the flag as well, or every later change would be dropped
        // as one asked for during another.
        EXPECT_FALSE(scenes()->isChanging);
    }
    // A mode outside 0 to 3 is no change at all.
    scenes()->changeScene(10, 7);
    EXPECT_EQ(stack(), std::vector<int>{5});
    // Steps a frame to show that no switch was left waiting by the refused requests.
    driver_->step();
    EXPECT_EQ(driver_->getScene(), world);
    // And the manager still works afterwards.
    scenes()->changeScene(10, 3);
    EXPECT_EQ(stack(), (std::vector<int>{5, 10}));
}

TEST_F(SceneManagerTest, ScenesInstalledByInitOrByATransitionKeepTheirIdUnderAPushedScene) {
    // The splash from init, the menu pushed over it and popped again: the splash's id comes back.
    scenes()->changeScene(10, 3);
    // The pop ignores its id argument and takes the current id from the scene it uncovers, which
    // works only if init() gave the splash its id.
    scenes()->changeScene(0, 1);
    EXPECT_EQ(scenes()->currentSceneId, 1);
    EXPECT_EQ(scenes()->getScene(1), layer(1));

    scenes()->replaceScene(8, 0, 1.5f);
    // Waits for the fade to hand over, so that the menu is pushed over scene 8 itself and not over
    // its transition.
    ASSERT_TRUE(driver_->runUntil([] { return director()->getRunningScene() == sceneAt(0); }, 100));
    scenes()->changeScene(10, 3);
    scenes()->changeScene(0, 2);
    EXPECT_EQ(scenes()->currentSceneId, 8);
    // Going to the result screen again finds it on the stack.
    scenes()->changeScene(10, 3);
    int made = created[8];
    // The stack is [8, 10] here, so 8 is found at the bottom and 10 is popped. An unchanged
    // creation count shows it was not made anew.
    scenes()->changeScene(8, 3);
    EXPECT_EQ(stack(), std::vector<int>{8});
    EXPECT_EQ(created[8], made);
}

TEST_F(SceneManagerTest, ReplaceSceneFadesThroughBlackOrSlidesInFromTheBottom) {
    worldMenuItems();
    // The second argument picks the transition, 0 for the fade and 1 for the slide, and the third
    // is its length in seconds. The manager's stack holds the new scene from the start.
    scenes()->replaceScene(8, 0, 1.5f);
    EXPECT_EQ(stack(), std::vector<int>{8});
    EXPECT_EQ(scenes()->currentSceneId, 8);
    Scene* result = sceneAt(0);

    // The director runs the transition, which hands over to the result screen when it ends.
    ASSERT_EQ(director()->getScenesStackSize(), 1u);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getSceneAt(0));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getDuration(), 1.5f);
    EXPECT_EQ(fade->getFadeColor(), engine::Color3B::BLACK);
    EXPECT_EQ(fade->getInScene(), result);
    driver_->step();
    // One frame in, the fade is still the running scene; the result screen takes over only at its
    // end.
    EXPECT_TRUE(director()->getRunningScene() == fade);
    EXPECT_TRUE(driver_->runUntil([&] { return director()->getRunningScene() == result; }, 100));
    EXPECT_GE(driver_->getTime(), 1.5);
    EXPECT_EQ(stack(), std::vector<int>{8});

    scenes()->replaceScene(23, 1, 0.5f);
    auto* slide = dynamic_cast<engine::TransitionMoveInB*>(director()->getSceneAt(0));
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->getDuration(), 0.5f);
    EXPECT_TRUE(driver_->runUntil([&] { return director()->getRunningScene() == sceneAt(0); }, 100));
    EXPECT_EQ(scenes()->currentSceneId, 23);
}

TEST_F(SceneManagerTest, ReplaceSceneWithAnIdWithoutASceneKeepsTheStack) {
    worldMenuItems();
    // Id 0 is fine for a pop, which ignores it, but here a scene must be made from it. The refusal
    // comes before the stack is touched.
    scenes()->replaceScene(0, 0, 0.5f);
    EXPECT_TRUE(driver_->hasLogLine("-- SceneManager replaceScene: no scene for id 0 --"));
    EXPECT_EQ(stack(), (std::vector<int>{5, 10, 16}));
    EXPECT_EQ(scenes()->currentSceneId, 16);
}

TEST_F(SceneManagerTest, GetSceneFindsTheFirstStackedSceneOfTheIdOrFallsBackToTheBottom) {
    worldMenuItems();
    EXPECT_EQ(scenes()->getScene(16), sceneAt(2)->getChildren()[1]);
    EXPECT_EQ(scenes()->getScene(10), sceneAt(1)->getChildren()[1]);
    // For an id not on the stack the caller gets the main layer of the bottom scene, here 5, and
    // no null to show that nothing matched.
    for (int id : {0, 12, 99}) EXPECT_EQ(scenes()->getScene(id), sceneAt(0)->getChildren()[1]) << id;
}

TEST_F(SceneManagerTest, AChangeAskedForWhileAnotherRunsIsDropped) {
    worldMenuItems();
    // From inside the refresh of the scene gone to, and from inside the making of a new scene.
    layer(10)->onRefresh = [] { scenes()->changeScene(19, 3); };
    // Were this nested pop to root carried out, the stack would shrink to [5] while 12 is being
    // made.
    onCreate[12] = [] { scenes()->changeScene(0, 2); };
    scenes()->changeScene(10, 3);
    EXPECT_EQ(stack(), (std::vector<int>{5, 10}));
    EXPECT_EQ(created[19], 0);
    // A second change that succeeds also shows that the first one released the guard.
    scenes()->changeScene(12, 3);
    EXPECT_EQ(stack(), (std::vector<int>{5, 10, 12}));
    EXPECT_FALSE(scenes()->isChanging);
}

TEST_F(SceneManagerTest, BackToTheStartIsPopToRootThenReplaceByTheOpening) {
    worldMenuItems();
    driver_->step();
    // Holding references keeps the scenes alive after the manager and director let go, so their
    // counts can still be read.
    std::vector<engine::RefPtr<Scene>> before(scenes()->sceneStack.begin(), scenes()->sceneStack.end());
    // Both changes fall within one frame: [5, 10, 16] becomes [5], then [3].
    go({{0, 2}, {3, 0}});
    EXPECT_EQ(stack(), std::vector<int>{3});
    driver_->step();
    EXPECT_EQ(driver_->getScene(), sceneAt(0));
    // Nothing but this test holds the scenes that were stacked once the frame is over.
    for (const auto& scene : before) {
        EXPECT_EQ(scene->getReferenceCount(), 1u) << "scene " << scene->getTag();
        EXPECT_FALSE(scene->isRunning());
    }
}

TEST_F(SceneManagerTest, LoadCountRisesByOneButNeverBelowItsFloor) {
    scenes()->addLoadCount();
    EXPECT_EQ(scenes()->loadCount, 1);
    scenes()->loadCountFloor = 5;
    scenes()->addLoadCount();
    // The count goes up by one and is then lifted to the floor if below it: 1 + 1 = 2 becomes 5.
    // Once there, the floor no longer matters and the next call gives 6.
    EXPECT_EQ(scenes()->loadCount, 5);
    scenes()->addLoadCount();
    EXPECT_EQ(scenes()->loadCount, 6);
}

}  // namespace
