// The avatar's walk along a route: one timed movement per step, looked up by step kind, move state and
// speed type in the run's animation, action and move-speed tables.
#include <box2d/box2d.h>

#include "dungeon/GameManager.h"
#include "dungeon/avatar/Character.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

// Indexed by the numbers getMoveState returns, 0 to 4, so the order of the names has to follow
// that numbering.
constexpr const char* kMoveStateColumns[] = {"start", "accel", "dash", "stop", "quick_stop"};
constexpr const char* kSpeedColumns[] = {"normal", "slow", "fast"};

// A table cell, or Null for a row or column the table lacks.
const Variant& cell(const VariantList& rows, int row, const char* column) {
    // The sign is tested before the cast, because a negative row would become a huge index. A row
    // that is not a map is treated like a missing one.
    if (row < 0 || row >= static_cast<int>(rows.size()) ||
        rows[static_cast<size_t>(row)].getType() != Variant::Type::MAP) {
        engine::log("-- Character: no table row %d for %s --", row, column);
        return Variant::Null;
    }
    const VariantMap& map = rows[static_cast<size_t>(row)].asVariantMap();
    const auto it = map.find(column);
    return it == map.end() ? Variant::Null : it->second;
}

// A state outside 0 to 4 reads the "start" column, so a lookup never runs past the names.
const char* stateColumn(int moveState) {
    return moveState >= 0 && moveState <= 4 ? kMoveStateColumns[moveState] : kMoveStateColumns[0];
}

// Bezier shapes by action type 4 to 23: end point and the two control points, relative.
struct Curve {
    engine::Vec2 end, c1, c2;
};
// The tests run upward, so each range starts where the one before it ended: type 9 fails the first
// test and takes the second curve. Types 20 to 23 have a curve each, 23 through the default. The
// caller has to keep to 4 to 23, since a lower type would get the first curve and a higher one the
// last.
Curve curveOf(int actionType) {
    if (actionType <= 7) return {{106, -26}, {0, 0}, {106, 0}};
    if (actionType <= 11) return {{106, 26}, {0, 0}, {0, 106}};
    if (actionType <= 15) return {{-106, -26}, {0, 0}, {-106, 0}};
    if (actionType <= 19) return {{-106, 26}, {0, 0}, {0, 106}};
    switch (actionType) {
        case 20:
            return {{52, 132}, {0, 0}, {0, 132}};
        case 21:
            return {{-52, 132}, {0, 0}, {0, 132}};
        case 22:
            return {{53, -26}, {0, 0}, {53, 0}};
        default:
            return {{-53, -26}, {0, 0}, {-53, 0}};
    }
}

// Easing by position in a group of four: sine in, none, sine out, sine in-out.
engine::ActionInterval* eased(engine::ActionInterval* action, int slot) {
    // Slot 1 has no case of its own and falls to the default, which hands the movement back
    // unchanged.
    switch (slot) {
        case 0:
            return engine::EaseSineIn::create(action);
        case 2:
            return engine::EaseSineOut::create(action);
        case 3:
            return engine::EaseSineInOut::create(action);
        default:
            return action;
    }
}

}  // namespace

// The order of the tests settles short routes. One step gives 4; with two steps the second is both
// last and number 1, and the test for the last step wins, giving 0, 3. Five steps give 0, 1, 2, 2,
// 3.
int Character::getMoveState(int n, int length) {
    if (length == 1) return 4;
    if (n == 0) return 0;
    if (n == length - 1) return 3;
    if (n == 1) return 1;
    return 2;
}

int Character::getAnimationType(const VariantList& animationRows, int kind, int moveState) {
    return cell(animationRows, kind, stateColumn(moveState)).asInt();
}

int Character::getActionType(const VariantList& actionRows, int kind, int moveState) {
    return cell(actionRows, kind, stateColumn(moveState)).asInt();
}

int Character::getMoveX(const VariantList& speedRows, int anim) {
    return cell(speedRows, anim, "x").asInt();
}

int Character::getMoveY(const VariantList& speedRows, int anim) {
    return cell(speedRows, anim, "y").asInt();
}

// The result is used as the step's duration in seconds, so a larger table value or factor makes a
// slower step.
float Character::getMoveSpeed(const VariantList& speedRows, int anim, int speedType) {
    // An unknown speed type walks at the normal pace.
    const char* column = speedType >= 0 && speedType <= 2 ? kSpeedColumns[speedType] : kSpeedColumns[0];
    int speed = GameManager::getInstance()->charaSpeed;
    // A setting outside 0 to 3 counts as 0, which keeps the index into the factors in range.
    if (speed < 0 || speed > 3) speed = 0;
    return cell(speedRows, anim, column).asFloat() * kSpeedFactors[speed];
}

engine::ActionInterval* Character::getMoveAction(int actionType, float duration, int x, int y) {
    if (actionType >= 0 && actionType <= 3)
        return eased(
            engine::MoveBy::create(duration, engine::Vec2(static_cast<float>(x), static_cast<float>(y))),
            actionType);
    // The curves bring their own end points, so x and y from the speed table count only for types
    // 0 to 3.
    if (actionType >= 4 && actionType <= 23) {
        const Curve c = curveOf(actionType);
        engine::ActionInterval* bezier = engine::BezierBy::create(duration, {c.end, c.c1, c.c2});
        // The types from 4 to 19 come in fours, one easing slot each: type 10 has the second curve
        // and slot (10 - 4) % 4 = 2, sine out. Types 20 to 23 run without easing.
        return actionType <= 19 ? eased(bezier, (actionType - 4) % 4) : bezier;
    }
    engine::log("-- Character: no movement of action type %d --", actionType);
    // A pause of the same length keeps the timing of the steps after it.
    return engine::DelayTime::create(duration);
}

void Character::getPathMoveAction(std::vector<engine::FiniteTimeAction*>& steps,
                                  const VariantList& animationRows, const VariantList& actionRows,
                                  const VariantList& speedRows, int kind, int stepSpeedType, int moveState,
                                  int stepFacing, char digit) {
    // The kind of ground and the move state pick the animation, and the animation's number is then
    // the row in the speed table for both distance and duration.
    const int anim = getAnimationType(animationRows, kind, moveState);
    const int shape = getActionType(actionRows, kind, moveState);
    const int x = getMoveX(speedRows, anim);
    const int y = getMoveY(speedRows, anim);
    const float duration = getMoveSpeed(speedRows, anim, stepSpeedType);
    // The callback goes in ahead of the movement, so the pose changes as the step begins. It runs
    // long after this method has returned, hence the values are captured by copy.
    steps.push_back(engine::CallFunc::create([this, anim, stepFacing, digit, stepSpeedType] {
        setAnimationType(anim, stepFacing, digit, stepSpeedType);
    }));
    steps.push_back(getMoveAction(shape, duration, x, y));
}

void Character::setAnimationType(int anim, int stepFacing, char digit, int stepSpeedType) {
    animState = anim;
    facing = stepFacing;
    stepDirection = digit;
    speedType = stepSpeedType;
    // The callback runs last so that it finds the fields already set for the new step.
    run(stepCallback);
}

void Character::move(const std::string& route, const std::vector<int>& groundInfo,
                     const std::vector<int>& conditionInfo, const VariantList& animationRows,
                     const VariantList& actionRows, const VariantList& speedRows, const std::string& side) {
    engine::log("-- Chara Move Start --");
    // An empty route never sets isMoving and never reaches arrive().
    if (route.empty()) {
        engine::log("** same position **");
        stay(side);
        return;
    }
    if (body) {
        // Asleep: no velocity, force or sleep time; the sprite leads and the body follows it.
        body->SetAwake(false);
    }
    isMoving = true;
    // The steps are laid out before the first one runs, while facing changes only as they play, so
    // the direction is carried in a local. '0' turns to 1 and '2' to 3; '1' and '3' keep the last
    // one. Route "0121" from facing 3 gives 1, 1, 3, 3.
    int d = facing;
    const int length = static_cast<int>(route.size());
    std::vector<engine::FiniteTimeAction*> steps;
    for (int n = 0; n < length; ++n) {
        const int state = getMoveState(n, length);
        // A list shorter than the route reads as 0 for the steps it lacks.
        const int kind = n < static_cast<int>(groundInfo.size()) ? groundInfo[static_cast<size_t>(n)] : 0;
        const int speed =
            n < static_cast<int>(conditionInfo.size()) ? conditionInfo[static_cast<size_t>(n)] : 0;
        switch (route[static_cast<size_t>(n)]) {
            case '0':
                getPathMoveAction(steps, animationRows, actionRows, speedRows, kind, speed, state, 1, '0');
                d = 1;
                break;
            case '1':
                getPathMoveAction(steps, animationRows, actionRows, speedRows, kind, speed, state, d, '1');
                break;
            case '2':
                getPathMoveAction(steps, animationRows, actionRows, speedRows, kind, speed, state, 3, '2');
                d = 3;
                break;
            case '3':
                getPathMoveAction(steps, animationRows, actionRows, speedRows, kind, speed, state, d, '3');
                break;
            // An unknown character adds no step, though it still counts in the length that
            // getMoveState sees.
            default:
                break;
        }
    }
    // Last in the sequence, so it runs after the final movement has ended.
    steps.push_back(engine::CallFunc::create([this] { arrive(); }));
    auto* walk = engine::Sequence::create(steps);
    walk->setTag(kWalkTag);
    runAction(walk);
}
