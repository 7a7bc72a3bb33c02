#pragma once
// Turns one-by-one touches into gestures: tap began (every tracked touch, at once), tap (ended undecided),
// long tap began (held longer than the long-tap threshold, seen by a timer every 0.05 s), long tap ended
// and a swipe in one of four directions (moved further than the swipe threshold). One touch is tracked at
// a time; a second finger is refused and gets no gestures.
// Ownership: reference counted; the owner registers it with the event dispatcher, which retains it while
// registered. Main thread only (touch handlers and the timer run in the engine's frame).
#include <cstdint>
#include <functional>

#include "engine/base/Geometry.h"
#include "engine/input/EventListener.h"

namespace engine {
class Touch;
}

class EventListenerGesture : public engine::EventListenerTouchOneByOne {
public:
    enum SwipeDirection { SwipeUp = 1, SwipeDown = 2, SwipeLeft = 3, SwipeRight = 4 };
    enum GestureState { GestureUndecided = 0, GestureLongTap = 2, GestureSwipe = 3 };
    static constexpr float kTimerInterval = 0.05f;
    static constexpr const char* kTimerKey = "EventListenerGesture.inTouch";

    using TouchCallback = std::function<void(engine::Touch*)>;
    using SwipeCallback = std::function<void(SwipeDirection)>;

    static EventListenerGesture* create();
    ~EventListenerGesture() override;
    bool init() override;

    // Values of 0 or less keep the old threshold.
    void setLongTapThreshouldSeconds(const float& seconds);
    void setSwipeThreshouldDistance(const float& distance);
    float getLongTapThreshouldSeconds() const { return longTapThresholdSeconds; }
    float getSwipeThreshouldDistance() const { return swipeThresholdDistance; }
    bool checkAvailable() override;
    EventListenerGesture* clone() override;
    // The long-tap timer's step.
    void _updateInTouch(float dt);

    int getGestureState() const { return gestureState; }
    bool getIsInTouch() const { return isInTouch; }

    // Empty callbacks are skipped.
    TouchCallback onTap;
    TouchCallback onTapBegan;
    TouchCallback onLongTapBegan;
    TouchCallback onLongTapEnded;
    SwipeCallback onSwipe;

private:
    EventListenerGesture() = default;
    bool touchBegan(engine::Touch* touch);
    void touchMoved(engine::Touch* touch);
    void touchEnded(engine::Touch* touch);
    void touchCancelled();
    void stopTimer();

    float longTapThresholdSeconds = 0.1f;
    float swipeThresholdDistance = 10.0f;
    int64_t touchBeganTime = 0;
    engine::Vec2 touchBeganLocation;
    engine::Vec2 touchLocation;
    int gestureState = GestureUndecided;
    engine::Touch* touch = nullptr;
    bool isInTouch = false;
};
