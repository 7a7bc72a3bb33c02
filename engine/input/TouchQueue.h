#pragma once
// Touches from the host, the driver or a script, queued until the frame's touch phase turns them into
// touch events for the event dispatcher. Locations are design coordinates (origin bottom-left). Owned
// by the director. Main thread only (other threads post to MainThreadQueue).
//
// Each queued entry is one phase for one or more fingers (one event, so all-at-once listeners see the
// fingers together). A began for an id that is already down, or a move, end or cancel for an id that
// is not down, is dropped with a log line.
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Event.h"

namespace engine {

class EventDispatcher;
class Touch;

struct TouchPoint {
    int id = 0;
    Vec2 location;
    float force = 0.0f;
    float maxForce = 0.0f;
};

class TouchQueue {
public:
    TouchQueue();
    ~TouchQueue();
    TouchQueue(const TouchQueue&) = delete;
    TouchQueue& operator=(const TouchQueue&) = delete;

    void queue(EventTouch::EventCode phase, const std::vector<TouchPoint>& points);
    void queue(EventTouch::EventCode phase, const TouchPoint& point) {
        queue(phase, std::vector<TouchPoint>{point});
    }
    // Dispatches everything queued before the call, in order.
    void dispatch(EventDispatcher& dispatcher);
    // Cancels every finger that is down (queued; the host calls it when the app goes to the background).
    void cancelAll();
    // Drops queued entries and forgets the fingers without events (reset between tests).
    void clear();
    size_t pending() const { return entries_.size(); }
    bool isDown(int id) const;
    // Current location of a finger that is down (ZERO when it is not).
    Vec2 locationOf(int id) const;

private:
    struct Entry {
        EventTouch::EventCode phase;
        std::vector<TouchPoint> points;
    };
    struct Live {
        int id;
        RefPtr<Touch> touch;
    };

    Touch* find(int id) const;

    std::vector<Entry> entries_;
    std::vector<Live> live_;
};

}  // namespace engine
