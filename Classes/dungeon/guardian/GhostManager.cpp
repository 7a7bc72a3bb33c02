/*
 * Creates the run's ghosts and decides each frame which of them are in play. Ghosts from the
 * floor's objects and from the idle spawn go straight into the main list, while called ones wait
 * in a second list that update empties at its end. Each update colours a ghost by fog, wakes it
 * when it enters the screen band, gives it the avatar's position and then steps its state. The
 * lists hold references, so a ghost outlives a change of parent.
 */
#include "dungeon/guardian/GhostManager.h"

#include <algorithm>
#include <cmath>

#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/AnimeGhost.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"
#include "engine/base/VariantMap.h"
#include "engine/director/Director.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace {

// Settings by kind (0 placed, 1 called) and source.
struct GhostSettings {
    int homingMode;
    float homingTime, dashDelay, sleepTime, waitTime;
};
constexpr GhostSettings kPlacedSettings[] = {{Ghost::HomingWalk, 3.0f, 3.0f, 3.0f, 3.0f},
                                             {Ghost::HomingDash, 4.5f, 2.0f, 0.0f, 3.0f}};
// Reserved ghosts need no wait time, because update puts them straight into the homing state when
// they join.
constexpr GhostSettings kReservedSettings[] = {{Ghost::HomingWalk, 3.0f, 3.0f, 3.0f, 0.0f},
                                               {Ghost::HomingDash, 4.5f, 1.0f, 0.0f, 0.0f}};
constexpr int kDamage = 5;
constexpr float kBombDelay = 8.0f;
constexpr float kEquipTime = 0.2f;
// Map objects sit on a grid of 128-pixel tiles, placed by their centres.
constexpr float kObjectTile = 128.0f;
constexpr float kObjectHalf = 64.0f;
constexpr float kReserveSide = 384.0f;
constexpr float kReserveRise = 256.0f;
constexpr float kPopSide = 512.0f;
constexpr float kPopRise = 256.0f;
constexpr float kDesignHeight = 1334.0f;
constexpr int kCell = 106;

// Without an avatar this gives the origin, which the spawn code below reads as the left half of
// the screen, so ghosts then appear on the right.
engine::Vec2 avatarPosition() {
    const AnimeCharacter* avatar = CharacterManager::getInstance()->avatar;
    return avatar ? avatar->getPosition() : engine::Vec2();
}

}  // namespace

GhostManager* GhostManager::getInstance() {
    static GhostManager* instance = new GhostManager();
    return instance;
}

void GhostManager::init() {
    engine::log("-- GhostManager init --");
    popIntervals.fill(kPopInterval);
    popLevel = 0;
    ghosts.clear();
    MapMaker* maker = MapMaker::getInstance();
    const engine::TMXTiledMap* map = maker->getTmxMap();
    if (maker->enemyGroup && map) {
        const engine::Size tiles = map->getMapSize();
        for (const engine::Variant& object : maker->enemyGroup->getObjects()) {
            const engine::VariantMap& fields = object.asVariantMap();
            const float x = engine::valueOf(fields, "x").asFloat();
            const float y = engine::valueOf(fields, "y").asFloat();
            // Columns count from the floor's right edge, rows from its top.
            const int column = static_cast<int>(tiles.width - (x - kObjectHalf) / kObjectTile - 1.0f);
            const int row = static_cast<int>(tiles.height - (y - kObjectHalf) / kObjectTile - 1.0f);
            const int chip = maker->getMapChipId(column, row);
            if (chip < 0) {
                engine::log("-- GhostManager: no chip at (%d, %d) for a ghost --", column, row);
                continue;
            }
            setGhost(maker->getTargetMapChipPoint(chip), KindPlaced);
        }
    }
    idleFrames = 0;
    reservedGhosts.clear();
}

void GhostManager::addToLayer(Ghost* ghost, engine::Node* layer) {
    // A ghost already on this layer is left alone, so parentAdd can be repeated.
    if (!layer || ghost->getParent() == layer) return;
    // The caller's list must already hold the ghost, since leaving the old parent drops the
    // reference the node tree had.
    ghost->removeFromParent();
    layer->addChild(ghost, kGhostZ);
    ghost->setGlobalZOrder(static_cast<float>(kGhostZ));
}

void GhostManager::parentAdd(engine::Node* layer) {
    for (const engine::RefPtr<Ghost>& ghost : ghosts) addToLayer(ghost.get(), layer);
}

Ghost* GhostManager::makeGhost(int kind, bool reserved) {
    AnimeGhost* ghost = AnimeGhost::create(kGhostFrame);
    if (!ghost) return nullptr;
    ghost->initialize(kind);
    ghost->target = reserved ? avatarPosition() : ghost->getPosition();
    ghost->isActive = ghost->isMoving = ghost->isSleeping = false;
    ghost->setVisible(false);
    // Any kind other than KindCalled takes row 0, so an unknown kind behaves as a placed ghost
    // instead of reading past the table.
    const GhostSettings& s = (reserved ? kReservedSettings : kPlacedSettings)[kind == KindCalled ? 1 : 0];
    ghost->homingMode = s.homingMode;
    ghost->damage = kDamage;
    ghost->homingTime = s.homingTime;
    ghost->dashDelay = s.dashDelay;
    ghost->sleepTime = s.sleepTime;
    ghost->waitTime = s.waitTime;
    ghost->bombDelay = kBombDelay;
    ghost->equipTime = kEquipTime;
    return ghost;
}

Ghost* GhostManager::setGhost(const engine::Vec2& point, int kind) {
    Ghost* ghost = makeGhost(kind, false);
    if (!ghost) return nullptr;
    ghost->setPosition(point);
    // Stored before anything else happens to it, which gives the ghost an owner before the
    // overload below moves it into a layer.
    ghosts.emplace_back(ghost);
    return ghost;
}

Ghost* GhostManager::setGhost(const engine::Vec2& point, int kind, engine::Node* layer) {
    Ghost* ghost = setGhost(point, kind);
    if (ghost) addToLayer(ghost, layer);
    return ghost;
}

Ghost* GhostManager::setReserveGhost(const engine::Vec2& point, int kind) {
    Ghost* ghost = makeGhost(kind, true);
    if (!ghost) return nullptr;
    const float half = engine::Director::getInstance()->getVisibleSize().width * 0.5f;
    // With a visible width of 750, half is 375: an avatar at x = 100 puts the ghost at 759, and
    // one at x = 375 or more puts it at -9. Both lie just outside the screen.
    const float x = avatarPosition().x < half ? half + kReserveSide : half - kReserveSide;
    ghost->setPosition(x, point.y + kReserveRise);
    reservedGhosts.emplace_back(ghost);
    return ghost;
}

bool GhostManager::popGhost(engine::Node* layer) {
    // popLevel is a public field, so it is clamped before it is used as an index.
    const int level = std::clamp(popLevel, 0, kPopLevels - 1);
    // update calls this before it adds to idleFrames. From zero with an interval of 120, the spawn
    // therefore comes on the 121st still frame, and the count then goes on from 1, so the
    // following one comes 120 frames later.
    if (idleFrames < popIntervals[static_cast<size_t>(level)]) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float half = visible.width * 0.5f;
    const engine::Vec2 screen(avatarPosition().x < half ? half + kPopSide : half - kPopSide,
                              visible.height * 0.5f + kPopRise);
    // The spawn point is chosen on the screen, but a ghost's position is relative to its layer, so
    // it has to be converted while the layer is scrolled.
    const engine::Vec2 point = layer ? layer->convertToNodeSpace(screen) : screen;
    setGhost(point, KindCalled, layer);
    idleFrames = 0;
    popLevel = std::min(popLevel + 1, kPopLevels - 1);
    return true;
}

void GhostManager::applyFog(Ghost* ghost) {
    MapMaker* maker = MapMaker::getInstance();
    const int cell = maker->getContainCoordinateDataId(ghost->getPosition());
    // Outside the map's cells there is no fog to read, and the ghost keeps the colours it had.
    if (cell == -1) return;
    const MapFilter* filter = maker->filterAt(cell);
    // A cell without a filter counts as lit.
    const int level = filter ? filter->hideLevel : MapFilter::LevelLit;
    if (level == MapFilter::LevelHidden) {
        ghost->setBodyColor(0, 0, 0);
        ghost->setLampColor(128, 128, 128);
    } else if (level == MapFilter::LevelDimmed) {
        ghost->setBodyColor(64, 64, 64);
        ghost->setLampColor(255, 255, 255);
    } else {
        ghost->setBodyColor(255, 255, 255);
        ghost->setLampColor(255, 255, 255);
    }
}

void GhostManager::update(engine::Node* layer, bool scrolled) {
    const float scale = engine::Director::getInstance()->getVisibleSize().height / kDesignHeight;
    // The band follows the screen height: at 667 points the scale is 0.5 and the band runs from
    // -71.5 to 540.5.
    const float bottom = kBandBottom * scale;
    const float top = kBandTop * scale;
    // A ghost popped by this frame's idle spawn is first seen by the next frame.
    const std::vector<engine::RefPtr<Ghost>> frameGhosts = ghosts;
    for (const engine::RefPtr<Ghost>& held : frameGhosts) {
        Ghost* ghost = held.get();
        applyFog(ghost);
        const float y = layer ? layer->convertToWorldSpace(ghost->getPosition()).y : ghost->getPositionY();
        if (ghost->isActive) {
            // Refreshed before the step below, so homing, latching and riding use the avatar's
            // position of this frame.
            ghost->target = avatarPosition();
        } else {
            // A ghost that has gone stays gone; only one that has not yet been in play comes in.
            if (ghost->state == Ghost::StateGone || !(y > bottom && y < top)) continue;
            ghost->isActive = true;
            ghost->setVisible(true);
        }
        // Only ghosts that are placed, waiting or homing are dropped above the band. One that is
        // attaching, attached or bound goes on with its cycle, and leaving through the bottom
        // drops none.
        if (y > top && ghost->state < Ghost::StateAttaching) {
            ghost->isActive = false;
            ghost->state = Ghost::StateGone;
            ghost->setVisible(false);
            continue;
        }
        ghost->update();
    }
    if (!scrolled) {
        // The spawn test comes before the count, and a single scrolled frame resets both the count
        // and the level.
        popGhost(layer);
        ++idleFrames;
    } else {
        idleFrames = 0;
        popLevel = 0;
    }
    for (const engine::RefPtr<Ghost>& ghost : reservedGhosts) {
        ghosts.push_back(ghost);
        addToLayer(ghost.get(), layer);
        // Skips the placed and waiting states. The ghost is still inactive and hidden here; the
        // band test of a later update brings it into play.
        ghost->state = Ghost::StateHoming;
    }
    reservedGhosts.clear();
}

void GhostManager::killGhost(int mode) {
    for (const engine::RefPtr<Ghost>& ghost : ghosts) {
        if (!ghost->isActive) continue;
        ghost->stopAllActions();
        if (mode == 0) ghost->reject();
        // The ghost stays active until its next update, where the gone state clears the flag.
        if (mode == 1) ghost->state = Ghost::StateGone;
    }
    idleFrames = 0;
    popLevel = 0;
}

void GhostManager::bindGhost(float seconds) {
    for (const engine::RefPtr<Ghost>& ghost : ghosts) {
        if (!ghost->isActive) continue;
        ghost->stopAllActions();
        ghost->bindTime = seconds;
        // Only a request: the next update starts the bind action, which reads bindTime. The state
        // held before is not kept, so an attached ghost goes back to homing afterwards and has to
        // latch on again.
        ghost->state = Ghost::StateBindRequested;
    }
}

void GhostManager::getBlock(int x, int y, int chipIds[4]) const {
    const MapMaker* maker = MapMaker::getInstance();
    const engine::Vec2 points[4] = {{static_cast<float>(x + kCell), static_cast<float>(y)},
                                    {static_cast<float>(x), static_cast<float>(y + kCell)},
                                    {static_cast<float>(x - kCell), static_cast<float>(y)},
                                    {static_cast<float>(x), static_cast<float>(y - kCell)}};
    // For the point (500, 300) the probes are (606, 300), (500, 406), (394, 300) and (500, 194),
    // in that order. The caller's array must have room for four ids.
    for (int k = 0; k < 4; ++k) chipIds[k] = maker->getContainMapChipId(points[k]);
}

void GhostManager::resetForTesting() {
    for (const engine::RefPtr<Ghost>& ghost : ghosts) {
        ghost->stopAllActions();
        // Reserved ghosts get no such call, as they have no parent before update moves them into
        // the main list.
        ghost->removeFromParent();
    }
    ghosts.clear();
    reservedGhosts.clear();
    popLevel = 0;
    idleFrames = 0;
    popIntervals.fill(kPopInterval);
}
