#pragma once
// One finger on the screen, identified by its id while it is down. Locations are in design
// coordinates (origin bottom-left). Created by the touch queue and handed to listeners, which may
// retain it. Main thread only.
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location, float force = 0.0f, float maxForce = 0.0f);

    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previousLocation_; }
    Vec2 getStartLocation() const { return startLocation_; }
    Vec2 getDelta() const { return location_ - previousLocation_; }
    // Location in the view (frame pixels, origin top-left).
    Vec2 getLocationInView() const;
    // Pressure of the latest event; 0 when the device reports none.
    float getForce() const { return force_; }
    float getMaxForce() const { return maxForce_; }

    // Moves the touch: the current location becomes the previous one.
    void setTouchInfo(const Vec2& location, float force, float maxForce);

private:
    Touch() = default;

    int id_ = 0;
    Vec2 location_;
    Vec2 previousLocation_;
    Vec2 startLocation_;
    float force_ = 0.0f;
    float maxForce_ = 0.0f;
};

}  // namespace engine
