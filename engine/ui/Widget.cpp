/*
 * Claims a touch that hits the widget, follows it until release or cancel, and reports each phase.
 * A listener made by setTouchEnabled feeds the four onTouch handlers, and activeTouches_ holds an
 * entry for each finger being followed. A phase updates the entry and the highlight first, then
 * goes to the ancestor widgets, then to the subclass hook, and last to the touch callback. Those
 * calls may run code that drops the widget or switches its touch off, so the handlers keep it
 * alive and the move handler looks its touch up again.
 */
#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/ui/WidgetPicture.h"

namespace engine::ui {

Widget::Widget() = default;

Widget::~Widget() {
    // The listener's callbacks hold a bare pointer to this widget, so it has to leave the
    // dispatcher before the widget is gone.
    if (touchListener_) {
        if (EventDispatcher* dispatcher = getEventDispatcher())
            dispatcher->removeEventListener(touchListener_);
        touchListener_->release();
    }
}

Widget* Widget::create() {
    return createAutoreleased<Widget>();
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    // Asking for the state it already has must not make a second listener or release a null one.
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (enabled) {
        touchListener_ = EventListenerTouchOneByOne::create();
        // The widget's own reference, given back when touch is switched off or in the destructor.
        touchListener_->retain();
        touchListener_->setSwallowTouches(swallowTouches_);
        touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        if (dispatcher) dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
    } else {
        if (dispatcher) dispatcher->removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
        // The listener gets no more events for the touches it held, so they are forgotten here.
        activeTouches_.clear();
        updateHighlight();
    }
}

void Widget::setEnabled(bool enabled) {
    // Tested here only when a touch begins, so fingers already down are followed to their end.
    enabled_ = enabled;
}

void Widget::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    // Plain nodes in between are skipped, and one clipping ancestor that misses the point is
    // enough to fail.
    for (Node* node = getParent(); node; node = node->getParent()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && widget->isClippingChildren() && !widget->hitTest(worldPoint)) return false;
    }
    return true;
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    // True lets the size follow the picture; false leaves the size as it is now.
    adaptToPicture_ = ignore;
    adaptSizeToPicture();
}

void Widget::adaptSizeToPicture() {
    const WidgetPicture* picture = getSizingPicture();
    // A missing picture still has its name and is not empty, so a missing sprite frame gives a
    // size of zero.
    if (adaptToPicture_ && picture && !picture->isEmpty()) setContentSize(picture->getSize());
}

bool Widget::isHighlighted() const {
    return highlighted_;
}

Widget* Widget::getParentWidget() const {
    for (Node* node = getParent(); node; node = node->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(node)) return widget;
    }
    return nullptr;
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!propagateTouchEvents_) return;
    // The sender stays the widget that was touched, however far up the event goes; a widget with
    // propagation off ends the chain here.
    if (Widget* parent = getParentWidget()) parent->interceptTouchEvent(type, sender, touch);
}

void Widget::propagate(TouchEventType type, Touch* touch) {
    if (!propagateTouchEvents_) return;
    if (Widget* parent = getParentWidget()) parent->interceptTouchEvent(type, this, touch);
}

void Widget::cancelTap(const Touch* touch) {
    if (ActiveTouch* active = findActive(touch)) {
        // The entry stays, so moves still arrive; the highlight and the outcome at release change.
        active->tapCancelled = true;
        updateHighlight();
    }
}

Widget::ActiveTouch* Widget::findActive(const Touch* touch) {
    for (ActiveTouch& active : activeTouches_) {
        if (active.touch.get() == touch) return &active;
    }
    return nullptr;
}

void Widget::forgetTouch(const Touch* touch) {
    activeTouches_.erase(std::remove_if(activeTouches_.begin(), activeTouches_.end(),
                                        [touch](const ActiveTouch& a) { return a.touch.get() == touch; }),
                         activeTouches_.end());
}

void Widget::updateHighlight() {
    // One finger over the widget is enough, so lifting one of two keeps the highlight and calls no
    // hook.
    bool highlighted = std::any_of(activeTouches_.begin(), activeTouches_.end(),
                                   [](const ActiveTouch& a) { return a.over && !a.tapCancelled; });
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    onPressStateChanged(highlighted);
}

void Widget::raiseTouchEvent(TouchEventType type) {
    if (!touchCallback_) return;
    // A copy: the callback may replace itself.
    TouchCallback callback = touchCallback_;
    callback(this, type);
}

bool Widget::onTouchBegan(Touch* touch, Event* event) {
    Vec2 point = touch->getLocation();
    if (!touchEnabled_ || !enabled_ || !isVisibleInTree() || !hitTest(point) ||
        !isClippingParentContainsPoint(point)) {
        return false;
    }
    RefPtr<Widget> keepAlive(this);
    touchBeganPosition_ = point;
    touchMovePosition_ = point;
    activeTouches_.push_back({RefPtr<Touch>(touch), true, false});
    updateHighlight();
    propagate(TouchEventType::BEGAN, touch);
    handlePress(touch);
    raiseTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event) {
    if (!findActive(touch)) return;
    RefPtr<Widget> keepAlive(this);
    Vec2 point = touch->getLocation();
    touchMovePosition_ = point;
    findActive(touch)->over = hitTest(point) && isClippingParentContainsPoint(point);
    updateHighlight();
    propagate(TouchEventType::MOVED, touch);
    // An ancestor or a hook may have switched touch off above, which clears activeTouches_; the
    // move then ends here.
    if (!findActive(touch)) return;
    handleMove(touch);
    raiseTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event* event) {
    ActiveTouch* active = findActive(touch);
    if (!active) return;
    RefPtr<Widget> keepAlive(this);
    Vec2 point = touch->getLocation();
    touchEndPosition_ = point;
    // Worked out before forgetTouch, which leaves active dangling. A finger lifted outside the
    // bounds gives false: ancestors still see ENDED, the widget's own callback CANCELED.
    bool tapped = !active->tapCancelled && hitTest(point) && isClippingParentContainsPoint(point);
    forgetTouch(touch);
    updateHighlight();
    propagate(TouchEventType::ENDED, touch);
    handleRelease(touch, tapped);
    raiseTouchEvent(tapped ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event* event) {
    if (!findActive(touch)) return;
    RefPtr<Widget> keepAlive(this);
    touchEndPosition_ = touch->getLocation();
    forgetTouch(touch);
    updateHighlight();
    // Unlike a release that is no tap, this reaches the ancestors as CANCELED too.
    propagate(TouchEventType::CANCELED, touch);
    handleCancel(touch);
    raiseTouchEvent(TouchEventType::CANCELED);
}

}  // namespace engine::ui
