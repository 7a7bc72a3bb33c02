/*
 * Drives CustomScrollNode with simulated touches in a running scene. The fixture builds a
 * CustomMenu whose rows record their index when activated, hands it to a scroll node and steps a
 * frame. The tests then tap, press or drag at screen positions worked out from the rows
 * themselves. What they check is the layout, the scroll position and which rows were activated,
 * above all that a drag scrolls the list without also counting as a tap.
 */
#include "Util/CustomScrollNode.h"

#include "Util/CustomMenu.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "util/support/FrameTestSupport.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr float kViewY = 200.0f;  // where the list's view starts on the screen
const Size kView{750.0f, 936.0f};

// A screen with one list of rows 750 x 120, as the item and friend lists build theirs.
class CustomScrollNodeTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        driver();  // first: it empties the autorelease pool
        scene_ = engine::Scene::create();
        layer_ = engine::Layer::create();
        scene_->addChild(layer_);
        driver_->runScene(scene_);
        driver_->step();
    }

    CustomMenu* rows(int count, Size rowSize = {750.0f, 120.0f}) {
        std::vector<engine::MenuItem*> items;
        for (int i = 0; i < count; ++i) {
            engine::MenuItem* item =
                engine::MenuItem::create([this, i](engine::Ref*) { activated.push_back(i); });
            item->setContentSize(rowSize);
            items.push_back(item);
        }
        CustomMenu* menu = CustomMenu::createWithArray(items);
        menu->alignItemsVerticallyWithPadding(0.0f);
        return menu;
    }

    // The row height handed to setScrollHeight() is fixed at 120, so the menu passed in must have
    // rows of that height, which is the default of rows().
    CustomScrollNode* list(CustomMenu* menu, int count, Size view = kView) {
        CustomScrollNode* node = CustomScrollNode::create();
        // The 100 is there to be ignored: the layout test expects the view at x = 0.
        node->initialize(Vec2(100.0f, kViewY), view);
        node->setScrollHeight(menu, count, 120, 0);
        layer_->addChild(node);
        driver_->step();
        return node;
    }

    // The centre of row i on the screen.
    static Vec2 rowCentre(const CustomMenu* menu, int i) {
        const engine::Node* item = menu->getChildren().at(static_cast<size_t>(i));
        return item->convertToWorldSpace(
            Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
    }

    engine::Scene* scene_ = nullptr;
    engine::Layer* layer_ = nullptr;
    std::vector<int> activated;
};

TEST_F(CustomScrollNodeTest, ShortAndLongListsAreSizedAndPlacedFromTheTop) {
    struct Case {
        int rows;
        Vec2 menuAt;
        bool scrollBar;
        float innerHeight;
    };
    // The menu's position is its centre. A list at least as high as the view sits at half its
    // height: 10 rows are 1200 high, so 600. A shorter one is also raised by the free space to
    // touch the top: 5 rows are 600 high, so 300 + 336 = 636. The inner height is the larger of
    // list and view, and the scroll bar appears once the list is higher than 936, so with 8 rows
    // (960) but not with 7 (840).
    const Case cases[] = {
        {5, {375.0f, 636.0f}, false, 936.0f},
        {10, {375.0f, 600.0f}, true, 1200.0f},
        {7, {375.0f, 516.0f}, false, 936.0f},  // 840 high: 420 + (936 - 840)
        {8, {375.0f, 480.0f}, true, 960.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows");
        activated.clear();
        CustomMenu* menu = rows(c.rows);
        CustomScrollNode* node = list(menu, c.rows);
        engine::ui::ScrollView* view = node->getScrollView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(menu->getPosition(), c.menuAt);
        EXPECT_EQ(view->isScrollBarEnabled(), c.scrollBar);
        EXPECT_EQ(view->getContentSize(), kView);
        EXPECT_EQ(view->getInnerContainerSize(), Size(750.0f, c.innerHeight));
        EXPECT_EQ(view->getDirection(), engine::ui::ScrollView::Direction::VERTICAL);
        // Only the vertical coordinate of the node's position is used.
        EXPECT_EQ(view->convertToWorldSpace(Vec2::ZERO), Vec2(0.0f, kViewY));
        // The first row sits just below the view's top edge.
        EXPECT_EQ(rowCentre(menu, 0).y, kViewY + kView.height - 60.0f);
        // Takes the list away, so the next case has the layer to itself.
        layer_->removeChild(node);
    }
}

TEST_F(CustomScrollNodeTest, AListShorterThanTheViewDoesNotScroll) {
    CustomMenu* menu = rows(5);
    CustomScrollNode* node = list(menu, 5);
    Vec2 before = node->getScrollView()->getInnerContainerPosition();
    // Starts in the empty part of the view: five rows end at 536 on the screen. The inner
    // container is exactly as high as the view, so there is nowhere to scroll.
    driver_->drag(Vec2(375.0f, 500.0f), Vec2(375.0f, 900.0f), 8);
    EXPECT_EQ(node->getScrollView()->getInnerContainerPosition(), before);
}

TEST_F(CustomScrollNodeTest, ATapActivatesItsRowAndADragScrollsWithoutActivating) {
    CustomMenu* menu = rows(10);
    CustomScrollNode* node = list(menu, 10);
    driver_->tap(rowCentre(menu, 2));
    EXPECT_EQ(activated, std::vector<int>{2});

    activated.clear();
    Vec2 start = rowCentre(menu, 1);
    // With its top showing, the list starts at 936 - 1200 = -264. Dragging upwards raises that
    // value towards 0.
    float before = node->getScrollView()->getInnerContainerPosition().y;
    driver_->drag(start, start + Vec2(0.0f, 200.0f), 8);
    EXPECT_GT(node->getScrollView()->getInnerContainerPosition().y, before);
    EXPECT_TRUE(activated.empty());
    // The menu must have let go of the dragged touch, ready for the next one.
    EXPECT_EQ(menu->getState(), engine::Menu::State::WAITING);
    // The next tap works again.
    driver_->tap(rowCentre(menu, 4));
    EXPECT_EQ(activated, std::vector<int>{4});
}

// Activation by force alone, before the finger is lifted. The moves are only two and three units
// long, so they do not count as a drag.
TEST_F(CustomScrollNodeTest, AFirmPressWhileMovingActivatesTheRowAtOnce) {
    CustomMenu* menu = rows(10);
    list(menu, 10);
    auto* item = static_cast<engine::MenuItem*>(menu->getChildren()[0]);
    Vec2 at = rowCentre(menu, 0);

    driver_->press(at, 0, 1.0f);
    driver_->move(at + Vec2(2.0f, 0.0f), 0, 2.5f);
    // A force of 2.5 is passed on to the item but is not enough to activate it, while 3.5 is.
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(item->getForce(), 2.5f);
    driver_->move(at + Vec2(3.0f, 0.0f), 0, 3.5f);
    EXPECT_EQ(activated, std::vector<int>{0});
    EXPECT_EQ(item->getForce(), 3.5f);
    // The release that follows activates nothing more.
    driver_->release(at + Vec2(3.0f, 0.0f));
    EXPECT_EQ(activated, std::vector<int>{0});
}

TEST_F(CustomScrollNodeTest, ATouchOutsideTheViewReachesNoRow) {
    CustomMenu* menu = rows(10);
    list(menu, 10);
    // Row 8 lies below the view's bottom edge, where the list is clipped.
    Vec2 hidden = rowCentre(menu, 8);
    // Confirms the geometry first: row 8 is centred at 1136 - 960 - 60 = 116, below the view's
    // edge at 200. Were it visible, the test would prove nothing.
    ASSERT_LT(hidden.y, kViewY);
    driver_->tap(hidden);
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(menu->getState(), engine::Menu::State::WAITING);
}

TEST_F(CustomScrollNodeTest, ScrollCallbacksSeeTheEdgesAndTheListStillDropsDraggedTaps) {
    CustomMenu* menu = rows(10);
    CustomScrollNode* node = list(menu, 10);
    std::vector<std::string> events;
    // Makes a callback that records its name, dropping repeats in a row. A drag reports scrolling
    // many times, and this keeps the expected lists short and independent of the number of steps.
    auto note = [&events](const char* what) {
        return [&events, what](CustomScrollNode*) {
            if (events.empty() || events.back() != what) events.push_back(what);
        };
    };
    node->setScrollCallback(note("top"), note("bottom"), note("left"), note("right"), note("scrolling"));

    Vec2 start = rowCentre(menu, 1);
    // The list can scroll by 1200 - 936 = 264, so a drag of 600 is sure to reach the edge. The
    // expected order shows scrolling reported both before and after the edge is met.
    driver_->drag(start, start + Vec2(0.0f, 600.0f), 10);
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"scrolling", "bottom", "scrolling"}));
    events.clear();
    // Row 6 is looked up now because the list has moved. The drag the other way then meets the top
    // edge.
    driver_->drag(rowCentre(menu, 6), rowCentre(menu, 6) - Vec2(0.0f, 600.0f), 10);
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"scrolling", "top", "scrolling"}));
}

TEST_F(CustomScrollNodeTest, SubMenusShareTheViewAndItsTapRules) {
    // A grid: the main menu's rows each carry a menu of two cells.
    std::vector<engine::MenuItem*> lines;
    std::vector<CustomMenu*> cells;
    for (int row = 0; row < 10; ++row) {
        // The lines have no callback of their own, so whatever lands in activated comes from a
        // cell.
        engine::MenuItem* line = engine::MenuItem::create();
        line->setContentSize(Size(750.0f, 120.0f));
        std::vector<engine::MenuItem*> pair;
        for (int column = 0; column < 2; ++column) {
            int id = row * 2 + column;
            engine::MenuItem* cell =
                engine::MenuItem::create([this, id](engine::Ref*) { activated.push_back(id); });
            cell->setContentSize(Size(300.0f, 100.0f));
            pair.push_back(cell);
        }
        CustomMenu* cellMenu = CustomMenu::createWithArray(pair);
        cellMenu->alignItemsHorizontallyWithPadding(50.0f);
        // The middle of a 750 x 120 line. Two cells of 300 and a gap of 50 take 650, so they fit.
        cellMenu->setPosition(375.0f, 60.0f);
        line->addChild(cellMenu);
        cells.push_back(cellMenu);
        lines.push_back(line);
    }
    CustomMenu* menu = CustomMenu::createWithArray(lines);
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* node = list(menu, 10);
    // Binds every cell menu to the same scroll view as the main menu, which is what lets a drag
    // that begins on a cell move the list.
    node->setSubMenu(cells);
    for (CustomMenu* cell : cells) {
        EXPECT_EQ(cell->getScrollView(), node->getScrollView());
        // A cell menu that swallowed its touches would keep them from the scroll view.
        EXPECT_FALSE(cell->getTouchListener()->isSwallowTouches());
    }

    // Row 1, column 1, so its id is 1 * 2 + 1 = 3.
    Vec2 cell3 = rowCentre(cells[1], 1);
    driver_->tap(cell3);
    EXPECT_EQ(activated, std::vector<int>{3});
    activated.clear();
    driver_->drag(cell3, cell3 + Vec2(0.0f, 200.0f), 8);
    EXPECT_TRUE(activated.empty());
    // A cell dragged over is not taken either, in the first row's menu as in the last bound one.
    Vec2 cell0 = rowCentre(cells[0], 0);
    driver_->drag(cell0, cell0 - Vec2(0.0f, 150.0f), 8);
    EXPECT_TRUE(activated.empty());
}

TEST_F(CustomScrollNodeTest, RowsRunRightAlignedWhenShorterThanAHorizontalView) {
    struct Case {
        int columns;
        Vec2 menuAt;
        bool scrollBar;
    };
    // Three columns are 600 wide: half of that plus the 150 left over puts the centre at 450,
    // against the right edge. Five are 1000 wide, more than the view's 750, so the centre is at
    // 500 and the bar is on.
    const Case cases[] = {{3, {450.0f, 150.0f}, false}, {5, {500.0f, 150.0f}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns");
        CustomMenu* menu = rows(c.columns, Size(200.0f, 300.0f));
        CustomScrollNode* node = CustomScrollNode::create();
        node->initialize(Vec2(0.0f, kViewY), Size(750.0f, 300.0f));
        node->setScrollWidth(menu, c.columns, 200, 0);
        layer_->addChild(node);
        EXPECT_EQ(menu->getPosition(), c.menuAt);
        EXPECT_EQ(node->getScrollView()->isScrollBarEnabled(), c.scrollBar);
        EXPECT_EQ(node->getScrollView()->getDirection(), engine::ui::ScrollView::Direction::HORIZONTAL);
        layer_->removeChild(node);
    }
}

TEST_F(CustomScrollNodeTest, TouchCanBeSwitchedOffAndUpdatesWaitForAList) {
    CustomScrollNode* empty = CustomScrollNode::create();
    empty->initialize(Vec2::ZERO, kView);
    // Without an earlier setScrollHeight() there is no view to update, and the call must neither
    // create one nor crash.
    empty->updateScrollHeight(rows(3), 3, 120, 0);
    EXPECT_EQ(empty->getScrollView(), nullptr);

    CustomMenu* menu = rows(10);
    CustomScrollNode* node = list(menu, 10);
    node->IsTouch(false);
    float before = node->getScrollView()->getInnerContainerPosition().y;
    driver_->drag(rowCentre(menu, 1), rowCentre(menu, 1) + Vec2(0.0f, 200.0f), 8);
    EXPECT_EQ(node->getScrollView()->getInnerContainerPosition().y, before);

    node->updateScrollHeight(menu, 4, 120, 0);
    // Four rows are 480 high: half of that is 240, and the free space is 936 - 480 = 456.
    EXPECT_EQ(menu->getPosition(), Vec2(375.0f, 240.0f + 456.0f));
    EXPECT_FALSE(node->getScrollView()->isScrollBarEnabled());
}

}  // namespace
