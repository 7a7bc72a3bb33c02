/*
 * Builds the three kinds of listener and keeps the touches a one-by-one listener has claimed. The
 * create functions set the type and the id the dispatcher groups by, then hand out an autoreleased
 * object that lives on only if someone retains or registers it. checkAvailable decides whether
 * registration is accepted. Claims hold a reference from claim until unclaim or destruction.
 */
#include "engine/input/EventListener.h"

#include <algorithm>

#include "engine/input/Event.h"
#include "engine/input/Touch.h"

namespace engine {

// Custom event names share the dispatcher's map with these two keys, so a custom event must not
// use either string.
const std::string EventListenerTouchOneByOne::LISTENER_ID = "__touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__touch_all_at_once";

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const std::string& listenerID) {
    type_ = type;
    customID_ = listenerID;
    // Points at the listener's own copy, so the caller's string may be temporary. A memberwise
    // copy would point into the original; clone() goes through create() instead.
    listenerID_ = &customID_;
    return true;
}

bool EventListener::initWithFixedID(Type type, const std::string& fixedID) {
    type_ = type;
    // Keeps only the address, so the string must outlive the listener.
    listenerID_ = &fixedID;
    return true;
}

// --- One by one -----------------------------------------------------------------------------------------

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    if (listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchOneByOne::init() {
    return EventListener::initWithFixedID(Type::TOUCH_ONE_BY_ONE, LISTENER_ID);
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // Without a began callback no touch could be claimed, and the other three would never be
    // called.
    return static_cast<bool>(onTouchBegan);
}

// Claims, registration, pause and enabled state are not carried over, so the copy starts fresh.
void EventListenerTouchOneByOne::copyInto(EventListenerTouchOneByOne* copy) const {
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->swallowTouches_ = swallowTouches_;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    // create() makes this exact class, so a subclass has to override clone() to keep its type and
    // can use copyInto for the shared part.
    EventListenerTouchOneByOne* copy = create();
    if (copy) copyInto(copy);
    return copy;
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(claimedTouches_.begin(), claimedTouches_.end(), touch) != claimedTouches_.end();
}

void EventListenerTouchOneByOne::claim(Touch* touch) {
    // A repeated claim adds nothing, which keeps one retain per entry to match the one release in
    // unclaim.
    if (hasClaimed(touch)) return;
    touch->retain();
    claimedTouches_.push_back(touch);
}

void EventListenerTouchOneByOne::unclaim(const Touch* touch) {
    auto it = std::find(claimedTouches_.begin(), claimedTouches_.end(), touch);
    if (it == claimedTouches_.end()) return;
    // Taken out of the list before the release, which may destroy the touch. An unclaimed touch is
    // ignored, so the dispatcher can call this on every listener.
    Touch* claimed = *it;
    claimedTouches_.erase(it);
    claimed->release();
}

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() {
    // Gives back claims on touches that had not ended when the listener went away.
    for (Touch* touch : claimedTouches_) touch->release();
}

// --- All at once ----------------------------------------------------------------------------------------

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    if (listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::initWithFixedID(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID);
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    // Any one callback is enough, as there is no claiming here and each phase is delivered
    // independently.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    EventListenerTouchAllAtOnce* copy = create();
    if (!copy) return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

// --- Custom ---------------------------------------------------------------------------------------------

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new EventListenerCustom();
    // Uses the copying init, because the event name belongs to the caller.
    listener->init(Type::CUSTOM, eventName);
    listener->callback_ = callback;
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::checkAvailable() {
    return static_cast<bool>(callback_);
}

EventListenerCustom* EventListenerCustom::clone() {
    // The id is the event name, so the clone listens to the same event, unregistered and with
    // default settings.
    return create(getListenerID(), callback_);
}

void EventListenerCustom::invoke(EventCustom* event) {
    if (!callback_) return;
    // The local copy keeps the function and its captures alive even if the listener is destroyed
    // during the call.
    std::function<void(EventCustom*)> callback = callback_;
    callback(event);
}

}  // namespace engine
