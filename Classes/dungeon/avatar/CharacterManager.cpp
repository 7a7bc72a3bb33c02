/*
 * Carries a tap to its outcome in stages: characterAction() picks a route and a destination cell
 * and starts the walk, then the avatar's callbacks settle the walk, the dig or the pick-up and
 * release MapMaker::isTouchProcessing for the next tap. Between callbacks, update() derives the
 * avatar's cell again, heals, picks resting poses and advances the closing sequence. These stages
 * share targetChipId, moveCellId and the avatar's flags, so a change to one stage must respect
 * what the others read. In a run, gameInit() and getPositionData() come before
 * initStartPosition(), which uses the body and the start tile.
 */
#include "dungeon/avatar/CharacterManager.h"

#include <algorithm>
#include <cmath>

#include "Util/Kob_SoundManager.h"
#include "anime/EffectManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "dungeon/GameManager.h"
#include "dungeon/avatar/AnimeCharacter.h"
#include "dungeon/avatar/Weapon.h"
#include "dungeon/guardian/GhostManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "dungeon/run/BackGroundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "startup/TutorialManager.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

constexpr const char* kAvatarFrame = "chip_00_path.png";

// A missing frame gives a stand-in sprite, so there is always an avatar.
AnimeCharacter* makeAvatar() {
    return AnimeCharacter::create(kAvatarFrame);
}

// A missing key reads as 0, so callers can't tell an absent value from a stored zero.
int intOf(const VariantMap& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? 0 : it->second.asInt();
}

}  // namespace

CharacterManager* CharacterManager::getInstance() {
    static CharacterManager* instance = new CharacterManager();
    return instance;
}

// Shares the reset path so that an avatar already exists before init() runs; the methods here use
// `avatar` without a null check.
CharacterManager::CharacterManager() {
    resetForTesting();
}

void CharacterManager::resetForTesting() {
    world = nullptr;
    touchedCellId = targetChipId = touchedDynamicChipId = moveCellId = -1;
    startX = startY = endX = endY = 0;
    startTileX = startTileY = endTileX = endTileY = 0;
    moveSpeedTable.clear();
    animationTypeTable.clear();
    actionTypeTable.clear();
    avatarTable.clear();
    // avatarHold owns the avatar and `avatar` is only a plain alias of it. Assigning the holder
    // drops its reference to the previous avatar, so the alias must be refreshed right after, here
    // and in init().
    avatarHold = makeAvatar();
    avatar = avatarHold.get();
    if (avatar) {
        // A fresh avatar stands on cell 0 with a full default pickaxe until a run places it.
        avatar->Character::initialize(nullptr);
        avatar->column = avatar->row = 0;
        avatar->setStartWeapon(50);
        avatar->initializeWorldParam();
    }
}

// --- Set-up ---------------------------------------------------------------------------------------------

int CharacterManager::init() {
    engine::log("-- Character Manager Init --");
    // The frames are loaded before makeAvatar(), which asks for its sprite by frame name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("mapData/chip_00.plist");
    avatarTable = MasterDataManager::getInstance()->getMasterTable(kAvatarTable);
    avatarHold = makeAvatar();
    avatar = avatarHold.get();
    avatar->initializeWorldParam();
    return 1;
}

int CharacterManager::gameInit(b2World* runWorld) {
    engine::log("-- CharacterManager init --");
    world = runWorld;
    // The world keeps a bare pointer to its listener, which stays valid because this singleton is
    // never destroyed. With a null world no contacts are reported and the avatar is initialized
    // without one.
    if (world) world->SetContactListener(this);
    // The same avatar serves run after run, so children left from the previous one are removed
    // before it is initialized again.
    avatar->removeAllChildrenWithCleanup(true);
    avatar->initialize(world);
    MasterDataManager* master = MasterDataManager::getInstance();
    moveSpeedTable = master->getMasterTable(kMoveSpeedTable);
    animationTypeTable = master->getMasterTable(kAnimationTypeTable);
    actionTypeTable = master->getMasterTable(kActionTypeTable);
    return 1;
}

// Finds the "start" and "end" objects of the map and stores each both as a tile and as a point.
// Objects that aren't maps or have no name are skipped, a repeated name overwrites the earlier
// one, and a name that never appears leaves its old values in place. With 10 columns, an object in
// the leftmost tile gets column 9; a start on row 3 gets startY = 1034 - 318 = 716.
void CharacterManager::getPositionData(int columnCount, int rowCount, const engine::TMXObjectGroup* group) {
    if (group) {
        for (const Variant& object : group->getObjects()) {
            if (object.getType() != Variant::Type::MAP) continue;
            const VariantMap& map = object.asVariantMap();
            const auto name = map.find("name");
            if (name == map.end()) continue;
            // Columns are counted from the right edge, rows from the top (y arrives counted upward).
            const int column = columnCount - intOf(map, "x") / MapMaker::kTilePixels - 1;
            const int row = rowCount - intOf(map, "y") / MapMaker::kTilePixels - 1;
            const std::string which = name->second.asString();
            if (which == "start") {
                startTileX = column;
                startTileY = row;
                startX = column * kCell;
                startY = 1034 - kCell * row;
            } else if (which == "end") {
                endTileX = column;
                endTileY = row;
                endX = column * kCell;
                endY = 1034 - kCell * row;
            }
        }
    }
    engine::log("sX:%d sY:%d sTileX:%d sTileY:%d eX:%d eY:%d eTileX:%d eTileY:%d", startX, startY, startTileX,
                startTileY, endX, endY, endTileX, endTileY);
}

// Moves the node and its body together, the node in points and the body in metres (points divided
// by kPtmRatio); moving just one would leave the picture and the physics apart. The column and row
// are set as well, so a route can be asked for before the first update() derives them.
void CharacterManager::initStartPosition() {
    const float x = static_cast<float>(startX) - 5 + 0.5f * avatar->getContentSize().width;
    avatar->setPosition(x, static_cast<float>(startY));
    if (b2Body* body = avatar->getBody())
        body->SetTransform(
            b2Vec2(x / Character::kPtmRatio, static_cast<float>(startY) / Character::kPtmRatio), 0);
    avatar->column = startTileX;
    avatar->row = startTileY;
    engine::log("startX:%f",
                static_cast<double>(static_cast<float>(startX) + 0.5f * avatar->getContentSize().width));
}

void CharacterManager::initStartPickel(int life) {
    avatar->setStartWeapon(life);
}

void CharacterManager::parentAdd(engine::Node* layer) {
    layer->addChild(avatar, kAvatarZ);
    avatar->setGlobalZOrder(static_cast<float>(kAvatarZ));
}

// --- Taps -----------------------------------------------------------------------------------------------

bool CharacterManager::characterAction() {
    engine::log("-- characterAction --");
    MapMaker* maker = MapMaker::getInstance();
    if (!maker->isTouchProcessing) return false;
    if (avatar->isMoving || avatar->isDigPending || avatar->isRecovering || avatar->isCasting) return false;
    const MapFilter* touched = maker->filterAt(touchedCellId);
    if (touchedCellId == -1 || !touched) {
        engine::log("characterAction Touch Error");
        return false;
    }
    std::string route;
    std::string side;
    if (targetChipId == -1) {
        engine::log("---Load Touch---");
        // The route is a string of digits, one per cell: '0' right, '1' down, '2' left, '3' up.
        // getTargetDirection() numbers its directions differently, so the two must not be mixed.
        route = maker->getMapPass(avatar->column, avatar->row, touched->column, touched->row);
        moveCellId = touchedCellId;
        if (route == "miss") {
            engine::log("--Cant through!!--");
            maker->isTouchProcessing = false;
            return false;
        }
    } else {
        engine::log("---Block Touch---");
        const std::vector<std::string> around =
            maker->getMapPassAround(avatar->column, avatar->row, touched->column, touched->row);
        // The first element is the side of the chip to stand on and the second is the route there.
        // A list that is too short reads as "miss", so an incomplete answer is refused like a
        // blocked one.
        side = around.size() > 0 ? around[0] : "miss";
        route = around.size() > 1 ? around[1] : "miss";
        if (route == "miss") {
            engine::log("--Cant Destroy!!--");
            maker->isTouchProcessing = false;
            return false;
        }
        moveCellId = maker->getNewTargetId(touchedCellId, side);
        const MapChip* target = maker->chipAt(targetChipId);
        // Must come before setGroundInfo() below, which reads isDigPending and moveCellId to turn
        // the end of a climb towards the block. A missing chip passes type 0, which marks no
        // action.
        setNextActionType(target ? target->tileType : 0);
    }
    engine::log("targetId:%d moveId:%d astarPath:%s", targetChipId, moveCellId, route.c_str());
    // An avatar still falling is first lined up with the cell it was last found in, so the walk
    // doesn't start from a point between cells.
    if (avatar->isInAir) {
        if (const MapFilter* here = maker->filterAt(avatar->cellIndex))
            avatar->coordinateUpdate(std::trunc(here->x), std::trunc(here->y));
    }
    // One entry per route digit in both lists, since step i of the walk is described by element i
    // of each.
    std::vector<int> groundInfo(route.size(), 0);
    std::vector<int> conditionInfo(route.size(), 0);
    setGroundInfo(route, groundInfo);
    setConditionInfo(route, conditionInfo);
    avatar->move(route, groundInfo, conditionInfo, animationTypeTable, actionTypeTable, moveSpeedTable, side);
    EffectManager::getInstance()->setBlockEffect(
        21, engine::Vec2(std::trunc(touched->x), std::trunc(touched->y)));
    return true;
}

void CharacterManager::longTapAction() {
    avatar->specialAttack();
}

void CharacterManager::longTapBeganAction() {
    avatar->charge();
}

// Marks what follows the walk: type 1 a pick-up, type 2 a dig, and other types nothing. The dig
// mark also blocks new taps in characterAction() until onAttackFinish() clears it.
void CharacterManager::setNextActionType(int tileType) {
    if (tileType == 1) {
        engine::log("Next Item Get");
        avatar->isItemPending = true;
    } else if (tileType == 2) {
        engine::log("Next Attack");
        avatar->isDigPending = true;
    }
}

// --- The avatar's callbacks -----------------------------------------------------------------------------

void CharacterManager::installCallbacks() {
    avatar->stepCallback = [this] { onStep(); };
    avatar->moveFinishCallback = [this] { onMoveFinish(); };
    avatar->attackFinishCallback = [this] { onAttackFinish(); };
    avatar->itemGetCallback = [this] { onItemGet(); };
    avatar->specialAttackFinishCallback = [this] { onSpecialAttackFinish(); };
    avatar->recoverFinishCallback = [this] { onRecoverFinish(); };
    avatar->magicFinishCallback = [this] { onMagicFinish(); };
    avatar->victoryFinishCallback = [this] { onVictoryFinish(); };
}

// Snaps the avatar onto the destination cell, so small errors of the walk don't add up over many
// taps. If moveCellId names no cell, the position is left alone but the walk still counts as
// finished.
void CharacterManager::onMoveFinish() {
    engine::log("-- Chara Move Finish --");
    MapMaker* maker = MapMaker::getInstance();
    maker->resetIsTouchedMapChip();
    if (const MapFilter* cell = maker->filterAt(moveCellId)) {
        avatar->column = cell->column;
        avatar->row = cell->row;
        const float x = std::trunc(cell->x);
        const float y = std::trunc(cell->y) - 3;
        avatar->setPosition(x, y);
        if (b2Body* body = avatar->getBody()) {
            body->SetTransform(b2Vec2(x / Character::kPtmRatio, y / Character::kPtmRatio), 0);
            // SetTransform() doesn't wake a sleeping body, and a sleeping one would hang in place
            // even with nothing under it.
            body->SetAwake(true);
        }
    }
    avatar->isMoving = false;
    // With a dig pending the touch stays held, and the dig direction is taken from the cell just
    // reached. `facing` accepts only 1 (right) or 3 (left), so a block above or below keeps the
    // previous facing.
    if (avatar->isDigPending) {
        const int d = getTargetDirection(avatar->column, avatar->row);
        avatar->digDirection = d;
        if (d == 1 || d == 3) avatar->facing = d;
    } else {
        maker->isTouchProcessing = false;
    }
}

// Runs between the cells of a walk. The cell is refreshed first, because the check for a chip in
// the way starts from cellIndex and looks one step further along stepDirection.
void CharacterManager::onStep() {
    engine::log("-- Chara Step  --");
    updateCharacterCoordinate();
    if (checkIsMoveNextPath(avatar->cellIndex, avatar->stepDirection)) return;
    engine::log("--  Step Cancel --");
    // The walk stops short of its goal, so moveCellId is replaced by the cell at the current
    // position before cancel(). Otherwise onMoveFinish() would snap the avatar to the old
    // destination, beyond the chip that stopped it.
    moveCellId = MapMaker::getInstance()->getNewTargetId(
        std::trunc(avatar->getPositionX() - static_cast<float>(avatar->bodyWidth / 2)),
        std::trunc(avatar->getPositionY() - static_cast<float>(avatar->bodyHeight / 2)));
    engine::log("moveId:%d", moveCellId);
    avatar->cancel();
}

// Ends a dig in one of three ways: refused with attackEnd(false), the goal block with the start of
// the closing sequence, or an ordinary block. Both successful ways cost the pickaxe life through
// downWeaponLife(); a refusal costs none. The touch is not released here but in onRecoverFinish(),
// which also judges whether the pickaxe is now empty.
void CharacterManager::onAttackFinish() {
    engine::log("-- Chara Attack Finish --");
    avatar->isDigPending = false;
    Kob_SoundManager::PlaySound(33);
    MapMaker* maker = MapMaker::getInstance();
    Weapon* weapon = avatar->getWeapon();
    const int t = targetChipId;
    if (!maker->isDestroyBlock(t) || maker->isMagicDestroyBlock(t) || maker->isDeathBlock(t) ||
        weapon->life <= 0) {
        avatar->attackEnd(false);
        return;
    }
    if (maker->checkCanopy(t)) {
        weapon->downWeaponLife();
        maker->canopyDestroyBlock(avatar->feverType);
        // From here on an empty pickaxe no longer kills: setDamage() and onRecoverFinish() both
        // test this flag. Using up the last of the life on the goal block therefore still finishes
        // the run.
        avatar->isCoolDown = true;
        // Starts the state machine in updateCoolDownAction(), which ignores every state other than
        // 1, 2 and 4.
        avatar->actionState = 1;
        BackGroundManager::getInstance()->playVictoryAnime();
        EffectManager::getInstance()->setScreenEffect(1, 4.0f, 2, 1);
        if (Guardian* guardian = GuardianManager::getInstance()->guardian) guardian->actionJoy();
        Kob_SoundManager::PlaySound(19);
        GhostManager::getInstance()->killGhost(1);
        avatar->attackEnd(true);
        return;
    }
    maker->destroyBlock(t, 0.0f, 0, avatar->power * weapon->power, avatar->feverType, 0);
    maker->resetIsTargetedMapChip();
    weapon->downWeaponLife();
    avatar->attackEnd(true);
}

// Uses the same destroy call as a dig but without downWeaponLife(), so a pick-up costs no pickaxe
// life. The target id is read once at the top, so the look-up after resetIsTargetedMapChip() still
// concerns the chip that was picked up.
void CharacterManager::onItemGet() {
    engine::log("-- Chara ItemGet Finish --");
    MapMaker* maker = MapMaker::getInstance();
    const int t = targetChipId;
    if (maker->isDestroyBlock(t) && !maker->isMagicDestroyBlock(t) && !maker->isDeathBlock(t)) {
        maker->destroyBlock(t, 0.0f, 0, avatar->power * avatar->getWeapon()->power, avatar->feverType, 0);
        maker->resetIsTargetedMapChip();
    }
    avatar->isItemPending = false;
    maker->isTouchProcessing = false;
    const MapChip* chip = maker->chipAt(t);
    showFirstAction(chip ? chip->id : -1);
}

void CharacterManager::onSpecialAttackFinish() {
    engine::log("-- Chara Special Attack Finish --");
    avatar->isSpecialAttacking = false;
    MapMaker::getInstance()->rollingDestroyBlock(static_cast<int>(avatar->getPositionX()),
                                                 static_cast<int>(avatar->getPositionY()), 1,
                                                 avatar->feverType);
}

void CharacterManager::onRecoverFinish() {
    engine::log("-- Chara Recover Finish --");
    MapMaker* maker = MapMaker::getInstance();
    avatar->isRecovering = false;
    maker->isTouchProcessing = false;
    showFirstAction(maker->lastDestroyedChipId);
    // Death from the last blow is decided here rather than in onAttackFinish(), so the recovery
    // plays out before the avatar counts as dead.
    if (avatar->getWeapon()->life <= 0 && !avatar->isCoolDown) avatar->isDead = true;
}

void CharacterManager::onMagicFinish() {
    engine::log("-- Chara Magic Finish --");
    avatar->isCasting = false;
    // The same resting poses as in updateCharacterPhysicsBody(): 10 facing left, 0 otherwise.
    avatar->animState = avatar->facing == 3 ? 10 : 0;
    MapMaker::getInstance()->isTouchProcessing = false;
}

void CharacterManager::onVictoryFinish() {
    engine::log("-- Chara Victory Finish --");
    avatar->isVictoryPending = false;
    avatar->actionState = 7;
}

// --- Per frame ------------------------------------------------------------------------------------------

void CharacterManager::update(float dt) {
    avatar->update();
    updateCharacterCoordinate();
    updateCharacterHeel(dt);
    installCallbacks();
    updateCharacterPhysicsBody();
    updateCoolDownAction();
}

// Called each frame and also from onStep(). When no cell contains the avatar, the last known
// column, row and cell are kept.
void CharacterManager::updateCharacterCoordinate() {
    MapMaker* maker = MapMaker::getInstance();
    const int n = maker->getContainCoordinateDataId(avatar->getPosition());
    const MapFilter* cell = maker->filterAt(n);
    if (!cell) return;
    avatar->column = cell->column;
    avatar->row = cell->row;
    avatar->cellIndex = cell->cellIndex;
    if (maker->checkFountain(n)) {
        // lastFountainCell makes this an entry event: further frames on the same fountain neither
        // dry it again nor restart the timer. It isn't cleared on leaving, so coming back to the
        // same fountain starts no new healing until another one has been used.
        if (n != avatar->lastFountainCell) {
            maker->dryFountain(n);
            avatar->lastFountainCell = n;
            avatar->healTimer = 0;
            avatar->isHealing = true;
            if (!TutorialManager::getInstance()->getFirstAction(4))
                GameManager::getInstance()->showFirstAction(4);
        }
    } else if (maker->checkMineMonster(n)) {
        maker->mineMonster(n);
        setDamage(1);
    } else {
        avatar->isHealing = false;
    }
}

// The timer starts at 0 on entering a fountain and has to reach a full second first. With dt =
// 0.25 the first three frames only add time, and the fourth reaches 1.0 and heals.
void CharacterManager::updateCharacterHeel(float dt) {
    if (!avatar->isHealing) return;
    avatar->healTimer += dt;
    if (avatar->healTimer < 1.0f) return;
    engine::log("-- Chara Heel --");
    avatar->heel(1, 1.0f);
    PlayerManager::getInstance()->completeIsRecover();
}

// Despite the name it changes no body directly; it picks the pose of an avatar with nothing to do.
// Every action flag is tested first, because an action sets its own pose and this would overwrite
// it on the next frame.
void CharacterManager::updateCharacterPhysicsBody() {
    Character* a = avatar;
    if (a->isMoving || a->isCharging || a->isSpecialAttacking || a->isDigPending || a->isRecovering ||
        a->isVictoryPending || a->isCasting)
        return;
    if (a->isInAir) {
        a->animState = a->facing == 3 ? 7 : 6;
    } else {
        a->landing();
        a->animState = a->facing == 3 ? 10 : 0;
    }
}

// Advances at most one state per frame after the goal block breaks. State 1 waits for an open cell
// below the avatar, state 2 until a probe raised by bodyHeight finds no open cell under it, and
// state 4 starts the run to the end tile. State 5 then idles here, and onVictoryFinish() sets 7.
void CharacterManager::updateCoolDownAction() {
    const int x = static_cast<int>(avatar->getPositionX());
    const int y = static_cast<int>(avatar->getPositionY());
    switch (avatar->actionState) {
        case 1:
            if (checkOnGround(x, y) > 0) avatar->actionState = 2;
            break;
        case 2:
            if (checkOnGround(x, y + avatar->bodyHeight) == 0) avatar->actionState = 4;
            break;
        case 4: {
            engine::log("landing");
            // Must precede getTargetDirection(), which reads targetChipId: the end tile takes the
            // place of the tapped chip, so the result points from the avatar to the exit.
            targetChipId = moveCellId = MapMaker::getInstance()->getMapChipId(endTileX, endTileY);
            const int d = getTargetDirection(avatar->column, avatar->row);
            engine::log("targetId:%d dir:%d", targetChipId, d);
            avatar->setPosition(avatar->getPositionX(), avatar->getPositionY() - 3);
            avatar->lastRun(static_cast<float>(endX), std::trunc(avatar->getPositionY()), d);
            avatar->actionState = 5;
            break;
        }
        default:
            break;
    }
}

// Type and time are cleared along with the flag, since feverType is passed to the destroy calls
// and would otherwise still affect later blocks.
void CharacterManager::updateCharacterFever(float dt) {
    if (!avatar->isFever) return;
    avatar->feverTime -= dt;
    if (avatar->feverTime > 0) return;
    engine::log("-- Fever End --");
    avatar->feverTime = 0;
    avatar->feverType = 0;
    avatar->isFever = false;
}

bool CharacterManager::checkCharacterDie() const {
    return avatar->isDead;
}

bool CharacterManager::checkCharacterDamage() const {
    return avatar->isDamaged;
}

bool CharacterManager::getCoolDown() const {
    return avatar->isCoolDown;
}

// Life stops at 0: with life 3 and amount 5 it becomes 0, while lastDamage still records the full
// -5. The hurt reaction runs in either case, even on a fatal hit or in the closing phase.
void CharacterManager::setDamage(int amount) {
    Weapon* weapon = avatar->getWeapon();
    int life = weapon->life - amount;
    if (life <= 0) {
        life = 0;
        if (!avatar->isCoolDown) avatar->isDead = true;
    }
    weapon->life = life;
    avatar->lastDamage = -amount;
    avatar->damage();
    if (Guardian* guardian = GuardianManager::getInstance()->guardian) guardian->actionSurprise();
    if (!TutorialManager::getInstance()->getFirstAction(3)) GameManager::getInstance()->showFirstAction(3);
}

// Returns nothing despite its name. A chip with feverType 0 leaves a running fever untouched,
// while any other type replaces it, with the time cut to whole units (7.9 becomes 7).
void CharacterManager::getFeverTime(int cell) {
    const MapChip* chip = MapMaker::getInstance()->chipAt(cell);
    if (!chip || chip->feverType == 0) return;
    engine::log("-- Fever Start --");
    avatar->feverType = chip->feverType;
    avatar->isFever = true;
    avatar->feverTime = std::trunc(chip->sendTime);
}

void CharacterManager::characterMagic(float duration) {
    avatar->magic(duration);
}

// Passes duration and value on to the avatar's effect for that tag. The second argument is
// ignored, and an unknown type does nothing.
void CharacterManager::magicDoping(int type, int, float duration, float value) {
    engine::log("-- Magic Doping --");
    switch (type) {
        case Character::PowerUpTag:
            avatar->powerUp(type, duration, value);
            break;
        case Character::LightTag:
            avatar->light(type, duration, value);
            break;
        case Character::BarrierTag:
            avatar->barrier(type, duration, value);
            break;
        case Character::LifeGuardTag:
            avatar->lifeGuard(type, duration, value);
            break;
        case Character::BindTag:
            avatar->bind(type, duration, value);
            break;
        case Character::GoldUpTag:
            avatar->goldUp(type, duration, value);
            break;
        default:
            break;
    }
}

void CharacterManager::procReborn(int life) {
    avatar->isDead = false;
    Weapon* weapon = avatar->getWeapon();
    // With a maximum of 50, a life of 80 gives 50 and a negative one gives 0. std::clamp needs
    // maxLife to be 0 or more.
    weapon->life = std::clamp(life, 0, weapon->maxLife);
}

// Returns the tutorial id, or -1 when this item has none to show. The display is delayed by an
// eighth of a second, so the lambda takes id by value: it runs after this call has returned.
int CharacterManager::showFirstAction(int itemId) {
    const int id = TutorialManager::getInstance()->checkGetItemFirstAction(itemId);
    if (id == -1) return -1;
    avatar->runAction(engine::Sequence::createWithTwoActions(
        engine::DelayTime::create(0.125f),
        engine::CallFunc::create([id] { GameManager::getInstance()->showFirstAction(id); })));
    return id;
}

// --- Appearance look-ups --------------------------------------------------------------------------------

const Variant& CharacterManager::avatarElement(int row, const char* column, int element) const {
    if (row < 0 || row >= static_cast<int>(avatarTable.size())) return Variant::Null;
    const Variant& r = avatarTable[static_cast<size_t>(row)];
    if (r.getType() != Variant::Type::MAP) return Variant::Null;
    const auto it = r.asVariantMap().find(column);
    if (it == r.asVariantMap().end() || it->second.getType() != Variant::Type::VECTOR) return Variant::Null;
    const VariantList& list = it->second.asVariantList();
    if (element < 0 || element >= static_cast<int>(list.size())) return Variant::Null;
    return list[static_cast<size_t>(element)];
}

int CharacterManager::getAvatarId() const {
    return avatar->avatarId;
}

// "sex" is a single number rather than a list, so it can't go through avatarElement() and repeats
// the row checks here.
int CharacterManager::getAvatarSexFlag(int row) const {
    if (row < 0 || row >= static_cast<int>(avatarTable.size()) ||
        avatarTable[static_cast<size_t>(row)].getType() != Variant::Type::MAP)
        return 0;
    return intOf(avatarTable[static_cast<size_t>(row)].asVariantMap(), "sex");
}

int CharacterManager::getAvatarCellNo(int row, int element) const {
    return avatarElement(row, "cell_no", element).asInt();
}

std::string CharacterManager::getIconName(int row) const {
    return avatarElement(row, "icon", avatar->gender).asString();
}

std::string CharacterManager::getAvatarName() const {
    return avatarElement(avatar->avatarId, "name", avatar->gender).asString();
}

std::string CharacterManager::getProgressIconName() const {
    return avatarElement(avatar->avatarId, "progress_icon_name", avatar->gender).asString();
}

// Gives two entries per row in table order, so row r sits at 2r and 2r + 1. A missing texture
// still takes its place as an empty string, which keeps that indexing right.
std::vector<std::string> CharacterManager::getAvatarTextureList() const {
    std::vector<std::string> out;
    for (size_t row = 0; row < avatarTable.size(); ++row)
        for (int element = 0; element < 2; ++element)
            out.push_back(avatarElement(static_cast<int>(row), "avatar_texture", element).asString());
    return out;
}

// --- Contacts -------------------------------------------------------------------------------------------

bool CharacterManager::avatarContact(b2Contact* contact, int& side, engine::Node*& other) const {
    side = 0;
    other = nullptr;
    auto* nodeA = reinterpret_cast<engine::Node*>(contact->GetFixtureA()->GetBody()->GetUserData().pointer);
    auto* nodeB = reinterpret_cast<engine::Node*>(contact->GetFixtureB()->GetBody()->GetUserData().pointer);
    const bool avatarIsA = nodeA && nodeA->getTag() == Character::kAvatarTag;
    const bool avatarIsB = nodeB && nodeB->getTag() == Character::kAvatarTag;
    if (!avatarIsA && !avatarIsB) return false;
    // The manifold's normal is kept in the frame of whichever fixture the world made A; read it in the
    // world, turned to point from the other body to the avatar, so both orders mean the same.
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    // Box2D's normal points from A to B. With the avatar as A standing on a block, it is (0, -1),
    // and the sign change gives +1, the same as when the avatar is B. The comparisons are exact,
    // so a tilted normal leaves side at 0.
    const float ny = avatarIsA ? -manifold.normal.y : manifold.normal.y;
    if (ny == 1.0f)
        side = 1;
    else if (ny == -1.0f)
        side = -1;
    other = avatarIsA ? nodeB : nodeA;
    return true;
}

// Side 1 means landing; side -1 means something touched the avatar from above, which hurts only if
// it is the falling monster chip. The world is locked during this call, so code added here must
// not create or destroy bodies.
void CharacterManager::BeginContact(b2Contact* contact) {
    int side = 0;
    engine::Node* other = nullptr;
    if (!avatarContact(contact, side, other)) return;
    if (side == 1) {
        avatar->isInAir = false;
    } else if (side == -1) {
        if (const auto* chip = dynamic_cast<const MapChip*>(other); chip && chip->id == kFallMonsterId)
            setDamage(chip->power);
    }
}

void CharacterManager::EndContact(b2Contact* contact) {
    int side = 0;
    engine::Node* other = nullptr;
    if (avatarContact(contact, side, other) && side == 1) avatar->isInAir = true;
}
