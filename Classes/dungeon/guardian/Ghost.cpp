/*
 * Drives one ghost through its states by passing control between a per-frame update and timed
 * actions. The update starts the action a state needs, and the callback at the end of that action
 * writes the next state, which a later update picks up. The owner has to keep target current while
 * the ghost is active, because the walk, the latch and the ride on the target all read it.
 */
#include "dungeon/guardian/Ghost.h"

#include <algorithm>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteFrameCache.h"

Ghost* Ghost::create(const std::string& frameName) {
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) return nullptr;
    Ghost* ghost = new Ghost();
    if (!ghost->initWithSpriteFrameName(frameName)) {
        delete ghost;
        return nullptr;
    }
    // Only the autorelease pool holds the ghost from here on, so the caller must retain it or add
    // it to a node before the pool drains.
    ghost->autorelease();
    return ghost;
}

// Adds the action beside any already running on the node. Code that must cancel earlier timing
// calls stopAllActions first, as bindGhost and killGhost do.
void Ghost::start(engine::Action* action) {
    currentAction = action;
    runAction(action);
}

void Ghost::initialize(int /*kind*/) {
    state = StatePlaced;
}

void Ghost::update() {
    switch (state) {
        case StatePlaced:
            state = StateWaiting;
            wait();
            break;
        case StateHoming:
            if (!isMoving) homing();
            // Tested on every homing step, so the latch can begin in the middle of a walk as soon
            // as the box covers the target.
            if (getBoundingBox().containsPoint(target)) {
                state = StateAttaching;
                equip();
            }
            break;
        case StateAttached:
            setPosition(target);
            break;
        case StateGone:
            isActive = false;
            break;
        case StateBindRequested:
            state = StateBound;
            bindAction();
            break;
        default:
            // Waiting, attaching and bound end through their own actions.
            break;
    }
}

void Ghost::setBodyColor(int, int, int) {}

void Ghost::setLampColor(int, int, int) {}

void Ghost::homing() {
    if (homingMode == HomingWalk) {
        start(engine::Sequence::create({engine::MoveTo::create(homingTime, target),
                                        engine::CallFunc::create([this] { isMoving = false; })}));
    }
    // Keeps update from starting another leg each frame. When the walk's callback clears it, the
    // next leg aims at the target's position of that moment.
    isMoving = true;
}

void Ghost::sleep() {
    isSleeping = true;
    start(engine::Sequence::create(
        {engine::DelayTime::create(sleepTime), engine::CallFunc::create([this] { isSleeping = false; })}));
}

void Ghost::wait() {
    start(engine::Sequence::create(
        {engine::DelayTime::create(waitTime), engine::CallFunc::create([this] { state = StateHoming; })}));
}

void Ghost::equip() {
    start(
        engine::Sequence::create({engine::MoveTo::create(equipTime, target), engine::CallFunc::create([this] {
                                      state = StateAttached;
                                      bomb();
                                  })}));
}

void Ghost::bomb() {
    start(engine::Sequence::create({engine::DelayTime::create(bombDelay), engine::CallFunc::create([this] {
                                        state = StateGone;
                                        engine::log("-- BOOOOOOMB --");
                                    }),
                                    engine::DelayTime::create(kGoneHide), engine::CallFunc::create([this] {
                                        setVisible(false);
                                        engine::log("-- vanish --");
                                    })}));
}

void Ghost::reject() {}

void Ghost::bindAction() {
    // The lead is taken out of the bind time: 3 s runs as 1 s plus 2 s. A bind time of 0.5 s still
    // lasts 1 s, since the remainder is clamped at zero.
    start(engine::Sequence::create({engine::CallFunc::create([] { engine::log("-- BIND_START --"); }),
                                    engine::DelayTime::create(kBindLead),
                                    engine::CallFunc::create([] { engine::log("-- BIND_RUNING --"); }),
                                    engine::DelayTime::create(std::max(0.0f, bindTime - kBindLead)),
                                    engine::CallFunc::create([this] {
                                        engine::log("-- BIND_END --");
                                        state = StateHoming;
                                    })}));
}
