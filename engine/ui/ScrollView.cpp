/*
 * Scrolls by moving one inner container inside a clipping view. Touches arrive either through the
 * view's own handlers or through interceptTouchEvent() from widgets inside, and both feed
 * dragBegin, dragMove and dragEnd. Drags, jumps and timed scrolls all end in moveContainerTo(),
 * which raises the move and edge events. Listeners run in the middle of these methods and may
 * release the view, so methods that still have work to do after an event hold a RefPtr to it.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Touch.h"

namespace engine::ui {

namespace {
const char* const kAutoScrollKey = "ui.ScrollView.autoScroll";
}  // namespace

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create() {
    return createAutoreleased<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    inner_ = Layout::create();
    if (!inner_) return false;
    inner_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // Calls the base version by name, because the view's own addChild() forwards to inner_ and
    // would add the container to itself.
    Node::addChild(inner_, 1);
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setDirection(Direction direction) {
    direction_ = direction;
    if (direction == Direction::NONE) {
        // Forgetting the touch makes the rest of its moves and its release no-ops.
        dragging_ = false;
        dragTouch_ = nullptr;
    }
}

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // Uses the requested size, not the raised one, so a container can shrink back with its view.
    // With 300 requested, a view of 500 raises it to 500, and a view of 200 then gives 300. The
    // guard covers calls made before init() has created inner_.
    if (inner_) setInnerContainerSize(requestedInnerSize_);
}

void ScrollView::setInnerContainerSize(const Size& size) {
    requestedInnerSize_ = size;
    const Size& view = getContentSize();
    Size raised(std::max(size.width, view.width), std::max(size.height, view.height));
    // Y grows upwards, so a taller container must move down to keep its top in place. In a view
    // 100 high, a container of height 100 at y 0 has a gap of 0; raised to 300 it goes to 100 - 0
    // - 300 = -200. The position is set directly, so no event is raised.
    float topGap = view.height - (inner_->getPositionY() + inner_->getContentSize().height);
    inner_->setContentSize(raised);
    inner_->setPosition(clamp(Vec2(inner_->getPositionX(), view.height - topGap - raised.height)));
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    moveContainerTo(clamp(position));
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

float ScrollView::minX() const {
    // Never above 0, which std::clamp needs for its lower bound. A view 100 wide over a container
    // 300 wide gives -200.
    return std::min(0.0f, getContentSize().width - inner_->getContentSize().width);
}

float ScrollView::minY() const {
    return std::min(0.0f, getContentSize().height - inner_->getContentSize().height);
}

Vec2 ScrollView::clamp(const Vec2& position) const {
    return {std::clamp(position.x, minX(), 0.0f), std::clamp(position.y, minY(), 0.0f)};
}

ScrollView::Edges ScrollView::edgesAt(const Vec2& position) const {
    // Uses inequalities, so a container pulled past an edge still counts as being at it.
    return {position.y <= minY(), position.y >= 0.0f, position.x >= 0.0f, position.x <= minX()};
}

void ScrollView::jumpToTop() {
    setInnerContainerPosition({inner_->getPositionX(), minY()});
}
void ScrollView::jumpToBottom() {
    setInnerContainerPosition({inner_->getPositionX(), 0.0f});
}
void ScrollView::jumpToLeft() {
    setInnerContainerPosition({0.0f, inner_->getPositionY()});
}
void ScrollView::jumpToRight() {
    setInnerContainerPosition({minX(), inner_->getPositionY()});
}

void ScrollView::jumpToPercentVertical(float percent) {
    float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // Vertical percent runs against y, since minY() is the top. With minY() at -200, 25 percent
    // gives -200 * 0.75 = -150.
    setInnerContainerPosition({inner_->getPositionX(), minY() * (1.0f - p)});
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    setInnerContainerPosition({minX() * p, inner_->getPositionY()});
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
    float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    autoScrollTo({minX() * p, inner_->getPositionY()}, seconds, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    autoScrollTo({inner_->getPositionX(), minY() * (1.0f - p)}, seconds, attenuated);
}

void ScrollView::autoScrollTo(const Vec2& target, float seconds, bool attenuated) {
    stopAutoScroll();
    // Written as a negated test so that NaN takes this branch along with zero and negative times.
    // It also keeps autoScrollStep() from dividing by zero.
    if (!(seconds > 0.0f)) {
        moveContainerTo(clamp(target));
        return;
    }
    autoScrolling_ = true;
    autoStart_ = inner_->getPosition();
    autoTarget_ = clamp(target);
    autoDuration_ = seconds;
    autoElapsed_ = 0.0f;
    autoAttenuated_ = attenuated;
    schedule([this](float dt) { autoScrollStep(dt); }, kAutoScrollKey);
}

void ScrollView::autoScrollStep(float dt) {
    RefPtr<ScrollView> keepAlive(this);
    autoElapsed_ += dt;
    // Capped at 1 so that a long last frame cannot overshoot. Halfway through, an attenuated
    // scroll has covered 1 - 0.125 = 0.875 of the way.
    float t = std::min(1.0f, autoElapsed_ / autoDuration_);
    // Eased out: fast at first, slowing to a stop at the target.
    float eased = autoAttenuated_ ? 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t) : t;
    // Stops before the events of the last step, so a listener that starts a new scroll from them
    // does not have it cancelled here.
    if (t >= 1.0f) stopAutoScroll();
    moveContainerTo(autoStart_ + (autoTarget_ - autoStart_) * eased);
    raise(EventType::SCROLLING);
}

void ScrollView::stopAutoScroll() {
    if (!autoScrolling_) return;
    autoScrolling_ = false;
    unschedule(kAutoScrollKey);
}

void ScrollView::moveContainerTo(const Vec2& position) {
    Vec2 before = inner_->getPosition();
    if (position == before) return;
    RefPtr<ScrollView> keepAlive(this);
    Edges was = edgesAt(before);
    inner_->setPosition(position);
    // Both edge sets are taken before any event, so a listener that moves the container cannot
    // change which edges this move reports.
    Edges now = edgesAt(position);
    raise(EventType::CONTAINER_MOVED);
    // An edge counts as reached only by a move along its axis.
    if (position.y != before.y) {
        if (now.top && !was.top) raise(EventType::SCROLL_TO_TOP);
        if (now.bottom && !was.bottom) raise(EventType::SCROLL_TO_BOTTOM);
    }
    if (position.x != before.x) {
        if (now.left && !was.left) raise(EventType::SCROLL_TO_LEFT);
        if (now.right && !was.right) raise(EventType::SCROLL_TO_RIGHT);
    }
}

void ScrollView::raise(EventType type) {
    if (!eventCallback_) return;
    // Runs a copy, since the listener may call addEventListener() and replace the function while
    // it is executing.
    EventCallback callback = eventCallback_;
    callback(this, type);
}

void ScrollView::dragBegin(Touch* touch) {
    // The first touch owns the drag until it ends. Others are ignored, and so is a second report
    // of the same press.
    if (dragTouch_ || direction_ == Direction::NONE) return;
    stopAutoScroll();
    dragTouch_ = touch;
    dragStart_ = touch->getLocation();
    dragLast_ = dragStart_;
    dragging_ = false;
}

void ScrollView::dragMove(Touch* touch, Widget* sender) {
    if (dragTouch_.get() != touch) return;
    Vec2 location = touch->getLocation();
    if (!dragging_) {
        // dragLast_ stays at the start until the threshold is passed, so the first applied move
        // includes the whole travel: a finger at 4 and then 12 points shifts the container by 12.
        if (location.distance(dragStart_) <= kDragThreshold) return;
        dragging_ = true;
    }
    if (sender) sender->cancelTap(touch);
    // Both the view and a non-swallowing child may report the same move; it is applied once.
    Vec2 delta = location - dragLast_;
    dragLast_ = location;
    if (!scrollsHorizontally()) delta.x = 0.0f;
    if (!scrollsVertically()) delta.y = 0.0f;
    RefPtr<ScrollView> keepAlive(this);
    Vec2 target = inner_->getPosition() + delta;
    moveContainerTo(bounceEnabled_ ? target : clamp(target));
    raise(EventType::SCROLLING);
}

void ScrollView::dragEnd(Touch* touch) {
    if (dragTouch_.get() != touch) return;
    dragTouch_ = nullptr;
    bool wasDragging = dragging_;
    dragging_ = false;
    if (!wasDragging || !bounceEnabled_) return;
    // A container dragged past its range springs back to the edge it passed.
    RefPtr<ScrollView> keepAlive(this);
    Vec2 position = inner_->getPosition();
    Vec2 inside = clamp(position);
    if (position == inside) return;
    // The events come before the move, so listeners still see the overshot position. With minY()
    // at -200, a release at -230 raises BOUNCE_TOP and then returns to -200 in one step.
    if (position.y < inside.y) raise(EventType::BOUNCE_TOP);
    if (position.y > inside.y) raise(EventType::BOUNCE_BOTTOM);
    if (position.x > inside.x) raise(EventType::BOUNCE_LEFT);
    if (position.x < inside.x) raise(EventType::BOUNCE_RIGHT);
    moveContainerTo(inside);
}

void ScrollView::handlePress(Touch* touch) {
    dragBegin(touch);
}
void ScrollView::handleMove(Touch* touch) {
    dragMove(touch, nullptr);
}
void ScrollView::handleRelease(Touch* touch, bool tapped) {
    dragEnd(touch);
}
void ScrollView::handleCancel(Touch* touch) {
    dragEnd(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (isTouchEnabled() && isVisibleInTree()) {
        switch (type) {
            case TouchEventType::BEGAN:
                dragBegin(touch);
                break;
            case TouchEventType::MOVED:
                dragMove(touch, sender);
                break;
            case TouchEventType::ENDED:
            case TouchEventType::CANCELED:
                dragEnd(touch);
                break;
        }
    }
    Layout::interceptTouchEvent(type, sender, touch);
}

void ScrollView::addChild(Node* child) {
    inner_->addChild(child);
}
void ScrollView::addChild(Node* child, int localZOrder) {
    inner_->addChild(child, localZOrder);
}
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    inner_->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    inner_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Anything not held by the container, null included, goes to the base class.
    if (child && child->getParent() == inner_) {
        inner_->removeChild(child, cleanup);
    } else {
        Layout::removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildren() {
    // Empties the container but keeps it, as the other methods rely on inner_.
    inner_->removeAllChildren();
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    inner_->removeAllChildrenWithCleanup(cleanup);
}

}  // namespace engine::ui
