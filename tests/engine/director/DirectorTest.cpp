/*
 * Runs the director one frame at a time through a test driver and checks when scene changes,
 * transitions, frame phases, stopping, ending and view scaling take effect. Scenes append their
 * life events to a journal owned by the fixture, and the tests compare it as a whole list, so
 * order and absence both count. A scene change is asked first and carried out late in a frame, so
 * a step has to come between the request and the checks. The view tests need no frames and read
 * their results straight away.
 */
#include "engine/director/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/director/GLView.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/testing/Driver.h"

using namespace engine;

namespace {

// A scene that journals its life: enter, exit, cleanup, destruction, and each draw.
class JournalScene : public Scene {
public:
    // The scene is autoreleased, so a test that needs it beyond its time in the director must
    // retain it. The journal is borrowed and must outlive the scene, because even the destructor
    // writes to it.
    static JournalScene* create(const std::string& name, std::vector<std::string>* journal) {
        auto* scene = createAutoreleased<JournalScene>();
        scene->setName(name);
        scene->journal_ = journal;
        return scene;
    }
    // The base runs first here, while exit and cleanup write their entry before calling the base,
    // so an entry for leaving comes ahead of whatever the base teardown sets off.
    void onEnter() override {
        Scene::onEnter();
        journal_->push_back("enter " + getName());
    }
    void onExit() override {
        journal_->push_back("exit " + getName());
        Scene::onExit();
    }
    void cleanup() override {
        journal_->push_back("cleanup " + getName());
        Scene::cleanup();
    }
    void draw() override {
        if (drawJournal) journal_->push_back("draw " + getName());
    }
    // There is no null check on the journal, so these scenes have to be made through create().
    ~JournalScene() override { journal_->push_back("destroyed " + getName()); }

    // Off by default, since otherwise every drawn frame would add an entry to the lists the other
    // tests compare.
    bool drawJournal = false;

private:
    std::vector<std::string>* journal_ = nullptr;
};

class DirectorTest : public ::testing::Test {
protected:
    // Declared before the driver: scenes still alive at the driver's reset write into it.
    std::vector<std::string> journal;
    Director* director = Director::getInstance();
    engine::testing::Driver driver;
};

}  // namespace

// The floats are compared exactly: 0.016666668f is the float nearest to 1/60.
TEST_F(DirectorTest, DefaultsMatchTheGamesStartUp) {
    EXPECT_EQ(director->getAnimationInterval(), 0.016666668f);
    EXPECT_EQ(Director::DEFAULT_ANIMATION_INTERVAL, 0.016666668f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(director->getWinSize(), Size(750, 1334));
}

TEST_F(DirectorTest, ReplaceAskedInsideAFrameTakesEffectAfterTheFramesCallbacks) {
    JournalScene* first = JournalScene::create("first", &journal);
    driver.runScene(first);
    EXPECT_EQ(director->getRunningScene(), nullptr);  // not before the first frame
    driver.step();
    EXPECT_EQ(director->getRunningScene(), first);

    Node* worker = Node::create();
    first->addChild(worker);
    JournalScene* second = JournalScene::create("second", &journal);
    // This reference keeps the pointer valid for the check after the step, independent of the pool
    // and the director. The release at the end of the test balances it.
    second->retain();
    worker->scheduleOnce(
        [&](float) {
            director->replaceScene(second);
            journal.push_back("asked");
            // The asking code keeps working on live objects of the old scene.
            worker->setPosition(1, 2);
            journal.push_back(director->getRunningScene() == first ? "still first" : "switched");
        },
        0.0f, "change");
    // Due in the same frame but registered after "change", so it shows that asking for a new scene
    // does not cut short the callbacks still to come.
    worker->scheduleOnce([&](float) { journal.push_back("later callback"); }, 0.0f, "later");
    journal.clear();
    driver.step();
    // The old scene exits and is cleaned up before the new one enters, yet it is destroyed only
    // after that.
    EXPECT_EQ(journal, (std::vector<std::string>{"asked", "still first", "later callback", "exit first",
                                                 "cleanup first", "enter second", "destroyed first"}));
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_EQ(director->getScenesStackSize(), 1u);
    second->release();
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAliveAndPopReturnsToIt) {
    JournalScene* root = JournalScene::create("root", &journal);
    driver.runScene(root);
    driver.step();
    Node* counter = Node::create();
    root->addChild(counter);
    int ticks = 0;
    counter->schedule([&](float) { ++ticks; }, "tick");
    driver.step(2);
    EXPECT_EQ(ticks, 2);

    journal.clear();
    director->pushScene(JournalScene::create("menu", &journal));
    driver.step(3);
    // No "cleanup root" appears: a covered scene exits but keeps its timers, which is why ticks
    // can go on after the pop.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit root", "enter menu"}));
    EXPECT_EQ(ticks, 3);  // one more in the frame of the push; then the scene below is paused, not cleaned
    EXPECT_EQ(director->getScenesStackSize(), 2u);

    journal.clear();
    // Menu and its node are destroyed by the end of the popping frame, so whether they are alive
    // can only be tested inside the callback, not after the step.
    Scene* menu = director->getRunningScene();
    Node* menuNode = Node::create();
    menu->addChild(menuNode);
    menuNode->scheduleOnce(
        [&](float) {
            director->popScene();
            // The popped scene lives on until this frame's callbacks are over.
            menuNode->setPosition(5, 5);
            journal.push_back(menuNode->getScene() == menu ? "menu alive" : "?");
        },
        0.0f, "back");
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"menu alive", "exit menu", "cleanup menu", "enter root",
                                                 "destroyed menu"}));
    // Root enters again after the callbacks of the popping frame, so its timer misses that frame
    // and counts from 3 to 4 in the next.
    EXPECT_EQ(ticks, 3);
    driver.step();
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(director->getRunningScene(), root);
}

TEST_F(DirectorTest, ReplaceEmptiesTheWholeStackAndPopToRootKeepsOnlyTheBottom) {
    driver.runScene(JournalScene::create("a", &journal));
    driver.step();
    director->pushScene(JournalScene::create("b", &journal));
    driver.step();
    director->pushScene(JournalScene::create("c", &journal));
    driver.step();
    ASSERT_EQ(director->getScenesStackSize(), 3u);

    journal.clear();
    director->popToRootScene();
    driver.step();
    EXPECT_EQ(director->getScenesStackSize(), 1u);
    EXPECT_EQ(director->getRunningScene()->getName(), "a");
    // Scene b had already exited when c was pushed over it, so it gets a cleanup but no second
    // exit. The scene that was running, c, is the last to be destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit c", "cleanup c", "enter a", "cleanup b", "destroyed b",
                                                 "destroyed c"}));

    director->pushScene(JournalScene::create("d", &journal));
    driver.step();
    journal.clear();
    // The stack holds a and d here. Replacing drops both, not just the top one, which leaves a
    // size of 1 instead of 2.
    director->replaceScene(JournalScene::create("e", &journal));
    driver.step();
    EXPECT_EQ(director->getScenesStackSize(), 1u);
    EXPECT_EQ(director->getRunningScene()->getName(), "e");
    EXPECT_EQ(journal, (std::vector<std::string>{"exit d", "cleanup d", "enter e", "cleanup a", "destroyed a",
                                                 "destroyed d"}));

    // Popping the only scene leaves it in place.
    director->popScene();
    driver.step();
    EXPECT_EQ(director->getRunningScene()->getName(), "e");
}

// A duration of 1 second is 60 frames. The first step starts the transition, 31 more pass the
// midpoint at 30, and the limit of 60 for the rest leaves ample room.
TEST_F(DirectorTest, FadeTransitionShowsBothScenesThenHandsOverWithTouchesOffMeanwhile) {
    JournalScene* from = JournalScene::create("from", &journal);
    driver.runScene(from);
    driver.step();
    JournalScene* to = JournalScene::create("to", &journal);
    int toTicks = 0;
    Node* toNode = Node::create();
    to->addChild(toNode);
    toNode->schedule([&](float) { ++toTicks; }, "tick");
    journal.clear();
    director->replaceScene(TransitionFade::create(1.0f, to, Color3B::BLACK));
    driver.step();
    auto* transition = dynamic_cast<TransitionFade*>(director->getRunningScene());
    ASSERT_NE(transition, nullptr);
    // The incoming scene enters as soon as the transition starts, so its timers already run while
    // it is still hidden.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter to"}));  // the outgoing scene keeps running
    EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
    EXPECT_FALSE(to->isVisible());

    driver.step(31);  // past half the duration: the colour is at its full and the scenes have swapped
    EXPECT_TRUE(to->isVisible());
    EXPECT_GT(toTicks, 0);

    bool handedOver = driver.runUntil([&] { return director->getRunningScene() == to; }, 60);
    ASSERT_TRUE(handedOver);
    EXPECT_EQ(director->getScenesStackSize(), 1u);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    driver.step();
    // "enter to" is listed once: the handover makes the scene the running one without a second
    // exit and enter. The old scene is torn down only at the end of the transition.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter to", "exit from", "cleanup from", "destroyed from"}));
    EXPECT_TRUE(to->isRunning());
}

// The slide lasts 0.5 seconds, or 30 frames, so 15 steps after the first one the scene is still
// strictly between its start and its resting place.
TEST_F(DirectorTest, MoveInFromBottomSlidesTheNewSceneUpOverItsDuration) {
    driver.runScene(Scene::create());
    driver.step();
    Scene* to = Scene::create();
    director->replaceScene(TransitionMoveInB::create(0.5f, to));
    driver.step();
    // The starting frame applies no movement yet: the scene sits exactly one window height below,
    // at -1334 for the default size.
    EXPECT_EQ(to->getPositionY(), -director->getWinSize().height);
    driver.step(15);
    EXPECT_LT(to->getPositionY(), 0.0f);
    EXPECT_GT(to->getPositionY(), -director->getWinSize().height);
    ASSERT_TRUE(driver.runUntil([&] { return director->getRunningScene() == to; }, 40));
    // Compared exactly, so the slide has to end on zero itself and leave no rounding remainder.
    EXPECT_EQ(to->getPosition(), Vec2::ZERO);
}

TEST_F(DirectorTest, FramePhasesRunInTheirFixedOrder) {
    JournalScene* scene = JournalScene::create("scene", &journal);
    driver.runScene(scene);
    driver.step();
    scene->drawJournal = true;
    Node* node = Node::create();
    scene->addChild(node);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        journal.push_back("touch");
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    struct Updater : Node {
        // A local class cannot reach the fixture's members without an object, so the journal is
        // handed in as a pointer.
        std::vector<std::string>* journal = nullptr;
        void update(float) override { journal->push_back("update"); }
    };
    auto* updater = createAutoreleased<Updater>();
    updater->journal = &journal;
    scene->addChild(updater);
    updater->scheduleUpdate();
    node->schedule([&](float) { journal.push_back("timer"); }, "timer");
    // The sequence takes no time at all, yet the expected list holds a single "action", so the
    // repeat runs once per frame and does not spin. The closing nullptr ends the argument list.
    node->runAction(RepeatForever::create(Sequence::create(
        CallFunc::create([&] { journal.push_back("action"); }), DelayTime::create(0.0f), nullptr)));
    // A warm-up frame gets the timer, update and action going. Its entries are then cleared, so
    // the journal covers one frame only.
    driver.step();
    journal.clear();
    // The push is asked in the very first phase, which makes the gap before "exit scene" show that
    // the switch waits for touches, updates, timers and actions.
    MainThreadQueue::getInstance().post([&] {
        journal.push_back("queue");
        JournalScene* next = JournalScene::create("next", &journal);
        next->drawJournal = true;
        director->pushScene(next);
    });
    director->getTouchQueue().queue(EventTouch::EventCode::BEGAN, TouchPoint{1, Vec2(10, 10)});
    director->mainLoop(1.0f / 60.0f);
    // The switch comes before drawing: the new scene is drawn in the frame it enters, and the old
    // one, which also journals its draws, is not.
    EXPECT_EQ(journal, (std::vector<std::string>{"queue", "touch", "update", "timer", "action", "exit scene",
                                                 "enter next", "draw next"}));
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFrames) {
    driver.runScene(Scene::create());
    driver.step();
    Node* node = Node::create();
    director->getRunningScene()->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    director->stopAnimation();
    // Posted work shares the counter with the timer, so a count of 0 after five steps shows that
    // the queue waits too.
    MainThreadQueue::getInstance().post([&] { ++ticks; });
    driver.step(5);
    EXPECT_EQ(ticks, 0);
    director->startAnimation();
    driver.step();
    // One from the posted work, which was kept, and one from the timer. The five stopped frames
    // are not made up for.
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, ResolutionPoliciesGiveScaleVisibleSizeAndOrigin) {
    struct Case {
        const char* what;
        Size frame;
        Size design;
        ResolutionPolicy policy;
        // Equals the design size except under the fixed policies, which recompute the other side
        // and round it up: 1536 / (2048 / 1334) = 1000.5 becomes 1001.
        Size winSize;
        // The part of the design that fits the frame. With no border at scale 2.048, a frame
        // height of 2048 shows 2048 / 2.048 = 1000 units.
        Size visible;
        // Half of what is cut off: (1334 - 1000) / 2 = 167.
        Vec2 origin;
        // For 1536 x 2048 the ratios are 2.048 across and about 1.535 down. No border takes the
        // larger, show all the smaller, and exact fit keeps each axis on its own.
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {"no border, taller screen",
         {1080, 1920},
         {750, 1334},
         ResolutionPolicy::NO_BORDER,
         {750, 1334},
         {750, 1333.3334f},
         {0, 0.33331299f},
         1.44f,
         1.44f},
        {"no border, wider screen",
         {1536, 2048},
         {750, 1334},
         ResolutionPolicy::NO_BORDER,
         {750, 1334},
         {750, 1000},
         {0, 167},
         2.048f,
         2.048f},
        {"show all",
         {1536, 2048},
         {750, 1334},
         ResolutionPolicy::SHOW_ALL,
         {750, 1334},
         {750, 1334},
         {0, 0},
         1.5352324f,
         1.5352324f},
        {"exact fit",
         {1500, 1334},
         {750, 1334},
         ResolutionPolicy::EXACT_FIT,
         {750, 1334},
         {750, 1334},
         {0, 0},
         2.0f,
         1.0f},
        {"fixed width",
         {1080, 1920},
         {750, 1334},
         ResolutionPolicy::FIXED_WIDTH,
         {750, 1334},
         {750, 1334},
         {0, 0},
         1.44f,
         1.44f},
        {"fixed height",
         {1536, 2048},
         {750, 1334},
         ResolutionPolicy::FIXED_HEIGHT,
         {1001, 1334},
         {1001, 1334},
         {0, 0},
         1.5352324f,
         1.5352324f},
        {"fixed width, wide",
         {1536, 2048},
         {750, 1334},
         ResolutionPolicy::FIXED_WIDTH,
         {750, 1000},
         {750, 1000},
         {0, 0},
         2.048f,
         2.048f},
    };
    for (const Case& c : cases) {
        GLView* view = GLView::createWithRect("test", Rect(0, 0, c.frame.width, c.frame.height));
        director->setOpenGLView(view);
        // A new view starts with the frame size as its visible size, so nothing carries over from
        // the design resolution of the case before.
        EXPECT_EQ(director->getVisibleSize(), c.frame) << c.what << ": before any design resolution";
        view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        // Sizes and origins come out of float divisions, such as 1920 / 1.44, so they are compared
        // within a tolerance.
        EXPECT_NEAR(director->getWinSize().width, c.winSize.width, 1e-3) << c.what;
        EXPECT_NEAR(director->getWinSize().height, c.winSize.height, 1e-3) << c.what;
        EXPECT_NEAR(director->getVisibleSize().width, c.visible.width, 1e-3) << c.what;
        EXPECT_NEAR(director->getVisibleSize().height, c.visible.height, 1e-3) << c.what;
        EXPECT_NEAR(director->getVisibleOrigin().x, c.origin.x, 1e-3) << c.what;
        EXPECT_NEAR(director->getVisibleOrigin().y, c.origin.y, 1e-3) << c.what;
        EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-5) << c.what;
        EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-5) << c.what;
    }
}

TEST_F(DirectorTest, FrameAndDesignCoordinatesConvertThroughTheViewport) {
    GLView* view = GLView::createWithRect("test", Rect(0, 0, 1536, 2048));
    director->setOpenGLView(view);
    view->setDesignResolutionSize(750, 1334, ResolutionPolicy::SHOW_ALL);
    // Shown whole at 2048 / 1334: the full height is used and bars sit left and right.
    Vec2 design = view->convertFrameToDesign(Vec2(768, 1024));
    EXPECT_NEAR(design.x, 375, 1e-2);
    EXPECT_NEAR(design.y, 667, 1e-2);
    Vec2 frame = view->convertDesignToFrame(design);
    EXPECT_NEAR(frame.x, 768, 1e-2);
    EXPECT_NEAR(frame.y, 1024, 1e-2);
}

TEST_F(DirectorTest, EndExitsEveryScene) {
    driver.runScene(JournalScene::create("only", &journal));
    driver.step();
    journal.clear();
    // One frame is run before the checks. After it there is no running scene, so code that follows
    // an end must expect null.
    director->end();
    driver.step();
    EXPECT_TRUE(director->hasEnded());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit only", "cleanup only", "destroyed only"}));
}
