/*
 * Exercises the test driver end to end: launching an application, looking up nodes, sending
 * touches, stepping frames on a virtual clock, and starting the next driver from an empty engine.
 * DemoApp supplies a real scene graph and touch listener, so a tap travels from the driver through
 * the event dispatcher to a callback that relabels the node, and the tests read the result back
 * through the driver. The later tests share a fixture that swaps the driver's failure hook for one
 * that records messages and lines. That hook is process-wide state, so the fixture has to put
 * another in its place before it goes away.
 */
#include "engine/testing/Driver.h"
#include "support/DriverFailures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <functional>
#include <vector>
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/director/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/system/Application.h"
#include "engine/ui/Button.h"

using namespace engine;
using engine::testing::Driver;

namespace {

// A node that shows a text, as labels and text widgets do.
class Caption : public Node {
public:
    static Caption* create(const std::string& text) {
        auto* caption = createAutoreleased<Caption>();
        caption->text = text;
        return caption;
    }
    // Driver::textOf() and the text= field of dumpScene() are both checked against this string, so
    // relabelling the node shows up in each without a redraw step in between.
    std::string describeText() const override { return text; }
    std::string text;
};

// A small application: fits the design resolution and shows a title with a start button that, when
// tapped, counts and relabels itself.
class DemoApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        ++launches;
        Director* director = Director::getInstance();
        // With NO_BORDER the larger of the two axis scales wins, so one axis of the design area
        // may be cropped when the frame has another shape.
        // FrameSizeOptionShapesTheViewTheApplicationFits depends on that.
        director->getOpenGLView()->setDesignResolutionSize(750, 1334, ResolutionPolicy::NO_BORDER);
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        layer->setName("TitleLayer");
        scene->addChild(layer);
        Node* panel = Node::create();
        panel->setName("Panel_01");
        layer->addChild(panel);
        Caption* button = Caption::create("START");
        button->setName("Button_01");
        button->setContentSize(Size(200, 80));
        button->setPosition(275, 600);
        panel->addChild(button);
        auto* listener = EventListenerTouchOneByOne::create();
        // The touch is converted to the button's own space first, so the rectangle starts at (0,
        // 0) whatever the button's position is. Its 200 x 80 repeats the content size set above,
        // and the two have to change together.
        listener->onTouchBegan = [button](Touch* touch, Event*) {
            Vec2 p = button->convertTouchToNodeSpace(touch);
            return Rect(0, 0, 200, 80).containsPoint(p);
        };
        // Runs only for a touch that onTouchBegan accepted, which is why a tap beside the button
        // leaves the count alone. The lambda holds plain pointers to the application and the
        // button and owns neither.
        listener->onTouchEnded = [this, button](Touch*, Event*) {
            ++taps;
            button->text = "TAPPED " + std::to_string(taps);
            log("button tapped");
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
        director->runWithScene(scene);
        return true;
    }
    // Stopping the animation here is what makes stepping in the background produce no frames. The
    // foreground handler has to undo it, or the application would stay frozen.
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }

    int launches = 0;
    int taps = 0;
};

}  // namespace

// Lookup and touch are checked on one launch. The three finders must agree on the same node
// pointer, not merely on a node of the same name.
TEST(DriverTest, LaunchesTheApplicationAndReadsWhatTheScreenShows) {
    Driver driver;
    DemoApp* app = driver.launch<DemoApp>();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(Application::getInstance(), app);
    EXPECT_EQ(app->launches, 1);
    driver.step();

    Node* button = driver.findByPath("TitleLayer/Panel_01/Button_01");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(driver.findByName("Button_01"), button);
    EXPECT_EQ(driver.findByPath("TitleLayer/Button_01"), nullptr);  // paths go child by child
    EXPECT_EQ(driver.findByPath("Nope"), nullptr);
    EXPECT_EQ(driver.findAllByType("Caption"), std::vector<Node*>{button});
    EXPECT_EQ(driver.findFirst<Caption>(), button);
    EXPECT_EQ(Driver::textOf(button), "START");

    // No step() stands between these taps and the checks, so the touches must have reached the
    // listener by the time the calls return. The second tap lands at (10, 10), far from the button
    // at (275, 600), and must not raise the count to 2.
    driver.tapNode(button);
    driver.tap(Vec2(10, 10));  // misses
    EXPECT_EQ(app->taps, 1);
    EXPECT_EQ(Driver::textOf(button), "TAPPED 1");
    EXPECT_TRUE(driver.hasLogLine("button tapped"));
}

// The dump is compared as a whole, so a new field, another child order or a changed default breaks
// this test. Depth is shown by two spaces per level, and text= appears only on the Caption.
// DemoApp adds no camera, yet one is listed as the scene's first child.
TEST(DriverTest, DumpsTheTreeOneIndentedLinePerNode) {
    Driver driver;
    driver.launch<DemoApp>();
    driver.step();
    EXPECT_EQ(driver.dumpScene(),
              "Scene \"\" tag=-1 pos=(0,0) size=(750,1334) visible=1 opacity=255\n"
              "  Camera \"default camera\" tag=-1 pos=(0,0) size=(0,0) visible=1 opacity=255\n"
              "  Layer \"TitleLayer\" tag=-1 pos=(0,0) size=(750,1334) visible=1 opacity=255\n"
              "    Node \"Panel_01\" tag=-1 pos=(0,0) size=(0,0) visible=1 opacity=255\n"
              "      Caption \"Button_01\" tag=-1 pos=(275,600) size=(200,80) visible=1 opacity=255 "
              "text=\"START\"\n");
}

TEST(DriverTest, RunUntilStopsAtTheConditionOrAtItsBounds) {
    Driver driver;
    driver.runScene(Scene::create());
    int frames = 0;
    // An interval of 0 asks for a call on every frame, so the counter equals the number of frames
    // run since this point. The address of the local serves as the target key.
    Director::getInstance()->getScheduler()->schedule([&](float) { ++frames; }, &frames, 0.0f, false,
                                                      "count");
    // The condition is met after 10 frames, so the run must stop there and not use up its limit of
    // 100.
    EXPECT_TRUE(driver.runUntil([&] { return frames >= 10; }, 100));
    EXPECT_EQ(frames, 10);
    // A condition that never holds uses the whole limit, which takes the counter from 10 to 35,
    // and the result is false.
    EXPECT_FALSE(driver.runUntil([] { return false; }, 25));
    EXPECT_EQ(frames, 35);
    auto start = std::chrono::steady_clock::now();
    // The frame limit is far too high to be reached, so the 50 ms of real time must end the run.
    // The 10 second bound below is wide on purpose, so that a slow machine does not fail the test.
    EXPECT_FALSE(driver.runUntil([] { return false; }, 1000000000, std::chrono::milliseconds(50)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The callback writes to a local variable, so it has to be off the scheduler before that
    // variable goes out of scope.
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(&frames);
}

TEST(DriverTest, TheVirtualClockAdvancesOneFrameIntervalPerFrame) {
    Driver driver;
    int64_t start = Clock::nowNanos();
    driver.step(60);
    // The interval is a whole number of nanoseconds, so the sum is exact: 60 x 16,666,667 =
    // 1,000,000,020. That is 20 ns over a second, well within the tolerance used for getTime().
    EXPECT_EQ(Clock::nowNanos() - start, 60 * 16'666'667LL);
    EXPECT_NEAR(driver.getTime(), 1.0, 1e-6);
    EXPECT_EQ(driver.getFrames(), 60u);
}

TEST(DriverTest, BackgroundStopsFramesUntilForeground) {
    Driver driver;
    driver.launch<DemoApp>();
    driver.step();
    uint64_t frames = Director::getInstance()->getTotalFrames();
    driver.enterBackground();
    driver.step(10);
    // Ten steps in the background must leave the director's count untouched. After the return, two
    // steps add exactly two frames, so the missed ones are not caught up.
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames);
    driver.enterForeground();
    driver.step(2);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames + 2);
}

TEST(DriverTest, EachDriverStartsFromACleanEngine) {
    {
        Driver driver;
        driver.launch<DemoApp>();
        driver.step();
        Node* node = Node::create();
        driver.getScene()->addChild(node);
        // This action never finishes by itself, so the zero count of running actions below can
        // only come from a reset.
        node->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
        // Posted after the last step, so no later frame of this driver gets to run it. The touch
        // queued next is likewise still waiting when the scope ends.
        MainThreadQueue::getInstance().post([] {});
        Director::getInstance()->getTouchQueue().queue(EventTouch::EventCode::BEGAN,
                                                       TouchPoint{3, Vec2(1, 1)});
        log("from the first test");
    }
    // The first driver is destroyed before this one is built. Nothing is launched or stepped here,
    // so whatever the checks below find would be left over from the block above.
    Driver driver;
    Director* director = Director::getInstance();
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getScenesStackSize(), 0u);
    EXPECT_EQ(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director->getEventDispatcher()->getListenerCount(), 0u);
    EXPECT_EQ(MainThreadQueue::getInstance().pending(), 0u);
    EXPECT_EQ(director->getTouchQueue().pending(), 0u);
    EXPECT_EQ(Application::getInstance(), nullptr);
    EXPECT_FALSE(driver.hasLogLine("from the first test"));
}

TEST(DriverTest, FrameSizeOptionShapesTheViewTheApplicationFits) {
    Driver::Options options;
    options.frameSize = Size(1080, 1920);
    Driver driver(options);
    driver.launch<DemoApp>();
    GLView* view = Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameSize(), Size(1080, 1920));
    // The scales are 1080 / 750 = 1.44 and 1920 / 1334 = 1.4393. The larger one is used, so the
    // visible height is 1920 / 1.44 = 1333.33, slightly less than the design height of 1334.
    EXPECT_NEAR(Director::getInstance()->getVisibleSize().height, 1333.333f, 1e-2);
}

namespace {

// A touch-enabled widget that counts the taps that end on it.
ui::Button* countingButton(const std::string& name, const Rect& box, int& taps) {
    ui::Button* button = ui::Button::create();
    button->setName(name);
    // Makes the widget keep the size set on the next line instead of taking one from its content.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(box.size);
    button->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    button->setPosition(box.origin);
    // The counter is captured by reference, so it has to outlive any touch sent to this button.
    button->addTouchEventListener([&taps](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) ++taps;
    });
    return button;
}

// Collects what the driver reports for steps no finger could take; the tests' own hook comes back after.
class FingerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures this fixture and replaces the one in place, so an unreachable node is
        // recorded here and does not fail the running test. It is set before the first driver call
        // of the setup.
        Driver::setFailureHook([this](const std::string& message, const char* file, int line) {
            failures.push_back(message);
            lines.push_back(line);
        });
        driver.runScene(scene = Scene::create());
        layer = Layer::create();
        scene->addChild(layer);
        driver.step();
    }
    void TearDown() override {
        // The recording hook points into this object, so it must be replaced before the object is
        // destroyed. The new one turns a report into a test failure at the reported file and line.
        Driver::setFailureHook([](const std::string& message, const char* file, int line) {
            ADD_FAILURE_AT(file, line) << message;
        });
    }

    // Declared first and so destroyed last, after the two vectors. By then TearDown has already
    // replaced the hook that writes to them.
    Driver driver;
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    std::vector<std::string> failures;
    std::vector<int> lines;
};

TEST_F(FingerTest, ATouchBegunOutsideTheFrameIsNeverDeliveredAndAFingerDownStaysOnTheEdge) {
    std::vector<Vec2> began, moved, ended;
    auto* listener = EventListenerTouchOneByOne::create();
    // Returning true claims the touch. Without it the moved and ended callbacks would not be
    // called for this finger.
    listener->onTouchBegan = [&](Touch* t, Event*) {
        began.push_back(t->getLocation());
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { moved.push_back(t->getLocation()); };
    listener->onTouchEnded = [&](Touch* t, Event*) { ended.push_back(t->getLocation()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    EXPECT_EQ(Driver::getFrameRect(), Rect(0, 0, 750, 1334));
    // One point beyond each edge: left, right, bottom and top. The bottom one is out by only half
    // a point, so the limit is not rounded.
    for (const Vec2& outside : {Vec2(-1, 600), Vec2(751, 600), Vec2(300, -0.5f), Vec2(300, 1335)}) {
        driver.tap(outside);
    }
    EXPECT_TRUE(began.empty());
    EXPECT_TRUE(ended.empty());

    // A finger that went down inside is clamped on each axis separately: (900, 1500) arrives as
    // (750, 1334), and (-30, 700) as (0, 700) with its height kept.
    driver.press(Vec2(740, 600));
    driver.move(Vec2(900, 1500));
    driver.release(Vec2(-30, 700));
    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(moved[0], Vec2(750, 1334));
    EXPECT_EQ(ended[0], Vec2(0, 700));
    // The taps outside the frame were dropped without a report. Tapping a bare point is allowed to
    // miss, unlike tapNode(), which reports a node it can't reach.
    EXPECT_TRUE(failures.empty());
}

TEST_F(FingerTest, TapNodeTapsOnlyWhatAFingerReachesAndNamesWhatStopsIt) {
    int taps = 0, coverTaps = 0;
    ui::Button* target = countingButton("Target", Rect(100, 100, 200, 100), taps);
    layer->addChild(target);
    driver.step();
    EXPECT_TRUE(driver.tapNode(target));
    EXPECT_EQ(taps, 1);

    struct Case {
        const char* what;
        // Puts one obstacle in place, and undo takes exactly that away again, because the cases
        // share the same target one after another.
        std::function<void()> arrange;
        std::function<void()> undo;
        std::string expected;  // a part of the message
    };
    // The RefPtr keeps the cover alive while it is off the tree between cases. Its box (150,
    // 120)-(350, 180) contains the target's centre (200, 150), the point that tapNode() aims at.
    RefPtr<ui::Button> cover(countingButton("Cover", Rect(150, 120, 200, 60), coverTaps));
    // Moving the target to x = 700 puts its centre at 700 + 100 = 800, past the frame's width of
    // 750. The last case retains the target before removing it, so that it survives without a
    // parent, and releases it once the layer holds it again.
    const Case cases[] = {
        {"hidden", [&] { target->setVisible(false); }, [&] { target->setVisible(true); }, "is hidden"},
        {"hidden ancestor", [&] { layer->setVisible(false); }, [&] { layer->setVisible(true); },
         "lies under the hidden Layer"},
        {"off the frame", [&] { target->setPosition(700, 100); }, [&] { target->setPosition(100, 100); },
         "its centre (800, 150) lies outside the frame (0, 0)-(750, 1334)"},
        {"covered", [&] { layer->addChild(cover.get()); }, [&] { cover->removeFromParent(); },
         "covered by the touch-enabled Layer/Button \"Cover\" (150, 120)-(350, 180)"},
        {"off the scene", [&] { target->retain(), target->removeFromParent(); },
         [&] { layer->addChild(target), target->release(); }, "is not on the running scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        failures.clear();
        c.arrange();
        driver.step();
        // The call has to stay on the very next line, since its reported line is compared with
        // this number.
        const int line = __LINE__ + 1;
        EXPECT_FALSE(driver.tapNode(target));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("tapNode: no finger reaches"), std::string::npos) << failures[0];
        EXPECT_NE(failures[0].find("Button \"Target\""), std::string::npos) << failures[0];
        EXPECT_NE(failures[0].find(c.expected), std::string::npos) << failures[0];
        EXPECT_EQ(lines.back(), line) << "reported at the caller's line";
        c.undo();
        driver.step();
    }
    // Still the one tap from before the loop, although tapNode() was called five more times.
    EXPECT_EQ(taps, 1) << "no tap went out for a node out of reach";
    EXPECT_EQ(coverTaps, 0);

    // A cover that takes no touches, or one drawn below, lets the tap through.
    cover->setTouchEnabled(false);
    layer->addChild(cover.get());
    driver.step();
    EXPECT_TRUE(driver.tapNode(target));
    cover->removeFromParent();
    // Touch is switched back on, so that only the lower z order of -1 can explain why the next tap
    // gets through.
    cover->setTouchEnabled(true);
    layer->addChild(cover.get(), -1);
    driver.step();
    EXPECT_TRUE(driver.tapNode(target));
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(coverTaps, 0);
    failures.clear();
    EXPECT_TRUE(driver.pressNode(target));
    EXPECT_TRUE(failures.empty());
}

}  // namespace
