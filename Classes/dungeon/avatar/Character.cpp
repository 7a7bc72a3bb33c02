/*
 * Runs the avatar's timed actions and keeps its physics body and sprite in step. A dig goes from
 * arrive() through attack(), swingEnd() and recover(), where attack() and recover() are tagged
 * sequences that set animState, wait and go on. isDigPending, isRecovering and isVictoryPending
 * are tested after a callback returns, so the callback can change what follows. Buffs take effect
 * at once and leave their reset to a timer made by startBuff(). initialize() must come first,
 * since it makes the weapon that other methods use without a check.
 */
#include "dungeon/avatar/Character.h"

#include <box2d/box2d.h>

#include <cmath>

#include "dungeon/avatar/Weapon.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Sequence;

// Returns null when the sprite frame cannot be set up; otherwise the avatar is autoreleased and
// needs an owner to stay alive.
Character* Character::create(const std::string& frameName) {
    auto* character = new Character();
    if (character->initWithSpriteFrameName(frameName)) {
        character->autorelease();
        return character;
    }
    delete character;
    return nullptr;
}

// gender, avatarId and the callbacks are not reset here, so they carry over from one run to the
// next.
void Character::initialize(b2World* world) {
    setTag(kAvatarTag);
    animState = 0;
    actionState = 0;
    facing = 1;
    digDirection = 1;
    speedType = 0;
    feverType = 0;
    lastDamage = 0;
    isInAir = true;
    isCoolDown = isVictoryPending = isMoving = isDigPending = isRecovering = isCharging = false;
    isSpecialAttacking = isItemPending = isHealing = isFever = isDamaged = isDead = isCasting = false;
    isPoweredUp = isLit = hasBarrier = isBound = isGoldUp = false;
    feverTime = 0.0f;
    power = 1;
    lightRange = 0;
    goldRate = 1.0f;
    lastFountainCell = -1;
    healTimer = 0.0f;
    column = row = cellIndex = -1;
    stepDirection = '0';

    weapon = Weapon::create();
    weapon->initWeapon();

    // The previous run's body went with its world.
    body = nullptr;
    // Half sizes in points, matching the box below: 1.0 and 1.5625 metres times 32 are 32 and 50,
    // so the whole body is 64 by 100 points.
    bodyWidth = 32;
    bodyHeight = 50;
    // Without a world the avatar has its state but no body; update() and landing() check for that.
    if (!world) return;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // The sprite's position becomes the body's start, so the sprite must be placed before this
    // call.
    def.position.Set(getPositionX() / kPtmRatio, getPositionY() / kPtmRatio);
    def.angle = 0.0f;
    def.allowSleep = true;
    def.awake = true;
    // Keeps contacts from tipping the body over; update() copies only the position to the sprite,
    // not an angle.
    def.fixedRotation = true;
    def.bullet = false;
    def.enabled = true;
    def.gravityScale = 5.0f;
    // Leads from the body back to this avatar, so the avatar must stay alive as long as the
    // pointer is used.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1.0f, 1.5625f);
    box.m_radius = 0.01f;
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 1.0f;
    fixture.restitution = 0.0f;
    fixture.density = 10.0f;
    fixture.isSensor = false;
    // With group 0 the masks decide: this box meets a fixture whose own mask includes category bit
    // 1.
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    body->CreateFixture(&fixture);
}

void Character::initializeWorldParam() {
    gender = 0;
    avatarId = 0;
}

// Needs the weapon made by initialize(). Life and maximum are set together, so the pickaxe starts
// full.
void Character::setStartWeapon(int life) {
    weapon->life = life;
    weapon->maxLife = life;
}

void Character::update() {
    if (!body) return;
    // Actions drive the sprite while isMoving is set, and physics drives the body otherwise. A
    // sprite at x 96 puts the body at 3.0 metres, and the other way round.
    if (isMoving) {
        body->SetTransform(b2Vec2(getPositionX() / kPtmRatio, getPositionY() / kPtmRatio), 0.0f);
    } else {
        const b2Vec2 p = body->GetPosition();
        setPosition(p.x * kPtmRatio, p.y * kPtmRatio);
    }
}

// --- The dig cycle ------------------------------------------------------------------------------------

void Character::arrive() {
    // Runs first because it may still change the pending flags tested next. A dig wins over an
    // item when both are set, and neither flag is cleared here.
    run(moveFinishCallback);
    if (isDigPending)
        attack();
    else if (isItemPending)
        itemGet();
}

// digDirection picks the pose: left is 20, up is 21 or 22 and down 23 or 24 by facing. Other
// values, including -1 for the same cell, give 19.
void Character::attack() {
    engine::log("-- Chara Attack Start --");
    int pose = 19;
    switch (digDirection) {
        case 0:
            pose = facing == 3 ? 22 : 21;
            break;
        case 2:
            pose = facing == 3 ? 24 : 23;
            break;
        case 3:
            pose = 20;
            break;
        default:
            pose = 19;
            break;
    }
    auto* swing =
        Sequence::create({CallFunc::create([this, pose] { animState = pose; }),
                          DelayTime::create(kSwingSeconds), CallFunc::create([this] { swingEnd(); })});
    // With a tag of its own the swing is not stopped by cancel(), which stops only kWalkTag.
    swing->setTag(kDigTag);
    runAction(swing);
}

void Character::swingEnd() {
    // Set before the callback, which can clear it to skip the recover stage.
    isRecovering = true;
    run(attackFinishCallback);
    if (isRecovering) recover();
}

// Side digs fall to the default case and take 25 or 26 from facing, unlike attack(), where
// digDirection alone picks the side.
void Character::recover() {
    engine::log("-- Chara Recover Start --");
    int pose;
    switch (digDirection) {
        case 0:
            pose = facing == 3 ? 28 : 27;
            break;
        case 2:
            pose = facing == 3 ? 30 : 29;
            break;
        default:
            pose = facing == 3 ? 26 : 25;
            break;
    }
    auto* pause = Sequence::create({CallFunc::create([this, pose] { animState = pose; }),
                                    DelayTime::create(kRecoverSeconds),
                                    CallFunc::create([this] { run(recoverFinishCallback); })});
    pause->setTag(kDigTag);
    runAction(pause);
}

// Acts without a walk: '0' turns left, '2' turns right, and another or empty side keeps the
// facing. The turn comes before arrive() because attack() reads facing for its up and down poses.
void Character::stay(const std::string& side) {
    if (!side.empty()) {
        if (side[0] == '0') {
            facing = 3;
            animState = 20;
        } else if (side[0] == '2') {
            facing = 1;
            animState = 19;
        }
    }
    arrive();
}

void Character::cancel() {
    engine::log("-- Cancel Action --");
    // Only the walk: buff timers and guides keep running.
    stopActionByTag(kWalkTag);
    // Both flags are cleared before the callback, and arrive() is not used, so the stopped walk
    // does not lead on to a swing or pick-up by itself.
    isDigPending = false;
    isItemPending = false;
    run(moveFinishCallback);
}

void Character::itemGet() {
    run(itemGetCallback);
}

void Character::coordinateUpdate(float x, float y) {
    runAction(engine::MoveTo::create(0.05f, engine::Vec2(x, y)));
}

void Character::landing() {
    if (body) body->SetLinearDamping(0.0f);
}

// Does nothing for the plain avatar, as does callContinue(); AnimeCharacter overrides both to show
// the result.
void Character::attackEnd(bool) {}

void Character::callContinue() {}

// --- Long press and magic -----------------------------------------------------------------------------

void Character::charge() {
    engine::log("-- Chara Charge Start --");
    isCharging = true;
    animState = 31;
}

void Character::specialAttack() {
    engine::log("-- Chara Special Attack Start --");
    // Only a charge in progress can turn into the attack, so a call without one changes nothing.
    if (!isCharging) return;
    isCharging = false;
    isSpecialAttacking = true;
    runAction(Sequence::create({CallFunc::create([this] { animState = 32; }), DelayTime::create(0.2f),
                                CallFunc::create([this] { run(specialAttackFinishCallback); })}));
}

void Character::magic(float duration) {
    engine::log("-- Chara magic Start --");
    // This sequence does not clear isCasting; when the duration is over it only runs the callback.
    isCasting = true;
    runAction(Sequence::create({CallFunc::create([this] { animState = 33; }), DelayTime::create(duration),
                                CallFunc::create([this] { run(magicFinishCallback); })}));
}

// --- Buffs --------------------------------------------------------------------------------------------

void Character::startBuff(int tag, bool wasOn, float duration, std::function<void()> end) {
    // Stops the older timer so that its end does not switch off the renewed buff. A 10 second buff
    // cast again after 8 seconds ends at 18, not at 10. Each kind of buff therefore needs its own
    // tag.
    if (wasOn) stopActionByTag(tag);
    auto* timer =
        Sequence::createWithTwoActions(DelayTime::create(duration), CallFunc::create(std::move(end)));
    timer->setTag(tag);
    runAction(timer);
}

void Character::powerUp(int tag, float duration, float value) {
    engine::log("-- Power Up --");
    // Read before the flag is set, since startBuff() must know whether an older timer is running.
    // The other buffs keep the same order.
    const bool wasOn = isPoweredUp;
    isPoweredUp = true;
    // The cast drops the fraction: a value of 2.9 gives a power of 2.
    power = static_cast<int>(value);
    startBuff(tag, wasOn, duration, [this] {
        engine::log("-- Power Up End --");
        isPoweredUp = false;
        power = 1;
    });
}

void Character::light(int tag, float duration, float value) {
    const bool wasOn = isLit;
    isLit = true;
    lightRange = static_cast<int>(value);
    startBuff(tag, wasOn, duration, [this] {
        isLit = false;
        lightRange = 0;
    });
}

void Character::barrier(int tag, float duration, float) {
    const bool wasOn = hasBarrier;
    hasBarrier = true;
    startBuff(tag, wasOn, duration, [this] { hasBarrier = false; });
}

void Character::lifeGuard(int tag, float duration, float) {
    // The guard is kept on the weapon, so the weapon's flag also tells whether a timer is running.
    const bool wasOn = weapon->isGuarded;
    weapon->isGuarded = true;
    startBuff(tag, wasOn, duration, [this] { weapon->isGuarded = false; });
}

void Character::goldUp(int tag, float duration, float value) {
    const bool wasOn = isGoldUp;
    isGoldUp = true;
    // The rate is kept as cast; the gold a block pays truncates it to a whole number first, so a 1.5
    // gold-up pays as 1 and a 2.5 one doubles.
    goldRate = value;
    startBuff(tag, wasOn, duration, [this] {
        isGoldUp = false;
        goldRate = 1.0f;
    });
}

// The value is ignored, as being bound is only on or off. A second call restarts the time.
void Character::bind(int tag, float duration, float) {
    const bool wasOn = isBound;
    isBound = true;
    startBuff(tag, wasOn, duration, [this] { isBound = false; });
}

void Character::damage() {
    // Only marks the hit; the amount travels separately in lastDamage.
    isDamaged = true;
}

void Character::heel(int amount, float seconds) {
    // Subtracting the interval instead of zeroing the timer keeps any surplus: 1.25 less 1.0
    // leaves 0.25.
    healTimer -= seconds;
    weapon->heelWeaponLife(amount);
}

// --- Closing sequence ---------------------------------------------------------------------------------

void Character::lastRun(float x, float y, int direction) {
    engine::log("-- Chara Last Run --");
    // Makes update() carry the body along with the sprite; without it the body would pull the
    // sprite back during the run.
    isMoving = true;
    isVictoryPending = true;
    int runPose = 3;
    if (direction == 3) {
        facing = 3;
        animState = 10;
        runPose = 13;
    } else {
        // The end tile straight above or below has no pose of its own: run facing right.
        animState = 0;
        facing = 1;
    }
    // Holds the standing pose for 0.02 seconds, then changes to the run pose and takes one second
    // to reach a point 64 to the right of the given x.
    runAction(Sequence::create(
        {DelayTime::create(0.02f), CallFunc::create([this, runPose] { animState = runPose; }),
         engine::MoveTo::create(1.0f, engine::Vec2(x + 64, y)), CallFunc::create([this] {
             // The callback may clear isVictoryPending to keep the celebration from starting here.
             run(moveFinishCallback);
             if (isVictoryPending) victory();
         })}));
}

// Pose 34 is mirrored by facing, so the side chosen in lastRun() still shows. The callback follows
// after five seconds.
void Character::victory() {
    engine::log("-- Chara Victory Start --");
    actionState = 6;
    animState = 34;
    runAction(Sequence::createWithTwoActions(DelayTime::create(5.0f),
                                             CallFunc::create([this] { run(victoryFinishCallback); })));
}
