/*
 * Exercises the input dispatcher from simulated fingers down to listener callbacks. The driver
 * turns presses, moves, releases and cancels into touch events, the dispatcher offers them to the
 * registered listeners, and most tests compare the lines those listeners left in a shared journal
 * with an exact expected sequence. Because the journal only grows until it is cleared, a test
 * clears it or goes through the tap helper before the input it wants to judge. The remaining tests
 * cover custom events, listener counts, pausing, and listeners that change the tree or the
 * registrations while a dispatch is under way.
 */
#include "engine/input/EventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"

using namespace engine;

namespace {

// Builds a running scene for every test and offers helpers that register journaling listeners. The
// callbacks hold a raw pointer to the fixture, so they must not fire after it is gone.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        driver.runScene(scene);
        driver.step();
    }

    // A node covering `area` with a one-by-one listener at scene-graph priority that claims touches
    // inside it and journals every phase as "<name> began" and so on.
    Node* widget(Node* parent, const std::string& name, const Rect& area, bool swallow = true, int z = 0) {
        Node* node = Node::create();
        node->setName(name);
        // The node carries the area's origin and size, so the hit test below needs no rectangle of
        // its own and follows the node if it is moved.
        node->setPosition(area.origin);
        node->setContentSize(area.size);
        parent->addChild(node, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The name is captured by value because the parameter is a reference that ends with this
        // call. The node is captured as a bare pointer, which holds only while the listener does
        // not outlive its node.
        listener->onTouchBegan = [this, node, name](Touch* touch, Event*) {
            Vec2 local = node->convertTouchToNodeSpace(touch);
            // Bounds start at zero because the touch has been converted to node space. For an area
            // of (300, 300, 100, 100), a touch at (350, 350) becomes (50, 50) and hits, while
            // (500, 500) becomes (200, 200) and misses.
            Rect bounds(0, 0, node->getContentSize().width, node->getContentSize().height);
            // Returning false leaves the touch unclaimed and writes no line, so a miss shows in
            // the journal as silence.
            if (!bounds.containsPoint(local)) return false;
            journal.push_back(name + " began");
            return true;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back(name + " moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back(name + " ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { journal.push_back(name + " cancelled"); };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }

    // A listener at a fixed priority that claims every touch.
    EventListenerTouchOneByOne* fixed(const std::string& name, int priority, bool swallow) {
        // There is no moved or cancelled callback here, so these listeners journal only the
        // beginning and the end of a touch. The returned pointer does not keep the listener alive;
        // a test that removes it and wants it back must hold a reference.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            journal.push_back(name + " began");
            return true;
        };
        listener->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back(name + " ended"); };
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // Registers a listener that gets the touches of one event as a group. It journals the size of
    // the group, so "x1" in an expectation also proves that no other finger was passed along.
    EventListenerTouchAllAtOnce* allAtOnce(Node* node, const std::string& name) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this, name](const std::vector<Touch*>& touches, Event*) {
            journal.push_back(name + " began x" + std::to_string(touches.size()));
        };
        listener->onTouchesEnded = [this, name](const std::vector<Touch*>& touches, Event*) {
            journal.push_back(name + " ended x" + std::to_string(touches.size()));
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // Clears the journal first, so the result holds the lines of this one tap. The return value is
    // a copy, and a later tap does not change it.
    std::vector<std::string> tapAndTake(const Vec2& at) {
        journal.clear();
        driver.tap(at);
        return journal;
    }

    std::vector<std::string> journal;
    engine::testing::Driver driver;
    // Members are initialised in declaration order, so this lookup runs after the driver has been
    // constructed. Keep it below the driver.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    Scene* scene = nullptr;
    // Holds a subtree between the step that takes it out of the scene and the step that puts it
    // back, when no parent owns it.
    RefPtr<Node> detachedTop;
};

}  // namespace

// Covers the two sides of a fixed priority of 1: it comes after the scene-graph listeners, so the
// popup's own button still works, but before priority 2, so the screen behind gets nothing.
TEST_F(EventDispatcherTest, SwallowingPopupAtFixedPriorityOneBlocksTheScreenButNotItsOwnWidgets) {
    // The screen: a widget, the screen's own listener at fixed priority 2 and the tap effect.
    Layer* screen = Layer::create();
    scene->addChild(screen);
    widget(screen, "screen button", Rect(0, 0, 200, 200));
    fixed("screen", 2, false);
    allAtOnce(screen, "tap effect");
    // Without a popup: the button takes its touch; elsewhere the screen and the tap effect see it.
    EXPECT_EQ(tapAndTake(Vec2(100, 100)),
              (std::vector<std::string>{"screen button began", "screen button ended"}));
    // The point lies outside the button's 0..200 square. The screen listener claims without
    // swallowing, so the same touch goes on to the all-at-once listener, which is served after the
    // one-by-one listeners.
    EXPECT_EQ(tapAndTake(Vec2(500, 500)), (std::vector<std::string>{"screen began", "tap effect began x1",
                                                                    "screen ended", "tap effect ended x1"}));

    // The popup over it: its own button, and a listener claiming and swallowing every touch.
    Layer* popup = Layer::create();
    scene->addChild(popup, 10);
    widget(popup, "popup button", Rect(300, 300, 100, 100));
    // Swallowing is what shuts out the screen listener and the tap effect. With false here, both
    // would appear in the last expectation.
    fixed("popup", 1, true);
    EXPECT_EQ(tapAndTake(Vec2(350, 350)),
              (std::vector<std::string>{"popup button began", "popup button ended"}));
    EXPECT_EQ(tapAndTake(Vec2(500, 500)), (std::vector<std::string>{"popup began", "popup ended"}));
}

// Negative fixed priorities come first, then scene-graph listeners from the top-most drawn to the
// lowest, then positive fixed priorities. No listener swallows, so one tap reveals the whole
// order.
TEST_F(EventDispatcherTest, SceneGraphOrderIsTopMostDrawnFirstWithGlobalZOverridingTheTree) {
    Layer* back = Layer::create();
    Layer* front = Layer::create();
    scene->addChild(back, 0);
    scene->addChild(front, 1);
    Rect everywhere(0, 0, 750, 1334);
    widget(back, "back", everywhere, false);
    widget(front, "front", everywhere, false);
    // Local z counts among siblings only: -1 puts this node under "front", yet it stays ahead of
    // "back" because its parent layer is above the back layer.
    Node* below =
        widget(front, "front below", everywhere, false, -1);  // drawn before its parent's other children
    (void)below;
    fixed("first", -5, false);
    fixed("last", 3, false);
    EXPECT_EQ(tapAndTake(Vec2(10, 10)),
              (std::vector<std::string>{"first began", "front began", "front below began", "back began",
                                        "last began", "first ended", "front ended", "front below ended",
                                        "back ended", "last ended"}));

    // A header with a global z-order under everything drawn, moved above by its own global z-order.
    Node* bar = widget(back, "bar", everywhere, false);
    // Local order alone would put the bar ahead of "back", being the later sibling. The global z
    // of -1100 drops it below the nodes left at 0, but it still precedes the listener at fixed
    // priority 3.
    bar->setGlobalZOrder(-1100);
    std::vector<std::string> began;
    for (const std::string& line : tapAndTake(Vec2(10, 10))) {
        if (line.ends_with("began")) began.push_back(line);
    }
    EXPECT_EQ(began, (std::vector<std::string>{"first began", "front began", "front below began",
                                               "back began", "bar began", "last began"}));
    bar->setGlobalZOrder(5);
    began.clear();
    for (const std::string& line : tapAndTake(Vec2(10, 10))) {
        if (line.ends_with("began")) began.push_back(line);
    }
    // Index 1 is the top scene-graph place, since "first" at priority -5 keeps index 0 whatever
    // the z-orders are. Using at() makes a short list throw instead of reading past its end.
    EXPECT_EQ(began.at(1), "bar began");
}

// Guards against a stale listener order: each change to the tree, a z-order or a priority must
// show in the very next tap.
TEST_F(EventDispatcherTest, OrderFollowsEveryTreeChangeBetweenTouches) {
    Rect everywhere(0, 0, 750, 1334);
    Node* a = widget(scene, "a", everywhere, false);
    Node* b = widget(scene, "b", everywhere, false);
    Layer* top = Layer::create();
    scene->addChild(top, 10);
    EventListenerTouchOneByOne* first = fixed("fixed", -5, false);
    auto beganOrder = [this] {
        std::vector<std::string> began;
        for (const std::string& line : tapAndTake(Vec2(10, 10))) {
            // Cuts the six characters of " began", so "fixed began" becomes "fixed".
            if (line.ends_with(" began")) began.push_back(line.substr(0, line.size() - 6));
        }
        return began;
    };
    using Order = std::vector<std::string>;
    EXPECT_EQ(beganOrder(), (Order{"fixed", "b", "a"}));
    EXPECT_EQ(beganOrder(), (Order{"fixed", "b", "a"}));  // nothing changed: the same order again
    // The steps build on one another, each starting from the tree the previous one left, so they
    // cannot be reordered or run alone.
    struct Step {
        const char* change;
        std::function<void()> apply;
        Order expected;
    } steps[] = {
        {"local z raised", [&] { a->setLocalZOrder(5); }, {"fixed", "a", "b"}},
        {"reordered back", [&] { scene->reorderChild(a, -1); }, {"fixed", "b", "a"}},
        {"moved under another parent",
         [&] {
             // Leaving the parent may drop the last reference to the node, so this one keeps it
             // alive until the new parent has taken it.
             RefPtr<Node> keep(b);
             b->removeFromParent();
             top->addChild(b);
             // The node "a" was set to -1 by the step before, so moving this layer from 10 to -2
             // puts "b" underneath it.
             scene->reorderChild(top, -2);
         },
         {"fixed", "a", "b"}},
        {"global z", [&] { b->setGlobalZOrder(1); }, {"fixed", "b", "a"}},
        {"fixed priority", [&] { dispatcher->setPriority(first, 4); }, {"b", "a", "fixed"}},
        {"node left the tree",
         [&] {
             RefPtr<Node> keep(top);
             top->removeFromParent();
             // The local reference ends with this lambda, so the fixture's member takes over until
             // the layer is added again.
             detachedTop = keep;
         },
         {"a", "fixed"}},
        {"node back in the tree", [&] { scene->addChild(detachedTop.get(), 20); }, {"b", "a", "fixed"}},
    };
    for (Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        EXPECT_EQ(beganOrder(), step.expected);
    }
}

// The claim is decided once, at the press. A finger that slides into the widget later stays
// unclaimed, and one that slides out stays with the widget that claimed it.
TEST_F(EventDispatcherTest, ATouchNotClaimedAtBeganGetsNothingLater) {
    widget(scene, "small", Rect(0, 0, 50, 50));
    journal.clear();
    driver.press(Vec2(100, 100));  // outside: not claimed
    driver.move(Vec2(20, 20));     // moves into the widget
    driver.release(Vec2(20, 20));
    EXPECT_TRUE(journal.empty());
    driver.press(Vec2(20, 20));
    driver.move(Vec2(200, 200));  // leaves it: still the claimer's
    driver.release(Vec2(200, 200));
    EXPECT_EQ(journal, (std::vector<std::string>{"small began", "small moved", "small ended"}));
}

// The unwanted widgets cover the whole area and swallow, and the two in the scene sit above
// "visible". If either of those took the touch, "visible" would be missing from the journal.
TEST_F(EventDispatcherTest, HiddenAndNotRunningNodesDoNotTakeTouches) {
    Node* hidden = widget(scene, "hidden", Rect(0, 0, 750, 1334), true, 5);
    hidden->setVisible(false);
    Node* parentHidden = Node::create();
    scene->addChild(parentHidden, 4);
    widget(parentHidden, "inside hidden", Rect(0, 0, 750, 1334));
    parentHidden->setVisible(false);
    Node* detached = Node::create();
    // This node never gets a parent, so the explicit reference keeps it and its widget alive
    // during the tap. It must be matched by the release at the end.
    detached->retain();
    widget(detached, "detached", Rect(0, 0, 750, 1334));
    widget(scene, "visible", Rect(0, 0, 750, 1334));
    EXPECT_EQ(tapAndTake(Vec2(10, 10)), (std::vector<std::string>{"visible began", "visible ended"}));
    detached->release();
}

TEST_F(EventDispatcherTest, MultiTouchKeepsEachIdApartAndAllAtOnceSeesTheFingersTogether) {
    // The widget spans x 0..300, so finger 1 at x 100 hits it and finger 2 at x 600 does not.
    widget(scene, "left", Rect(0, 0, 300, 1334));
    Layer* layer = Layer::create();
    scene->addChild(layer, -1);
    allAtOnce(layer, "all");
    journal.clear();
    driver.pressAll({TouchPoint{1, Vec2(100, 100)}, TouchPoint{2, Vec2(600, 100)}});
    // Finger 1 went to the swallowing widget; only finger 2 reaches the all-at-once listener.
    EXPECT_EQ(journal, (std::vector<std::string>{"left began", "all began x1"}));
    journal.clear();
    driver.releaseAll({TouchPoint{1, Vec2(100, 100)}, TouchPoint{2, Vec2(600, 100)}});
    EXPECT_EQ(journal, (std::vector<std::string>{"left ended", "all ended x1"}));
}

// The listener records forces only in its moved callback, so the press and release add no entries.
// At the second move the start is still (10, 10), while the previous location has advanced to (20,
// 20).
TEST_F(EventDispatcherTest, ForceAndLocationsAreReadOnMoves) {
    std::vector<float> forces;
    Vec2 start;
    Vec2 previous;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    // Captures the test's locals by reference, so no move may be sent once the test body has
    // returned.
    listener->onTouchMoved = [&](Touch* touch, Event*) {
        forces.push_back(touch->getForce());
        start = touch->getStartLocation();
        previous = touch->getPreviousLocation();
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    driver.press(Vec2(10, 10), 7);
    driver.move(Vec2(20, 20), 7, 1.5f);
    driver.move(Vec2(30, 30), 7, 3.5f);
    driver.release(Vec2(30, 30), 7);
    EXPECT_EQ(forces, (std::vector<float>{1.5f, 3.5f}));
    EXPECT_EQ(start, Vec2(10, 10));
    EXPECT_EQ(previous, Vec2(20, 20));
}

TEST_F(EventDispatcherTest, CancelGoesToTheClaimerAndEndsTheTouch) {
    widget(scene, "button", Rect(0, 0, 750, 1334));
    journal.clear();
    driver.press(Vec2(10, 10));
    driver.cancel();
    driver.move(Vec2(20, 20));  // the finger is gone: dropped
    EXPECT_EQ(journal, (std::vector<std::string>{"button began", "button cancelled"}));
}

// The callback detaches the subtree that owns the node its listener is bound to. The dispatcher
// has to keep that node alive until the callback returns, or the second statement in it would
// touch freed memory.
TEST_F(EventDispatcherTest, AListenerMayRemoveItsOwnNodeAndAncestorFromItsCallback) {
    Layer* popup = Layer::create();
    scene->addChild(popup, 5);
    Node* closeButton = Node::create();
    closeButton->setContentSize(Size(100, 100));
    popup->addChild(closeButton);
    widget(scene, "below", Rect(0, 0, 750, 1334));
    driver.step();  // only the tree holds them now
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [closeButton](Touch*, Event*) {
        closeButton->getParent()->removeFromParent();  // the popup and the button go
        closeButton->setVisible(false);                // still alive inside the callback
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, closeButton);
    // The returned lines are ignored because this listener writes none; the tap is made for its
    // effect on the tree.
    tapAndTake(Vec2(50, 50));
    EXPECT_EQ(scene->getChildrenCount(), 2u);  // camera and "below"
    EXPECT_EQ(tapAndTake(Vec2(50, 50)), (std::vector<std::string>{"below began", "below ended"}));
}

TEST_F(EventDispatcherTest, ListenersAddedDuringADispatchJoinFromTheNextEvent) {
    auto* adder = EventListenerTouchOneByOne::create();
    adder->onTouchBegan = [this](Touch*, Event*) {
        journal.push_back("adder");
        // Priority 2 lies behind the adder's 1, so a dispatcher that walked its live list would
        // reach the new listener with this same touch.
        fixed("added", 2, false);
        // Declining lets the touch travel on, so "added" is absent from the first journal because
        // it had not joined yet and not because the touch was taken.
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(adder, 1);
    journal.clear();
    driver.press(Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"adder"}));
    driver.release(Vec2(1, 1));
    // Without this removal the next tap would journal "adder" again and register another "added"
    // listener.
    dispatcher->removeEventListener(adder);
    EXPECT_EQ(tapAndTake(Vec2(1, 1)), (std::vector<std::string>{"added began", "added ended"}));
}

TEST_F(EventDispatcherTest, CustomEventsReachTheirListenersInOrderUntilStopped) {
    std::vector<std::string> got;
    dispatcher->addCustomEventListener("refresh", [&](EventCustom* event) {
        // The event carries an untyped pointer, so sender and listener must agree on its type;
        // here it has to be a null-terminated string.
        got.push_back("first " + std::string(static_cast<const char*>(event->getUserData())));
    });
    auto* second = dispatcher->addCustomEventListener("refresh", [&](EventCustom* event) {
        got.push_back("second");
        // Ends the delivery of this one event, which is why "third" is missing until this listener
        // is removed.
        event->stopPropagation();
    });
    dispatcher->addCustomEventListener("refresh", [&](EventCustom*) { got.push_back("third"); });
    dispatcher->addCustomEventListener("other", [&](EventCustom*) { got.push_back("other"); });
    static const char payload[] = "data";
    // The cast only satisfies the non-const parameter. The array is constant, so a listener must
    // not write through the pointer.
    dispatcher->dispatchCustomEvent("refresh", const_cast<char*>(payload));
    EXPECT_EQ(got, (std::vector<std::string>{"first data", "second"}));
    got.clear();
    dispatcher->removeEventListener(second);
    dispatcher->dispatchCustomEvent("refresh", const_cast<char*>(payload));
    EXPECT_EQ(got, (std::vector<std::string>{"first data", "third"}));
    got.clear();
    dispatcher->removeCustomEventListeners("refresh");
    dispatcher->dispatchCustomEvent("refresh", const_cast<char*>(payload));
    EXPECT_TRUE(got.empty());
}

TEST_F(EventDispatcherTest, DestroyedNodeTakesItsListenersAlong) {
    Node* node = widget(scene, "gone", Rect(0, 0, 750, 1334));
    EXPECT_TRUE(dispatcher->hasListenersFor(node));
    // Compares against a measured count, so the test does not depend on how many other listeners
    // are registered.
    size_t before = dispatcher->getListenerCount();
    node->removeFromParent();
    // A frame has to pass before the removed node is destroyed. From here on the pointer must not
    // be used, which is why the count is checked instead.
    driver.step();
    EXPECT_EQ(dispatcher->getListenerCount(), before - 1);
    EXPECT_TRUE(tapAndTake(Vec2(10, 10)).empty());
}

TEST_F(EventDispatcherTest, RemovingListenersInAnyOrderKeepsTheOthersInPriorityOrder) {
    std::vector<EventListenerTouchOneByOne*> listeners;
    // Priorities run from -3 for "p0" to 2 for "p5", so the names sort the same way as the
    // priorities.
    for (int i = 0; i < 6; ++i) listeners.push_back(fixed("p" + std::to_string(i), i - 3, false));
    auto began = [this] {
        std::vector<std::string> names;
        for (const std::string& line : tapAndTake(Vec2(10, 10))) {
            if (line.ends_with(" began")) names.push_back(line.substr(0, line.size() - 6));
        }
        return names;
    };
    using Order = std::vector<std::string>;
    // From the middle, then the one that took its place, then the first and the last.
    RefPtr<EventListener> again(listeners[1]);
    dispatcher->removeEventListener(listeners[1]);
    EXPECT_EQ(began(), (Order{"p0", "p2", "p3", "p4", "p5"}));
    dispatcher->removeEventListener(listeners[5]);
    dispatcher->removeEventListener(listeners[0]);
    EXPECT_EQ(began(), (Order{"p2", "p3", "p4"}));
    // A removed listener registered again comes back in its priority's place.
    dispatcher->addEventListenerWithFixedPriority(listeners[1], -9);
    // The new priority -9 is lower than the -1 of "p2", so "p1" now leads instead of returning to
    // its old -2.
    EXPECT_EQ(began(), (Order{"p1", "p2", "p3", "p4"}));
    // Takes one from the middle, then the first, then the last, and finally the only one left, so
    // each kind of removal is covered.
    for (int i : {3, 1, 4, 2}) dispatcher->removeEventListener(listeners[i]);
    EXPECT_TRUE(began().empty());
}

TEST_F(EventDispatcherTest, ANodesListenersPauseAndGoTogetherOrOneByOne) {
    // Not swallowing matters here: the later listeners on the same node would otherwise never see
    // the touch.
    Node* node = widget(scene, "first", Rect(0, 0, 750, 1334), false);
    auto* second = EventListenerTouchOneByOne::create();
    // This listener and the third have no ended callback, so "first ended" is the only closing
    // line in the expectations.
    second->onTouchBegan = [this](Touch*, Event*) {
        journal.push_back("second began");
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(second, node);
    auto* third = EventListenerTouchOneByOne::create();
    third->onTouchBegan = [this](Touch*, Event*) {
        journal.push_back("third began");
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(third, node);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(tapAndTake(Vec2(10, 10)), (Lines{"first began", "second began", "third began", "first ended"}));

    RefPtr<EventListener> keep(second);
    dispatcher->removeEventListener(second);  // from the middle of the node's own
    EXPECT_TRUE(dispatcher->hasListenersFor(node));
    EXPECT_EQ(tapAndTake(Vec2(10, 10)), (Lines{"first began", "third began", "first ended"}));
    // Pausing silences the listeners without unregistering them, so resuming brings them back in
    // their former order.
    dispatcher->pauseEventListenersForTarget(node);
    EXPECT_TRUE(tapAndTake(Vec2(10, 10)).empty());
    dispatcher->resumeEventListenersForTarget(node);
    EXPECT_EQ(tapAndTake(Vec2(10, 10)), (Lines{"first began", "third began", "first ended"}));
    // Bound again, the removed one comes last.
    dispatcher->addEventListenerWithSceneGraphPriority(second, node);
    EXPECT_EQ(tapAndTake(Vec2(10, 10)), (Lines{"first began", "third began", "second began", "first ended"}));

    size_t before = dispatcher->getListenerCount();
    dispatcher->removeEventListenersForTarget(node);
    EXPECT_FALSE(dispatcher->hasListenersFor(node));
    // The three are the widget's own listener, the third, and the second, which was bound again
    // above.
    EXPECT_EQ(dispatcher->getListenerCount(), before - 3);
    EXPECT_TRUE(tapAndTake(Vec2(10, 10)).empty());
}
