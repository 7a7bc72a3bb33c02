/*
 * Moves the target against the followed node so that this node stays in the middle of the window,
 * within limits computed from a world rectangle. initWithTarget() reads the window size and works
 * out the limits once; step() then only subtracts and clamps. A window resized later is not
 * noticed until initWithTarget() runs again.
 */
#include "engine/actions/Follow.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// std::clamp needs its low bound not above its high one, so the two are sorted first.
float clampBetween(float value, float a, float b) {
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

}  // namespace

Follow* Follow::create(Node* followedNode, const Rect& worldRect) {
    auto* follow = new Follow();
    if (follow->initWithTarget(followedNode, worldRect)) {
        follow->autorelease();
        return follow;
    }
    delete follow;
    return nullptr;
}

Follow::~Follow() {
    if (followedNode_) followedNode_->release();
}

bool Follow::initWithTarget(Node* followedNode, const Rect& worldRect) {
    if (!followedNode) return false;
    // Retained before the old node is released, so passing the node already followed cannot free
    // it in between.
    followedNode->retain();
    if (followedNode_) followedNode_->release();
    followedNode_ = followedNode;
    worldRect_ = worldRect;
    boundarySet_ = !(worldRect == Rect::ZERO);
    boundaryFullyCovered_ = false;
    Size win = Director::getInstance()->getWinSize();
    fullScreenSize_ = Vec2(win.width, win.height);
    halfScreenSize_ = fullScreenSize_ * 0.5f;
    if (boundarySet_) {
        // The limits are positions of the target: a window 480 wide on a world from x 0 to 1000
        // gives left -520 and right 0.
        leftBoundary_ = -((worldRect.origin.x + worldRect.size.width) - fullScreenSize_.x);
        rightBoundary_ = -worldRect.origin.x;
        topBoundary_ = -worldRect.origin.y;
        bottomBoundary_ = -((worldRect.origin.y + worldRect.size.height) - fullScreenSize_.y);
        // A world narrower than the window crosses the limits: width 400 in 480 gives left 80 and
        // right 0, and both become 40, which centres it.
        if (rightBoundary_ < leftBoundary_)
            rightBoundary_ = leftBoundary_ = (leftBoundary_ + rightBoundary_) / 2.0f;
        if (topBoundary_ < bottomBoundary_)
            topBoundary_ = bottomBoundary_ = (topBoundary_ + bottomBoundary_) / 2.0f;
        boundaryFullyCovered_ = topBoundary_ == bottomBoundary_ && leftBoundary_ == rightBoundary_;
    }
    return true;
}

Follow* Follow::clone() const {
    return create(followedNode_, worldRect_);
}

bool Follow::isDone() const {
    return !followedNode_ || !followedNode_->isRunning();
}

void Follow::stop() {
    Action::stop();
}

void Follow::step(float) {
    if (!target_ || !followedNode_) return;
    Vec2 position = halfScreenSize_ - followedNode_->getPosition();
    if (boundarySet_) {
        // Both axes have a single possible position, so there is nothing to scroll and the target
        // stays where it is.
        if (boundaryFullyCovered_) return;
        position = Vec2(clampBetween(position.x, leftBoundary_, rightBoundary_),
                        clampBetween(position.y, bottomBoundary_, topBoundary_));
    }
    target_->setPosition(position);
}

}  // namespace engine
