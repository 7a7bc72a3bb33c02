/*
 * Sets up the root node: init() takes the director's window size as it stands then and keeps a
 * plain pointer to the camera it adds.
 */
#include "engine/scene/Scene.h"

#include "engine/director/Director.h"
#include "engine/scene/Camera.h"

namespace engine {

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    defaultCamera_ = Camera::create();
    addChild(defaultCamera_);
    return true;
}

}  // namespace engine
