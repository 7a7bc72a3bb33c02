/*
 * Creates the camera node, which gets its name once Node::init() has succeeded.
 */
#include "engine/scene/Camera.h"

namespace engine {

Camera* Camera::create() {
    return createAutoreleased<Camera>();
}

bool Camera::init() {
    if (!Node::init()) return false;
    setName("default camera");
    return true;
}

}  // namespace engine
