/*
 * Runs Node's init, then applies the geometry of a window-sized layer.
 */
#include "engine/scene/Layer.h"

#include "engine/director/Director.h"

namespace engine {

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Sampled once here; replaces any size set before init.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
