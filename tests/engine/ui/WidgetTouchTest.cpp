/*
 * Checks which widget receives a touch and which events it raises. Each test places buttons at
 * known rectangles, taps or drags through the driver and compares the recorded event names. A
 * touch goes to the topmost widget that can be hit, which then keeps receiving its moves even
 * outside its bounds; where the finger is lifted decides between ended and cancelled. Panels and
 * upper buttons hold touches back from what lies below unless their touch or swallowing is turned
 * off.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Layout;
using engine::ui::Widget;
using tarvessa_test::placed;
using tarvessa_test::recordTouches;
using Events = std::vector<std::string>;

class WidgetTouchTest : public ::testing::Test {
protected:
    tarvessa_test::UiTestScene ui;
};

// A popup on top of a screen: its full-screen touch-enabled panel keeps every touch from the screen's
// button below, while the popup's own button on the panel still works.
TEST_F(WidgetTouchTest, TouchEnabledPanelOfPopupBlocksTheScreenBelowButNotItsOwnButton) {
    auto* screen = engine::Layer::create();
    ui.root()->addChild(screen, 0);
    Events below;
    placed(Button::create(), screen, {300, 600}, {150, 100})->addTouchEventListener(recordTouches(below));

    auto* popup = engine::Layer::create();
    ui.root()->addChild(popup, 1);
    // The panel fills the whole 750 x 1334 view, and its layer's order of 1 puts it above the
    // screen's layer at 0.
    Layout* panel = placed(Layout::create(), popup, {0, 0}, {750, 1334});
    panel->setTouchEnabled(true);
    Events own;
    placed(Button::create(), panel, {300, 200}, {150, 100})->addTouchEventListener(recordTouches(own));

    ui.driver.tap({350, 650});  // on the screen's button, under the panel
    ui.driver.tap({20, 20});    // on the bare panel
    ui.driver.tap({350, 250});  // on the popup's button
    EXPECT_EQ(below, Events{});
    // A single pair after three taps shows that only the third one reached the popup's button.
    EXPECT_EQ(own, (Events{"began", "ended"}));

    // Without touch on the panel the same tap reaches the screen.
    panel->setTouchEnabled(false);
    ui.driver.tap({350, 650});
    EXPECT_EQ(below, (Events{"began", "ended"}));
}

TEST_F(WidgetTouchTest, ReleaseOutsideTheBoundsIsCancelledAndBackInsideIsATap) {
    Events events;
    Button* button = placed(Button::create(), ui.root(), {100, 100}, {200, 100});
    button->addTouchEventListener(recordTouches(events));

    ui.driver.press({150, 150});
    EXPECT_TRUE(button->isHighlighted());
    // The button spans x 100 to 300, so 400 is outside. It still gets the move, but loses its
    // highlight.
    ui.driver.move({400, 150});
    EXPECT_FALSE(button->isHighlighted());
    ui.driver.release({400, 150});
    EXPECT_EQ(events, (Events{"began", "moved", "cancelled"}));

    events.clear();
    ui.driver.press({150, 150});
    ui.driver.move({400, 150});
    ui.driver.move({160, 160});
    ui.driver.release({160, 160});
    // Leaving the bounds on the way does not count; the release at (160, 160) is inside, so the
    // touch ends as a tap.
    EXPECT_EQ(events, (Events{"began", "moved", "moved", "ended"}));
}

TEST_F(WidgetTouchTest, HitNeedsVisibleAncestorsEnabledTouchAndAPointInsideTheBounds) {
    struct Case {
        const char* what;
        // Runs after both widgets are placed and the listener is attached, so a case can change
        // either of them just before the tap.
        std::function<void(Layout* parent, Button* button)> setUp;
        Vec2 at;
        bool hits;
    };
    const std::vector<Case> cases = {
        {"inside", [](Layout*, Button*) {}, {150, 150}, true},
        {"on the corner", [](Layout*, Button*) {}, {100, 100}, true},
        {"just outside", [](Layout*, Button*) {}, {99, 150}, false},
        {"hidden itself", [](Layout*, Button* b) { b->setVisible(false); }, {150, 150}, false},
        {"hidden parent", [](Layout* p, Button*) { p->setVisible(false); }, {150, 150}, false},
        {"disabled", [](Layout*, Button* b) { b->setEnabled(false); }, {150, 150}, false},
        {"touch off", [](Layout*, Button* b) { b->setTouchEnabled(false); }, {150, 150}, false},
        {"outside a clipping parent",
         [](Layout* p, Button*) {
             p->setClippingEnabled(true);
             // The button starts at x 100 and the parent now ends at 120, so the point at x 150 is
             // on the button but in the part that is clipped away.
             p->setContentSize({120, 400});
         },
         {150, 150},
         false},
        {"inside a clipping parent",
         [](Layout* p, Button*) {
             p->setClippingEnabled(true);
             // The parent's edge at 160 leaves the point at x 150 visible, although the button
             // itself is still cut off further right.
             p->setContentSize({160, 400});
         },
         {150, 150},
         true},
    };
    for (const Case& c : cases) {
        Layout* parent = placed(Layout::create(), ui.root(), {0, 0}, {750, 1334});
        Button* button = placed(Button::create(), parent, {100, 100}, {200, 100});
        Events events;
        button->addTouchEventListener(recordTouches(events));
        c.setUp(parent, button);
        ui.driver.tap(c.at);
        // Any recorded event counts as a hit, so only the name of the case tells which condition
        // failed.
        EXPECT_EQ(!events.empty(), c.hits) << c.what;
        // The next case uses the same rectangles; a parent left in place could take its tap.
        parent->removeFromParent();
    }
}

TEST_F(WidgetTouchTest, ASecondFingerOnAPressedWidgetRaisesASecondBegan) {
    Events events;
    placed(Button::create(), ui.root(), {100, 100}, {200, 100})->addTouchEventListener(recordTouches(events));
    // The last argument is the finger. Each one is followed separately: finger 1 lifts inside the
    // button and gives ended, finger 0 lifts at (500, 500) and gives cancelled.
    ui.driver.press({120, 120}, 0);
    ui.driver.press({250, 150}, 1);
    ui.driver.release({250, 150}, 1);
    ui.driver.release({500, 500}, 0);
    EXPECT_EQ(events, (Events{"began", "began", "ended", "cancelled"}));
}

TEST_F(WidgetTouchTest, ALaterTouchCallbackReplacesTheEarlierAndSeesTheSenderTag) {
    Button* button = placed(Button::create(), ui.root(), {100, 100}, {200, 100});
    button->setTag(4);
    Events first;
    button->addTouchEventListener(recordTouches(first));
    std::vector<int> tags;
    button->addTouchEventListener([&tags](engine::Ref* sender, Widget::TouchEventType type) {
        // A tap also raises began, so without this check the tag would be recorded twice.
        if (type == Widget::TouchEventType::ENDED)
            tags.push_back(dynamic_cast<engine::Node*>(sender)->getTag());
    });
    ui.driver.tap({150, 150});
    EXPECT_EQ(first, Events{});
    EXPECT_EQ(tags, std::vector<int>{4});
}

TEST_F(WidgetTouchTest, ACallbackMayRemoveItsOwnWidgetAndParent) {
    Layout* parent = placed(Layout::create(), ui.root(), {0, 0}, {750, 1334});
    parent->setName("panel");
    Button* button = placed(Button::create(), parent, {100, 100}, {200, 100});
    int ended = 0;
    button->addTouchEventListener([&ended, parent](engine::Ref*, Widget::TouchEventType type) {
        if (type != Widget::TouchEventType::ENDED) return;
        ++ended;
        // Takes the button out of the tree together with its parent while the button's own
        // callback is running. Parent is captured by value, as a pointer.
        parent->removeFromParent();
    });
    ui.driver.tap({150, 150});
    ui.driver.step(2);
    // The same spot is now empty, so the count stays at 1.
    ui.driver.tap({150, 150});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ui.root()->getChildByName("panel"), nullptr);
}

TEST_F(WidgetTouchTest, TheHigherOfTwoOverlappingButtonsTakesTheTouch) {
    Events lower, upper;
    placed(Button::create(), ui.root(), {100, 100}, {200, 100})->addTouchEventListener(recordTouches(lower));
    placed(Button::create(), ui.root(), {150, 100}, {200, 100})->addTouchEventListener(recordTouches(upper));
    // The buttons span x 100 to 300 and 150 to 350, so 175 lies on both. They are added to the
    // same parent without an order of their own, and the later one counts as the higher.
    ui.driver.tap({175, 150});
    EXPECT_EQ(lower, Events{});
    EXPECT_EQ(upper, (Events{"began", "ended"}));

    // A button that lets touches through shares them with the one below.
    lower.clear();
    upper.clear();
    // The last child is the button added last, which is the upper one.
    dynamic_cast<Button*>(ui.root()->getChildren().back())->setSwallowTouches(false);
    ui.driver.tap({175, 150});
    EXPECT_EQ(lower, (Events{"began", "ended"}));
    EXPECT_EQ(upper, (Events{"began", "ended"}));
}

}  // namespace
