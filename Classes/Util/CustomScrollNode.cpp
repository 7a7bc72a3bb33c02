/*
 * Wraps a menu in a scroll view and that view in a layout, which becomes the node's child.
 * initialize() must run first, because build() sizes the view from viewSize_ and places the layout
 * at position_. The setScroll functions lead to build(), which calls placeMenu() for the geometry
 * and bind() for the touches; updateScrollHeight() repeats only the geometry. View events then
 * pass through one callback that cancels the taps of the menus in menus_ and calls the owner's
 * callback for that event.
 */
#include "Util/CustomScrollNode.h"

#include "Util/CustomMenu.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"

using engine::ui::ScrollView;

CustomScrollNode* CustomScrollNode::create() {
    return engine::createAutoreleased<CustomScrollNode>();
}

void CustomScrollNode::initialize(const engine::Vec2& position, const engine::Size& viewSize) {
    position_ = position;
    viewSize_ = viewSize;
    // The callbacks are emptied here, so setScrollCallback() has an effect only when called after
    // initialize().
    toTop_ = toBottom_ = toLeft_ = toRight_ = scrolling_ = nullptr;
}

void CustomScrollNode::setScrollHeight(CustomMenu* menu, int contentHeight) {
    build(menu, contentHeight, Axis::VERTICAL);
}

void CustomScrollNode::setScrollHeight(CustomMenu* menu, int rows, int rowHeight, int gap) {
    // The gap is counted after each row, the last one included: 5 rows of 100 with a gap of 10
    // make 550.
    setScrollHeight(menu, rows * (rowHeight + gap));
}

void CustomScrollNode::setScrollWidth(CustomMenu* menu, int contentWidth) {
    build(menu, contentWidth, Axis::HORIZONTAL);
}

void CustomScrollNode::setScrollWidth(CustomMenu* menu, int columns, int columnWidth, int gap) {
    setScrollWidth(menu, columns * (columnWidth + gap));
}

void CustomScrollNode::placeMenu(CustomMenu* menu, int content, Axis axis) {
    const float view = axis == Axis::VERTICAL ? viewSize_.height : viewSize_.width;
    // A short block of rows, centred on the menu, starts at the view's top (ends at its right edge).
    const float along = view <= content
                            ? static_cast<float>(content / 2)
                            : static_cast<float>(static_cast<int>(content / 2 + (view - content)));
    if (axis == Axis::VERTICAL) {
        menu->setPosition(viewSize_.width * 0.5f, along);
    } else {
        menu->setPosition(along, viewSize_.height * 0.5f);
    }
    const float inner = static_cast<float>(content);
    scrollView_->setInnerContainerSize(axis == Axis::VERTICAL ? engine::Size(viewSize_.width, inner)
                                                              : engine::Size(inner, viewSize_.height));
    // This decides the scroll bar anew at each placement, so a choice made with setIsScrollBar()
    // lasts only until the next updateScrollHeight().
    scrollView_->setScrollBarEnabled(view <= content);
}

void CustomScrollNode::build(CustomMenu* menu, int content, Axis axis) {
    if (!menu) return;
    engine::ui::Layout* layout = engine::ui::Layout::create();
    scrollView_ = ScrollView::create();
    scrollView_->addChild(menu);
    scrollView_->setContentSize(viewSize_);
    scrollView_->setDirection(axis == Axis::VERTICAL ? ScrollView::Direction::VERTICAL
                                                     : ScrollView::Direction::HORIZONTAL);
    placeMenu(menu, content, axis);
    // The jump comes after placeMenu(), since the top depends on the inner container's size.
    scrollView_->jumpToTop();
    scrollView_->setCascadeOpacityEnabled(true);
    // Menus bound to an earlier view are let go, so the new view's scrolling cancels only taps of
    // menus bound from here on.
    menus_.clear();
    bind(menu);
    layout->addChild(scrollView_, 1);
    layout->setPositionY(position_.y);
    addChild(layout);
}

void CustomScrollNode::updateScrollHeight(CustomMenu* menu, int contentHeight) {
    if (!scrollView_ || !menu) return;
    placeMenu(menu, contentHeight, Axis::VERTICAL);
}

void CustomScrollNode::updateScrollHeight(CustomMenu* menu, int rows, int rowHeight, int gap) {
    updateScrollHeight(menu, rows * (rowHeight + gap));
}

void CustomScrollNode::bind(CustomMenu* menu) {
    menu->setScrollView(scrollView_);
    menus_.emplace_back(menu);
    // The view keeps a single event callback, which setScrollView has just taken over for this menu
    // alone; the node's callback serves every bound menu instead.
    installEventCallback();
}

void CustomScrollNode::setSubMenu(const std::vector<CustomMenu*>& menus) {
    if (!scrollView_) return;
    for (CustomMenu* menu : menus) {
        if (menu) bind(menu);
    }
}

void CustomScrollNode::setScrollCallback(const Callback& toTop, const Callback& toBottom,
                                         const Callback& toLeft, const Callback& toRight,
                                         const Callback& scrolling) {
    toTop_ = toTop;
    toBottom_ = toBottom;
    toLeft_ = toLeft;
    toRight_ = toRight;
    scrolling_ = scrolling;
    // Before a list exists the callbacks are only stored; build() installs the event callback
    // later through bind(). The callback reads the members when an event arrives, so it finds the
    // current ones.
    if (scrollView_) installEventCallback();
}

void CustomScrollNode::installEventCallback() {
    scrollView_->addEventListener([this](engine::Ref*, ScrollView::EventType type) {
        // The owner's callback may remove this node from its parent; the reference keeps the node
        // alive until the callback has returned.
        engine::RefPtr<CustomScrollNode> keepAlive(this);
        // A copy is called rather than the member, because the callback may itself replace the
        // members through setScrollCallback() or initialize().
        Callback callback;
        switch (type) {
            case ScrollView::EventType::SCROLL_TO_TOP:
                callback = toTop_;
                break;
            case ScrollView::EventType::SCROLL_TO_BOTTOM:
                callback = toBottom_;
                break;
            case ScrollView::EventType::SCROLL_TO_LEFT:
                callback = toLeft_;
                break;
            case ScrollView::EventType::SCROLL_TO_RIGHT:
                callback = toRight_;
                break;
            case ScrollView::EventType::SCROLLING:
                // The loop runs over a copy of the list, whose references keep the menus alive, so
                // a change to menus_ during a cancel cannot upset it.
                for (auto menus = menus_; auto& menu : menus) menu->cancelTap();
                callback = scrolling_;
                break;
            // A moved container is reported to the same callback as a scroll, but it leaves the
            // taps alone.
            case ScrollView::EventType::CONTAINER_MOVED:
                callback = scrolling_;
                break;
            default:
                break;
        }
        if (callback) callback(this);
    });
}

void CustomScrollNode::scrollToPercentHorizontal(float percent, float seconds, bool withEasing) {
    if (scrollView_) scrollView_->scrollToPercentHorizontal(percent, seconds, withEasing);
}

void CustomScrollNode::IsTouch(bool enabled) {
    if (scrollView_) scrollView_->setTouchEnabled(enabled);
}

void CustomScrollNode::setIsScrollBar(bool shown) {
    if (scrollView_) scrollView_->setScrollBarEnabled(shown);
}
