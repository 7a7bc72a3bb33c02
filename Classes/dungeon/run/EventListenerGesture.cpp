/*
 * Sorts one touch at a time into a tap, a long tap or a swipe. touchBegan starts a timer and
 * leaves the gesture undecided; touchMoved passing the distance or _updateInTouch passing the time
 * decides it, whichever comes first, and a touch that ends undecided is a tap. Both leave a
 * decided gesture alone, so one touch never gives two kinds. touchCancelled returns the state to
 * its start after each touch.
 */
#include "dungeon/run/EventListenerGesture.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/input/Touch.h"

EventListenerGesture* EventListenerGesture::create() {
    auto* listener = new EventListenerGesture();
    if (!listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

EventListenerGesture::~EventListenerGesture() {
    // The scheduled lambda holds this, so the timer must be gone before the object is.
    stopTimer();
    onTap = nullptr;
    onTapBegan = nullptr;
    onLongTapBegan = nullptr;
    onLongTapEnded = nullptr;
    onSwipe = nullptr;
}

bool EventListenerGesture::init() {
    if (!EventListenerTouchOneByOne::init()) return false;
    // The handlers capture this, so each listener needs its own; clone therefore goes through
    // create and copies only the callbacks and thresholds.
    onTouchBegan = [this](engine::Touch* t, engine::Event*) { return touchBegan(t); };
    onTouchMoved = [this](engine::Touch* t, engine::Event*) { touchMoved(t); };
    onTouchEnded = [this](engine::Touch* t, engine::Event*) { touchEnded(t); };
    onTouchCancelled = [this](engine::Touch*, engine::Event*) { touchCancelled(); };
    return true;
}

void EventListenerGesture::setLongTapThreshouldSeconds(const float& seconds) {
    if (seconds > 0) longTapThresholdSeconds = seconds;
}

void EventListenerGesture::setSwipeThreshouldDistance(const float& distance) {
    if (distance > 0) swipeThresholdDistance = distance;
}

bool EventListenerGesture::checkAvailable() {
    return static_cast<bool>(onTouchBegan);
}

EventListenerGesture* EventListenerGesture::clone() {
    EventListenerGesture* copy = create();
    if (!copy) return nullptr;
    copy->onTap = onTap;
    copy->onTapBegan = onTapBegan;
    copy->onLongTapBegan = onLongTapBegan;
    copy->onLongTapEnded = onLongTapEnded;
    copy->onSwipe = onSwipe;
    copy->longTapThresholdSeconds = longTapThresholdSeconds;
    copy->swipeThresholdDistance = swipeThresholdDistance;
    return copy;
}

bool EventListenerGesture::touchBegan(engine::Touch* t) {
    // A second finger is turned away until the first has ended, since there is room for one
    // touch's state.
    if (isInTouch) return false;
    isInTouch = true;
    gestureState = GestureUndecided;
    touchBeganTime = engine::Clock::nowNanos();
    touchBeganLocation = touchLocation = t->getLocation();
    touch = t;
    // Called before the gesture is known, so swipes and long taps are preceded by it too.
    if (onTapBegan) onTapBegan(t);
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { _updateInTouch(dt); }, this,
                                                              kTimerInterval, false, kTimerKey);
    return true;
}

void EventListenerGesture::_updateInTouch(float) {
    // After a long tap or a swipe the timer ends here, on the first tick that finds the gesture
    // decided.
    if (gestureState != GestureUndecided) {
        stopTimer();
        return;
    }
    const double elapsed = static_cast<double>(engine::Clock::nowNanos() - touchBeganTime) / 1e9;
    if (elapsed > longTapThresholdSeconds) {
        gestureState = GestureLongTap;
        if (onLongTapBegan) onLongTapBegan(touch);
    }
}

void EventListenerGesture::touchMoved(engine::Touch* t) {
    if (gestureState != GestureUndecided) return;
    touchLocation = t->getLocation();
    const float rawDx = touchLocation.x - touchBeganLocation.x;
    const float rawDy = touchLocation.y - touchBeganLocation.y;
    const int dx = std::abs(static_cast<int>(rawDx));
    const int dy = std::abs(static_cast<int>(rawDy));
    // 0 stands for no swipe yet, so no SwipeDirection may have that value.
    int direction = 0;
    // Measured from the start of the touch; the longer axis wins and a tie goes sideways. With a
    // threshold of 50, a move of 30 right and 60 up is SwipeUp.
    if (dx < dy) {
        if (static_cast<float>(dy) > swipeThresholdDistance) direction = rawDy >= 0 ? SwipeUp : SwipeDown;
    } else if (static_cast<float>(dx) > swipeThresholdDistance) {
        direction = rawDx >= 0 ? SwipeRight : SwipeLeft;
    }
    if (direction == 0) return;
    gestureState = GestureSwipe;
    if (onSwipe) onSwipe(static_cast<SwipeDirection>(direction));
}

void EventListenerGesture::touchEnded(engine::Touch* t) {
    if (gestureState == GestureUndecided) {
        if (onTap) onTap(t);
    } else if (gestureState == GestureLongTap) {
        if (onLongTapEnded) onLongTapEnded(t);
    }
    touchCancelled();
}

// No callback runs here, so a long tap that is cancelled gets no onLongTapEnded.
void EventListenerGesture::touchCancelled() {
    stopTimer();
    gestureState = GestureUndecided;
    isInTouch = false;
    touch = nullptr;
}

void EventListenerGesture::stopTimer() {
    if (engine::Director* director = engine::Director::getInstance(); director && director->getScheduler())
        director->getScheduler()->unschedule(kTimerKey, this);
}
