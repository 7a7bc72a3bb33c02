#pragma once
// Base of the UI widgets: an engine node with a touch switch, an enabled switch and one touch callback.
// Owned by its parent like any node. Main thread only.
//
// Touch rules: a touch hits a widget when the widget and all its ancestors are visible, the widget is
// touch-enabled and enabled, and the touch lies inside its content rectangle and inside every clipping
// ancestor. A hit touch is claimed and (by default) swallowed. Each finger is tracked on its own, so a
// second finger on a pressed widget raises a second began. A release outside the bounds, or of a touch
// whose tap an ancestor scroll view took for a drag, is reported as cancelled.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

namespace engine::ui {

class WidgetPicture;

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    // Where a widget's picture comes from: an image file (LOCAL) or the sprite-frame cache (PLIST).
    enum class TextureResType { LOCAL, PLIST };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    Widget();
    static Widget* create();
    ~Widget() override;
    bool init() override;
    std::string getDescription() const override { return "Widget"; }

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget takes no touches (and shows its disabled look where it has one).
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // Whether ancestor widgets (scroll views) see this widget's touches; on by default.
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents_; }

    // The one touch callback; a later call replaces the earlier one (an empty function removes it).
    void addTouchEventListener(const TouchCallback& callback) { touchCallback_ = callback; }

    // Inside the content rectangle, for a point in world coordinates.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Inside every ancestor that clips its children.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // A widget that clips its children (panels with clipping on, scroll views) answers true.
    virtual bool isClippingChildren() const { return false; }

    // Pictured widgets take their picture's size unless this was called with false (a size of their own).
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return adaptToPicture_; }

    // A touch that began on the widget is down, over it, and not taken by a scroll view.
    bool isHighlighted() const;
    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

    // Ancestor widgets receive their descendants' touches here before the descendant's own callback;
    // the default passes them on to the next widget up.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Turns the pending tap of `touch` into a cancel at its release (a scroll view took the drag).
    void cancelTap(const Touch* touch);

    // The listener's handlers; public so the dispatcher's callbacks and subclasses can reach them.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    // Hooks for subclasses, called before the touch callback of the same phase.
    virtual void onPressStateChanged(bool highlighted) {}
    virtual void handlePress(Touch* touch) {}
    virtual void handleMove(Touch* touch) {}
    virtual void handleRelease(Touch* touch, bool tapped) {}
    virtual void handleCancel(Touch* touch) {}

    void raiseTouchEvent(TouchEventType type);
    // The picture whose size a pictured widget takes; nullptr for the others.
    virtual const WidgetPicture* getSizingPicture() const { return nullptr; }
    // Takes the sizing picture's size when adapting to it and a picture is set.
    void adaptSizeToPicture();
    Widget* getParentWidget() const;

private:
    struct ActiveTouch {
        RefPtr<Touch> touch;
        bool over = true;
        bool tapCancelled = false;
    };

    ActiveTouch* findActive(const Touch* touch);
    void forgetTouch(const Touch* touch);
    void updateHighlight();
    void propagate(TouchEventType type, Touch* touch);

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool swallowTouches_ = true;
    bool propagateTouchEvents_ = true;
    bool highlighted_ = false;
    bool adaptToPicture_ = true;
    TouchCallback touchCallback_;
    EventListenerTouchOneByOne* touchListener_ = nullptr;
    std::vector<ActiveTouch> activeTouches_;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
};

}  // namespace engine::ui
