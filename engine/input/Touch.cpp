/*
 * Keeps the start, previous and current location of one finger, so the delta between the last two
 * spans exactly one update.
 */
#include "engine/input/Touch.h"

#include "engine/director/Director.h"
#include "engine/director/GLView.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location, float force, float maxForce) {
    auto* touch = new Touch();
    touch->id_ = id;
    touch->location_ = touch->previousLocation_ = touch->startLocation_ = location;
    touch->force_ = force;
    touch->maxForce_ = maxForce;
    touch->autorelease();
    return touch;
}

Vec2 Touch::getLocationInView() const {
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->convertDesignToFrame(location_) : location_;
}

void Touch::setTouchInfo(const Vec2& location, float force, float maxForce) {
    // Must come before the next line; otherwise both locations would be equal and getDelta() would
    // return zero.
    previousLocation_ = location_;
    location_ = location;
    force_ = force;
    maxForce_ = maxForce;
}

}  // namespace engine
