/*
 * Buffers touch phases and turns them into touch events when dispatch() runs. Queued entries wait
 * in entries_, while live_ holds the Touch of each finger that is down; a began adds to it, and an
 * end or cancel removes from it after the event has gone out. The fingers of one entry share one
 * event.
 */
#include "engine/input/TouchQueue.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"

namespace engine {

TouchQueue::TouchQueue() = default;
TouchQueue::~TouchQueue() = default;

void TouchQueue::queue(EventTouch::EventCode phase, const std::vector<TouchPoint>& points) {
    if (!points.empty()) entries_.push_back(Entry{phase, points});
}

Touch* TouchQueue::find(int id) const {
    for (const Live& live : live_) {
        if (live.id == id) return live.touch.get();
    }
    return nullptr;
}

bool TouchQueue::isDown(int id) const {
    return find(id) != nullptr;
}

Vec2 TouchQueue::locationOf(int id) const {
    Touch* touch = find(id);
    return touch ? touch->getLocation() : Vec2::ZERO;
}

void TouchQueue::dispatch(EventDispatcher& dispatcher) {
    using Code = EventTouch::EventCode;
    std::vector<Entry> entries;
    // Taking the list first means that whatever a listener queues waits for the next dispatch()
    // and cannot disturb this loop.
    entries.swap(entries_);
    for (const Entry& entry : entries) {
        std::vector<Touch*> touches;
        std::vector<int> finished;
        for (const TouchPoint& point : entry.points) {
            Touch* touch = find(point.id);
            if (entry.phase == Code::BEGAN) {
                if (touch) {
                    log("touch %d began while already down; dropped", point.id);
                    continue;
                }
                touch = Touch::create(point.id, point.location, point.force, point.maxForce);
                // live_ holds the touch while the finger is down, so later phases update the same
                // object.
                live_.push_back(Live{point.id, touch});
            } else {
                if (!touch) {
                    log("touch %d is not down; event dropped", point.id);
                    continue;
                }
                touch->setTouchInfo(point.location, point.force, point.maxForce);
                if (entry.phase != Code::MOVED) finished.push_back(point.id);
            }
            touches.push_back(touch);
        }
        if (touches.empty()) continue;
        EventTouch event;
        event.setEventCode(entry.phase);
        event.setTouches(touches);
        dispatcher.dispatchEvent(&event);
        // Finished fingers leave after the dispatch, so listeners still get a live Touch and
        // isDown() is still true for it.
        std::erase_if(live_, [&finished](const Live& live) {
            return std::find(finished.begin(), finished.end(), live.id) != finished.end();
        });
    }
}

void TouchQueue::cancelAll() {
    std::vector<TouchPoint> points;
    for (const Live& live : live_)
        points.push_back(TouchPoint{live.id, live.touch->getLocation(), 0.0f, 0.0f});
    // With no finger down the list is empty and queue() ignores it.
    queue(EventTouch::EventCode::CANCELLED, points);
}

void TouchQueue::clear() {
    entries_.clear();
    live_.clear();
}

}  // namespace engine
