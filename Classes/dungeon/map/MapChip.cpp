/*
 * Keeps the state of one floor cell's sprite and changes it in place. A chip is created with only
 * a picture, then positioned, then filled by initialize, which places the body where the chip
 * stands. A hit takes two steps: doom stores the damage and a delay, and destroy later subtracts
 * the damage and reports whether the chip broke. Conversions drop the old body before they
 * initialize again, while rebirth turns the cell into a hidden road. The Box2D body, border pieces
 * and crack sprite are all tied to the chip and must be renewed or removed with it.
 */
#include "dungeon/map/MapChip.h"

#include <box2d/box2d.h>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

int intOf(const engine::VariantMap& record, const char* key) {
    return engine::valueOf(record, key).asInt();
}
float floatOf(const engine::VariantMap& record, const char* key) {
    return engine::valueOf(record, key).asFloat();
}
bool boolOf(const engine::VariantMap& record, const char* key) {
    return engine::valueOf(record, key).asBool();
}

}  // namespace

// Returns an autoreleased chip, so the caller has to retain it or give it a parent. When the
// texture setup fails, the chip is deleted and null comes back.
MapChip* MapChip::createWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
    auto* chip = new MapChip();
    if (chip->initWithTexture(texture, rect, rotated)) {
        chip->autorelease();
        return chip;
    }
    delete chip;
    return nullptr;
}

MapChip::~MapChip() = default;

// The chip must already stand at its final position, because the origin and the body are both
// taken from it. A body from an earlier call has to be destroyed first, since initPhysicsBody
// overwrites the pointer.
void MapChip::initialize(engine::VariantMap record, int index, int c, int r, b2World* world) {
    originX = getPositionX();
    originY = getPositionY();
    setTag(1);
    setCascadeColorEnabled(true);

    id = intOf(record, "id");
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    isDestroy = boolOf(record, "isDestroy");
    isMagicDestroy = boolOf(record, "isMagicDestroy");
    tileType = intOf(record, "tileType");
    if (tileType == TileRoad) setVisible(false);

    isPass = boolOf(record, "isPass");
    life = intOf(record, "life");
    inTouchRange = true;
    cellIndex = index;
    column = c;
    row = r;
    isTouched = false;
    isTargeted = false;
    setActive(false);

    setAttribute(intOf(record, "attribute"));
    isAttributeTimed = false;

    condition = intOf(record, "condition");
    sendTime = floatOf(record, "sendtime");
    anti = intOf(record, "anti");
    myTime = floatOf(record, "mytime");
    transformTime = 0.0f;
    isTransforming = false;
    state = intOf(record, "state");
    tranceId = intOf(record, "tranceId");
    feverType = intOf(record, "feverType");

    manaValue = 0;
    manaType = intOf(record, "manaType");
    goldValue = 0;
    goldType = intOf(record, "goldType");
    monsterTileId = 0;
    monsterType = 0;
    secretType = intOf(record, "secretType");
    rarity = 0;
    fileName = engine::valueOf(record, "fileName").asString();

    isDoomed = false;
    doomTimer = 0.0f;
    hitFeverType = 0;
    damage = 0;
    doomOrder = 0;
    nextAttribute = 0;
    isAttack = boolOf(record, "isAttack");
    power = intOf(record, "power");
    isVanishing = false;
    attackDirection = 0;
    isDrying = false;
    // Derived from the id, not read from the record. mine() and a finished dry() clear it.
    isArmed = id == 63 || id == 3;

    physicsBody = boolOf(record, "physicsBody");
    isDynamic = boolOf(record, "isDynamic");
    // Has to follow the two flags above: isDynamic picks the body type and box, physicsBody
    // decides whether the body is enabled.
    initPhysicsBody(world);
    totalDamage = 0;
    initCrack();
}

void MapChip::initPhysicsBody(b2World* world) {
    body = nullptr;
    bodyWorld = world;
    if (!world) return;
    b2BodyDef def;
    // Box2D works in metres, so points are divided by 32: a chip at x 320 gets a body at 10.
    def.position.Set(getPositionX() / kPtmRatio, getPositionY() / kPtmRatio);
    def.angle = 0.0f;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    if (isDynamic) {
        def.type = b2_dynamicBody;
        def.fixedRotation = true;
        def.bullet = true;
        def.gravityScale = 3.0f;
    } else {
        def.type = b2_staticBody;
        def.gravityScale = 1.0f;
    }
    // Lets code that holds only the body find its chip. The body therefore must not outlive the
    // chip.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body = world->CreateBody(&def);

    // SetAsBox takes half extents in metres: 1.25 x 2 x 32 gives the 80 points of a falling chip's
    // width, and 1.625 x 2 x 32 gives 104. CreateFixture copies the shape, so the local box may go
    // out of scope.
    b2PolygonShape box;
    // A falling chip is narrower and lower (80 x 104 points) than a resting one (104 x 104).
    if (isDynamic)
        box.SetAsBox(1.25f, 1.625f);
    else
        box.SetAsBox(1.625f, 1.625f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 1.0f;
    fixture.restitution = 0.0f;
    fixture.density = 10.0f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    body->CreateFixture(&fixture);
    // The body exists even without the physicsBody flag, but while disabled it takes no part in
    // collisions.
    if (!physicsBody) body->SetEnabled(false);
}

// With a null world the body is not destroyed, only forgotten. Box2D forbids destroying bodies
// during a world step, so callers must stay outside contact callbacks.
void MapChip::destroyPhysicsBody(b2World* world) {
    if (body && world) world->DestroyBody(body);
    body = nullptr;
}

// With life 3 and damage 1 the chip keeps life 2 and returns false; a second such hit leaves 1, a
// third 0 and returns true. The pending hit is cleared in either case. The caller has to act on
// true, as the chip does not turn itself into a road here.
bool MapChip::destroy() {
    life -= damage;
    isDoomed = false;
    doomTimer = 0.0f;
    totalDamage += damage;
    if (attribute == 2) life = 0;  // frozen: any hit breaks it
    // Applied after the frozen test, so the attribute the chip had before this hit decides whether
    // it shatters. 0 means the hit brings no new attribute and the present one stays.
    if (nextAttribute != 0) setAttribute(nextAttribute);
    if (life > 0) return false;
    // Also cancels a pending attribute reset, dry-up or blow, whose callbacks would otherwise
    // still run on the broken chip.
    stopAllActions();
    if (secretType != 0)
        engine::log("secretBlockDestroy mana:%d gold:%d monster:%d", manaType, goldType, monsterType);
    return true;
}

// Loads the timer only if isTransforming was set beforehand; otherwise the call has no effect.
void MapChip::transform() {
    if (isTransforming) transformTime = myTime;
}

void MapChip::returnTransform() {}

void MapChip::hide(int) {}

// The delay runs as an action on the chip, so stopAllActions cancels it. The world pointer is
// captured as it is and has to stay valid until the delay ends.
void MapChip::dry(b2World* world) {
    engine::log("-- Dry Fountain Start --");
    isDrying = true;
    runAction(engine::Sequence::create(engine::DelayTime::create(myTime),
                                       engine::CallFunc::create([this, world] {
                                           engine::log("-- Dry Fountain Finish --");
                                           isArmed = false;
                                           rebirth(world);
                                       }),
                                       nullptr));
}

// The callback is looked up when the second is over, so it may be set after this call; an empty
// one is skipped.
void MapChip::blow() {
    engine::log("-- Blow Start --");
    isAttack = true;
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this] {
                                           if (blowFinishCallback) blowFinishCallback();
                                       }),
                                       nullptr));
}

void MapChip::explosion() {
    engine::log("-- Explosion Start --");
}
void MapChip::call() {
    engine::log("-- Call Start --");
}
void MapChip::fall() {
    engine::log("-- Fall Start --");
}
void MapChip::bind() {
    engine::log("-- Bind Start --");
}

// The body and border pieces go first, while body and cellIndex still describe the old chip. The
// chip keeps its cell, and the picture is shown last because initialize reads fileName from the
// record.
void MapChip::changeMonster(engine::VariantMap record, b2World* world) {
    destroyPhysicsBody(world);
    destroyWing(cellIndex);
    initialize(std::move(record), cellIndex, column, row, world);
    showFrame(fileName);
}

// The chip's anchor is its centre, as is the body's origin, so the position needs scaling only: 10
// metres becomes 320 points.
void MapChip::update() {
    if (physicsBody && isDynamic && body) {
        const b2Vec2& p = body->GetPosition();
        setPosition(p.x * kPtmRatio, p.y * kPtmRatio);
    }
}

void MapChip::setAttribute(int value) {
    attribute = value;
}

void MapChip::setActive(bool value) {
    active = value;
}

void MapChip::initAttribute() {
    setAttribute(0);
    isAttributeTimed = false;
}

void MapChip::setAttribute(int value, float duration, float) {
    setAttribute(value);
    isAttributeTimed = true;
    auto* reset = engine::Sequence::create(engine::DelayTime::create(duration),
                                           engine::CallFunc::create([this] { initAttribute(); }), nullptr);
    // Tagged with the attribute's value, so the pending reset can be found or stopped by that
    // number.
    reset->setTag(value);
    runAction(reset);
}

// Only records the hit; destroy() applies it. With step 0.5, order 3 waits 1.5 seconds and order 0
// does not wait. A second call before the hit lands replaces the first instead of adding to it.
bool MapChip::doom(float step, int order, int hitDamage, int feverTypeOfHit, int attributeAfter) {
    isDoomed = true;
    doomTimer = static_cast<float>(order) * step;
    damage = hitDamage;
    doomOrder = order;
    hitFeverType = feverTypeOfHit;
    nextAttribute = attributeAfter;
    return true;
}

// The chip hits itself with its own power. Order 1 makes the delay exactly myTime, and the final 0
// leaves the attribute as it is.
void MapChip::vanish() {
    isVanishing = true;
    doom(myTime, 1, power, 0, 0);
}

void MapChip::mine() {
    isArmed = false;
    doom(myTime, 1, power, 0, 0);
}

void MapChip::showFrame(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name + ".png");
    if (!frame) {
        engine::log("MapChip: no sprite frame %s.png", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void MapChip::rareChange(int value, const std::string& name) {
    rarity = value;
    fileName = name;
    engine::log("RareChange:%d :%s", value, name.c_str());
    showFrame(name);
}

bool MapChip::changeItem(int kind, engine::VariantMap record, b2World* world) {
    if (kind == 0) return false;
    destroyPhysicsBody(world);
    initialize(std::move(record), cellIndex, column, row, world);
    showFrame(fileName);
    return true;
}

// The body pointer, border pieces and crack are removed as well as the flags, so nothing of the
// old content keeps colliding or showing. Clearing physicsBody also stops update() from following
// a body.
void MapChip::rebirth(b2World* world) {
    showFrame(kRoadFrame);
    fileName = kRoadFrame;
    tileType = TileRoad;
    setVisible(false);
    isTouched = false;
    isPass = true;
    isDestroy = false;
    physicsBody = false;
    setAttribute(0);
    anti = 0;
    life = 0;
    isDoomed = false;
    doomTimer = 0.0f;
    manaValue = 0;
    manaType = 0;
    goldValue = 0;
    goldType = 0;
    monsterTileId = 0;
    monsterType = 0;
    condition = 0;
    totalDamage = 0;
    initAttribute();
    destroyPhysicsBody(world);
    destroyWing(cellIndex);
    destroyCrack();
}

// Resets the flags without removing any sprites, so it belongs before the first createFin; later
// on destroyWing does the removing.
void MapChip::initFin() {
    finShown.fill(false);
    finInitialised = false;
}

// A side that already has its piece is left alone, so repeated calls do not stack sprites.
void MapChip::createFin(int side, int index, float px, float py, const std::string& frameName) {
    if (side < 0 || side > 3 || finShown[side]) return;
    engine::Sprite* fin = engine::Sprite::createWithSpriteFrameName(frameName);
    fin->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    fin->setPosition(px, py);
    addChild(fin, -1800, finTag(index, side));
    fin->setGlobalZOrder(-1800.0f);
    fins[side] = fin;
    finShown[side] = true;
}

// The index must be the one given to createFin, because the tags are built from it: cell 3, bottom
// side is (3 + 25) * 4 + 2 = 114.
void MapChip::destroyWing(int index) {
    for (int side = 0; side < 4; ++side) {
        if (!finShown[side]) continue;
        removeChildByTag(finTag(index, side), true);
        fins[side] = nullptr;
        finShown[side] = false;
    }
}

// Runs on each initialize, so the former crack sprite is removed first. The new one stays hidden
// until updateCrack.
void MapChip::initCrack() {
    if (crackSprite) {
        removeChild(crackSprite, true);
        crackSprite = nullptr;
    }
    crackSprite = engine::Sprite::create();
    crackSprite->setVisible(false);
    addChild(crackSprite, -1750);
    crackSprite->setGlobalZOrder(-1750.0f);
    crackSprite->setPosition(64.0f, 64.0f);
}

void MapChip::updateCrack(const std::string& frameName) {
    if (!crackSprite) return;
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName + ".png");
    if (frame) {
        crackSprite->setSpriteFrame(frame);
    } else {
        engine::log("MapChip: no crack frame %s.png", frameName.c_str());
    }
    crackSprite->setVisible(true);
}

// Swaps in the road frame before hiding, so the old crack picture is not kept.
void MapChip::destroyCrack() {
    updateCrack(kRoadFrame);
    if (crackSprite) crackSprite->setVisible(false);
}

void MapChip::touchEvent() {
    engine::log("*****TOUCH SPRITE*****");
    engine::log("X:%d,Y:%d", column, row);
    isTouched = true;
    if (tileType == TileBlock) isTargeted = true;
}
