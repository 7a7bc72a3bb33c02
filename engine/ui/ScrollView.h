#pragma once
// A clipping view over a larger inner container that a drag moves along the view's direction. Children
// added to the view go into the inner container, which is never smaller than the view. A touch that
// travels more than kDragThreshold points from where it began becomes a drag: the container follows the
// finger (clamped to its range unless bounce is on) and a tap that began on a widget inside is
// cancelled. There is no inertia: the container stops where the finger leaves it. Owned by its parent.
// Main thread only.
#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        CONTAINER_MOVED,
    };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;
    static constexpr float kDragThreshold = 10.0f;

    ScrollView() = default;
    static ScrollView* create();
    ~ScrollView() override;
    bool init() override;
    std::string getDescription() const override { return "ScrollView"; }

    // NONE: the view does not scroll; drags inside it are taps.
    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    // The view's size; the inner container is raised to at least this size.
    void setContentSize(const Size& size) override;
    // Keeps the container's top edge where it was against the view's top (so a new view shows the top).
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return inner_; }
    // The container's lower-left corner in the view; clamped to its range.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    void setBounceEnabled(bool enabled) { bounceEnabled_ = enabled; }
    bool isBounceEnabled() const { return bounceEnabled_; }
    void setScrollBarEnabled(bool enabled) { scrollBarEnabled_ = enabled; }
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // 0 is the top (left) edge, 100 the bottom (right) edge.
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    // Moves there over `seconds` of frame time (at once when 0), eased out when `attenuated`,
    // raising SCROLLING and CONTAINER_MOVED on every step.
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    bool isAutoScrolling() const { return autoScrolling_; }
    void stopAutoScroll();
    bool isDragging() const { return dragging_; }

    // The one event callback; a later call replaces the earlier one.
    void addEventListener(const EventCallback& callback) { eventCallback_ = callback; }

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    void handlePress(Touch* touch) override;
    void handleMove(Touch* touch) override;
    void handleRelease(Touch* touch, bool tapped) override;
    void handleCancel(Touch* touch) override;

private:
    struct Edges {
        bool top, bottom, left, right;
    };

    bool scrollsVertically() const {
        return direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    }
    bool scrollsHorizontally() const {
        return direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    }
    // The container's position runs from (minX, minY) to (0, 0): x 0 shows the left edge, minX the right
    // one; y minY shows the top edge, 0 the bottom one.
    float minX() const;
    float minY() const;
    Vec2 clamp(const Vec2& position) const;
    Edges edgesAt(const Vec2& position) const;

    void dragBegin(Touch* touch);
    void dragMove(Touch* touch, Widget* sender);
    void dragEnd(Touch* touch);
    // Moves the container and raises CONTAINER_MOVED and the edges it newly reached.
    void moveContainerTo(const Vec2& position);
    void autoScrollTo(const Vec2& target, float seconds, bool attenuated);
    void autoScrollStep(float dt);
    void raise(EventType type);

    Layout* inner_ = nullptr;
    Size requestedInnerSize_;
    Direction direction_ = Direction::VERTICAL;
    bool bounceEnabled_ = false;
    bool scrollBarEnabled_ = true;
    EventCallback eventCallback_;

    RefPtr<Touch> dragTouch_;
    Vec2 dragStart_;
    Vec2 dragLast_;
    bool dragging_ = false;

    bool autoScrolling_ = false;
    Vec2 autoStart_;
    Vec2 autoTarget_;
    float autoDuration_ = 0.0f;
    float autoElapsed_ = 0.0f;
    bool autoAttenuated_ = false;
};

}  // namespace engine::ui
