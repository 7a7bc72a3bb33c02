/*
 * Moves the target layer so that a followed node stays in view. The create calls and clone go
 * through make, which sets the scroll type and rectangle before initWithTarget runs; step then
 * works in one of two ways, chosen by boundarySet_. The scroll type counts only in the clamped
 * way.
 */
#include "dungeon/run/CustomFollow.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/scene/Node.h"

namespace {

constexpr float kDesignHeight = 1334.0f;

// The bounds may come in either order; std::clamp needs the low one first.
float clampBetween(float value, float a, float b) {
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

}  // namespace

CustomFollow* CustomFollow::make(engine::Node* followed, ScrollType type, const engine::Rect& rect,
                                 const engine::Rect& world) {
    auto* follow = new CustomFollow();
    follow->scrollType = type;
    follow->scrollRect = rect;
    if (!follow->initWithTarget(followed, world)) {
        delete follow;
        return nullptr;
    }
    follow->autorelease();
    return follow;
}

CustomFollow* CustomFollow::create(engine::Node* followed) {
    return make(followed, ScrollBoth, engine::Rect::ZERO, engine::Rect::ZERO);
}

CustomFollow* CustomFollow::create(engine::Node* followed, ScrollType type) {
    return make(followed, type, engine::Rect::ZERO, engine::Rect::ZERO);
}

CustomFollow* CustomFollow::create(engine::Node* followed, ScrollType type, const engine::Rect& rect) {
    // The rectangle is kept only; the follow itself is unclamped.
    return make(followed, type, rect, engine::Rect::ZERO);
}

bool CustomFollow::initWithTarget(engine::Node* followed, const engine::Rect& world) {
    if (!engine::Follow::initWithTarget(followed, world)) return false;
    scale = 1.0f;
    // Makes up for the window height: half of 1134 plus 100 is 667, the same as half of 1334.
    adjustY = (kDesignHeight - engine::Director::getInstance()->getWinSize().height) / 2.0f;
    return true;
}

CustomFollow* CustomFollow::clone() const {
    // The copy starts over with lastPosY 0 and the default offsetY and scale.
    return make(followedNode_, scrollType, scrollRect, worldRect_);
}

void CustomFollow::step(float) {
    if (!target_ || !followedNode_) return;
    if (boundarySet_) {
        if (boundaryFullyCovered_) return;
        const engine::Vec2 wanted = halfScreenSize_ - followedNode_->getPosition();
        const float x = clampBetween(wanted.x, leftBoundary_, rightBoundary_);
        const float y = clampBetween(wanted.y, bottomBoundary_, topBoundary_);
        const engine::Vec2 current = target_->getPosition();
        if (scrollType == ScrollHorizontal)
            target_->setPosition(engine::Vec2(x, current.y));
        else if (scrollType == ScrollVertical)
            target_->setPosition(engine::Vec2(current.x, y));
        else
            target_->setPosition(engine::Vec2(x, y));
        return;
    }
    // At window height 1334 and scale 1 this is 667 - 206 - y, so a node at y 361 puts the layer
    // at 100. If the node goes back up to 400 the result is 61, below lastPosY, and the layer
    // stays.
    nowPosY = halfScreenSize_.y - offsetY * scale - followedNode_->getPosition().y * scale + adjustY;
    if (nowPosY > lastPosY) {
        lastPosY = nowPosY;
        target_->setPosition(engine::Vec2(target_->getPosition().x, nowPosY));
    }
}
