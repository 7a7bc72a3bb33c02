/*
 * Checks how a scroll view shares touches with the menus and buttons inside it, and how its
 * container moves, stops and reports edges. Drags go through the driver; the view moves its inner
 * container, raises events to its listener and cancels the tap of a child once the drag scrolls.
 * Positions are those of the container relative to the view, so 0 shows the bottom or left end and
 * a negative value shows content further up or to the right. Screen positions of children in the
 * list tests follow from the view's origin at y 200 plus that offset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

namespace {

using engine::Menu;
using engine::MenuItem;
using engine::Size;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::ScrollView;
using tarvessa_test::placed;
using tarvessa_test::recordTouches;
using Events = std::vector<std::string>;

class ScrollViewTest : public ::testing::Test {
protected:
    // A vertical 750 x 936 view at (0, 200) over a 750 x 1200 container, showing its top.
    ScrollView* makeList() {
        ScrollView* view = placed(ScrollView::create(), ui.root(), {0, 200}, {750, 936});
        // The container is 264 taller than the view, so its y runs from 936 - 1200 = -264, with
        // the top showing, to 0, with the bottom showing. jumpToTop needs the size set first, as
        // it depends on this difference.
        view->setInnerContainerSize({750, 1200});
        view->jumpToTop();
        return view;
    }

    tarvessa_test::UiTestScene ui;
};

// The list form the game builds: a menu of rows inside the scroll view whose listener lets touches
// through to the view, and a view callback that cancels the menu's tap once the view scrolls.
TEST_F(ScrollViewTest, ADragThatScrollsCancelsTheMenuTapItStartedOn) {
    ScrollView* view = makeList();
    std::vector<int> activated;
    std::vector<MenuItem*> rows;
    for (int i = 0; i < 10; ++i) {
        MenuItem* row = MenuItem::create([&activated, i](engine::Ref*) { activated.push_back(i); });
        row->setContentSize({750, 120});
        rows.push_back(row);
    }
    Menu* menu = Menu::createWithArray(rows);
    menu->alignItemsVerticallyWithPadding(0);
    // Ten rows of 120 fill the 1200-high container exactly when the menu is centred at y 600. Row
    // 0 then spans container y 1080 to 1200, which is 200 - 264 + 1080 = 1016 to 1136 on screen.
    menu->setPosition(375, 600);
    // If the menu swallowed the touch, the view behind it would not see the drag and could not
    // scroll.
    menu->setSwallowsTouches(false);
    view->addChild(menu);
    view->addEventListener([menu](engine::Ref*, ScrollView::EventType type) {
        // Cancelling puts the menu back to WAITING, so the release that ends the drag activates no
        // row. The menu gets null for both the touch and the event here.
        if (type == ScrollView::EventType::SCROLLING) menu->onTouchCancelled(nullptr, nullptr);
    });
    // Row 0 spans y 1016 to 1136 on screen, row 1 896 to 1016.

    ui.driver.tap({375, 1076});
    EXPECT_EQ(activated, std::vector<int>{0});

    ui.driver.press({375, 950});
    // Five points are too few to start a scroll: no SCROLLING event cancels the menu, so row 1
    // still activates and the container stays at -264.
    ui.driver.move({375, 955});  // a finger's wobble is still a tap
    ui.driver.release({375, 955});
    EXPECT_EQ(activated, (std::vector<int>{0, 1}));

    ui.driver.drag({375, 1076}, {375, 1176}, 4);
    EXPECT_EQ(activated, (std::vector<int>{0, 1}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    // Dragging up by 100 moves the container by the full 100, from -264 to -164; the distance
    // needed to recognise the drag is not lost.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -164));
}

TEST_F(ScrollViewTest, ADragThatStartsOnAButtonInsideCancelsTheButtonsTap) {
    ScrollView* view = makeList();
    Events events;
    Button* button = placed(Button::create(), view, {100, 1000}, {200, 100});
    button->addTouchEventListener(recordTouches(events));
    // The button spans y 936 to 1036 on screen.

    ui.driver.tap({150, 980});
    EXPECT_EQ(events, (Events{"began", "ended"}));

    events.clear();
    // The drag ends at y 1030, still inside the button, so the cancel comes from the view starting
    // to scroll and not from a release out of bounds. The container follows by 50, from -264 to
    // -214.
    ui.driver.drag({150, 980}, {150, 1030}, 2);
    EXPECT_EQ(events, (Events{"began", "moved", "moved", "cancelled"}));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -214));
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, TheContainerStaysInItsRangeAndReportsTheEdgesItReaches) {
    ScrollView* view = makeList();
    std::vector<ScrollView::EventType> seen;
    view->addEventListener([&seen](engine::Ref*, ScrollView::EventType type) {
        // Movement events are dropped, which leaves just the edge reports to compare.
        if (type != ScrollView::EventType::SCROLLING && type != ScrollView::EventType::CONTAINER_MOVED) {
            seen.push_back(type);
        }
    });
    // Three moves of 200 take the container from -264 to -64, then to 0, where it is held for the
    // third. The edge is reported once, although the finger keeps pushing against it.
    ui.driver.drag({375, 500}, {375, 1100}, 3);  // far past the bottom edge
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    ui.driver.drag({375, 1100}, {375, 500}, 3);  // and back past the top
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -264));
    EXPECT_EQ(seen, (std::vector<ScrollView::EventType>{ScrollView::EventType::SCROLL_TO_BOTTOM,
                                                        ScrollView::EventType::SCROLL_TO_TOP}));
}

TEST_F(ScrollViewTest, TheInnerContainerIsNeverSmallerThanTheView) {
    ScrollView* view = placed(ScrollView::create(), ui.root(), {0, 0}, {750, 936});
    view->setInnerContainerSize({750, 600});
    // Each axis is raised separately: the width already fits, while the height 600 becomes the
    // view's 936.
    EXPECT_EQ(view->getInnerContainerSize(), Size(750, 936));
    view->setInnerContainerSize({1000, 1200});
    EXPECT_EQ(view->getInnerContainerSize(), Size(1000, 1200));
    // Enlarging the view applies the same rule afterwards and pulls the container up from 1000 x
    // 1200.
    view->setContentSize({1200, 1300});
    EXPECT_EQ(view->getInnerContainerSize(), Size(1200, 1300));
}

TEST_F(ScrollViewTest, WithoutADirectionTheViewDoesNotMoveAndDragsInsideAreTaps) {
    ScrollView* view = makeList();
    view->setDirection(ScrollView::Direction::NONE);
    Events events;
    Button* button = placed(Button::create(), view, {100, 1000}, {200, 100});
    button->addTouchEventListener(recordTouches(events));
    // The drag covers 80 points, more than the 50 that scrolled the view in the button test above,
    // but stays within the button's screen span of 936 to 1036. With no direction nothing takes
    // the touch over, so it ends as a tap.
    ui.driver.drag({150, 950}, {150, 1030}, 2);
    EXPECT_EQ(events, (Events{"began", "moved", "moved", "ended"}));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -264));
}

TEST_F(ScrollViewTest, ChildrenScrolledOutOfTheViewTakeNoTouches) {
    ScrollView* view = makeList();
    Events events;
    // Container y 0..100 sits at screen y -64..36, partly below the view's bottom edge (200).
    placed(Button::create(), view, {100, 0}, {200, 300})->addTouchEventListener(recordTouches(events));
    // The button reaches from screen y -64 to 236, so both taps lie on it. The one at 150 is below
    // the view's edge at 200 and is cut off; the one at 220 is inside the view.
    ui.driver.tap({150, 150});
    EXPECT_EQ(events, Events{});
    ui.driver.tap({150, 220});
    EXPECT_EQ(events, (Events{"began", "ended"}));
}

TEST_F(ScrollViewTest, ScrollingToAHorizontalPercentTakesItsTimeEasedOrNot) {
    struct Case {
        bool attenuated;
        // The scroll range is 1800 - 600 = 1200, so 50 percent is x -600. Half of the time gives
        // half of the way, -300, at constant speed, but 7/8 of the way, -525, when eased, because
        // the motion starts fast and slows down.
        float halfWayX;
    };
    for (const Case& c : {Case{false, -300.0f}, Case{true, -525.0f}}) {
        ScrollView* view = placed(ScrollView::create(), ui.root(), {0, 0}, {600, 200});
        view->setDirection(ScrollView::Direction::HORIZONTAL);
        view->setInnerContainerSize({1800, 200});
        int scrolling = 0;
        view->addEventListener([&scrolling](engine::Ref*, ScrollView::EventType type) {
            if (type == ScrollView::EventType::SCROLLING) ++scrolling;
        });
        view->scrollToPercentHorizontal(50, 0.5f, c.attenuated);
        ui.driver.step(15);
        EXPECT_NEAR(view->getInnerContainerPosition().x, c.halfWayX, 0.5f) << c.attenuated;
        EXPECT_TRUE(view->isAutoScrolling());
        // This makes 31 frames, one more than the 30 that the half second takes, so reaching the
        // end does not hang on rounding in the summed time.
        ui.driver.step(16);
        EXPECT_NEAR(view->getInnerContainerPosition().x, -600.0f, 1e-3f) << c.attenuated;
        EXPECT_FALSE(view->isAutoScrolling());
        EXPECT_GE(scrolling, 30);
        // The next case places its view at the same spot, so this one has to go first.
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ScrollingWithNoTimeJumpsAndReportsTheEdge) {
    ScrollView* view = placed(ScrollView::create(), ui.root(), {0, 0}, {600, 200});
    view->setDirection(ScrollView::Direction::HORIZONTAL);
    view->setInnerContainerSize({1800, 200});
    std::vector<ScrollView::EventType> seen;
    view->addEventListener([&seen](engine::Ref*, ScrollView::EventType type) { seen.push_back(type); });
    // With a time of 0 the container is at 600 - 1800 = -1200 when the call returns, without a
    // driver step. Both events are raised within the call, the move before the edge, and there is
    // no SCROLLING.
    view->scrollToPercentHorizontal(100, 0, true);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-1200, 0));
    EXPECT_EQ(seen, (std::vector<ScrollView::EventType>{ScrollView::EventType::CONTAINER_MOVED,
                                                        ScrollView::EventType::SCROLL_TO_RIGHT}));
}

TEST_F(ScrollViewTest, ABouncingViewSpringsBackToTheEdgeItWasPulledPast) {
    ScrollView* view = makeList();
    view->setBounceEnabled(true);
    std::vector<ScrollView::EventType> seen;
    view->addEventListener([&seen](engine::Ref*, ScrollView::EventType type) {
        if (type == ScrollView::EventType::BOUNCE_TOP) seen.push_back(type);
    });
    ui.driver.press({375, 700});
    ui.driver.move({375, 600});
    // The view starts at its top, -264, so pulling down by 100 goes past the range to -364. With
    // bouncing off, the container would be held at -264.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -364));
    ui.driver.release({375, 600});
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -264));
    EXPECT_EQ(seen, std::vector<ScrollView::EventType>{ScrollView::EventType::BOUNCE_TOP});
}

}  // namespace
