// The map maker's block destruction rules and monster rules. None breaks a chip: each schedules hits,
// which the frame update lands.
#include <algorithm>
#include <numeric>

#include "anime/EffectManager.h"
#include "dungeon/avatar/Character.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GhostManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace {

// A step counted in cells; users multiply it by kCellSize to get a distance between positions.
struct Offset {
    int dx;
    int dy;
};

// The eight neighbours, clockwise from above (dy grows upward).
constexpr Offset kAround[8] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
// Cells an ice block freezes: below and beside it.
constexpr Offset kIce[8] = {{0, -1}, {-1, 0}, {1, 0}, {-2, 0}, {2, 0}, {-1, -1}, {1, -1}, {0, -2}};
// The ring two steps away, clockwise from above.
constexpr Offset kFarRing[16] = {{0, 2},  {1, 2},   {2, 2},   {2, 1},   {2, 0},  {2, -1}, {2, -2}, {1, -2},
                                 {0, -2}, {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {-1, 2}};

// Per level 0, 1, 2: rows burnt, cells walked right, cells burnt per row; the tree's cells.
constexpr int kFireRows[3] = {1, 1, 2};
// Passed as the count of getBottomRightMapChipPoint, whose first step finds the starting cell
// again. A reach of 3 therefore goes at most two cells to the right.
constexpr int kFireReach[3] = {3, 7, 7};
constexpr int kFireWidth[3] = {5, 7, 7};
constexpr int kTreeCount[3] = {3, 5, 10};

// Canopy chips are kept out of isHittable, so the patterns that ask it pass them by;
// canopyDestroyBlock is the way to bring them down.
bool isCanopyId(int id) {
    return id >= 52 && id <= 55;
}

// A magic level from outside the tables is held to the levels the patterns know.
int knownLevel(int level, const char* pattern) {
    // The level is used as an index into three-entry arrays, so a level of 5 becomes 2 and a level
    // of -1 becomes 0 before any look-up.
    if (level >= 0 && level <= 2) return level;
    engine::log("-- MapMaker: %s level %d is no level; level %d --", pattern, level, std::clamp(level, 0, 2));
    return std::clamp(level, 0, 2);
}

}  // namespace

// Gives -1 when there is no avatar. changeAttackDirection answers that with 0, and
// explosionMonster never meets it, because it skips cells of -1 first.
int MapMaker::avatarCell() {
    const Character* avatar = CharacterManager::getInstance()->avatar;
    return avatar ? avatar->cellIndex : -1;
}

// Searches at the position beside the chip, so a step over the left or right edge gives -1 instead
// of a cell in another row. It follows the chip's present position, not its index.
int MapMaker::neighbourOf(int cellIndex, int dx, int dy) const {
    const MapChip* chip = chipAt(cellIndex);
    if (!chip) return -1;
    return getContainMapChipId(
        engine::Vec2(chip->getPositionX() + kCellSize * dx, chip->getPositionY() + kCellSize * dy));
}

// The common filter of most destruction patterns. Patterns may visit a cell more than once, and
// the isDoomed test is what passes over a chip that already has hits coming.
bool MapMaker::isHittable(int cellIndex) const {
    const MapChip* chip = chipAt(cellIndex);
    return chip && chip->isDestroy && !chip->isDoomed && !isCanopyId(chip->id);
}

// --- Predicates -------------------------------------------------------------------------------------------

bool MapMaker::isDestroyBlock(int n) const {
    return chipAt(n) && chipAt(n)->isDestroy;
}
bool MapMaker::isMagicDestroyBlock(int n) const {
    return chipAt(n) && chipAt(n)->isMagicDestroy;
}
bool MapMaker::isDeathBlock(int n) const {
    return chipAt(n) && chipAt(n)->isDoomed;
}
bool MapMaker::checkCanopy(int n) const {
    return chipAt(n) && isCanopyId(chipAt(n)->id);
}
// The id alone is not enough: a fountain counts only while it is armed.
bool MapMaker::checkFountain(int n) const {
    return chipAt(n) && chipAt(n)->id == 3 && chipAt(n)->isArmed;
}

// The isDrying test keeps a second call from starting the drying again while it is under way.
void MapMaker::dryFountain(int n) {
    if (MapChip* chip = chipAt(n); chip && !chip->isDrying) chip->dry(world);
}

// Tells on which side of the chip the avatar stands: 4 for the next column to the left, 2 for the
// next to the right, 0 for anything else, including another row or no avatar. With the chip in
// column 3, an avatar in column 2 gives 4 and one in column 5 gives 0.
int MapMaker::changeAttackDirection(int n, int avatar) const {
    const MapChip* chip = chipAt(n);
    const MapFilter* at = filterAt(avatar);
    if (!chip || avatar == -1 || !at || at->row != chip->row) return 0;
    if (at->column == chip->column - 1) return 4;
    if (at->column == chip->column + 1) return 2;
    return 0;
}

// --- Scheduling and patterns ---------------------------------------------------------------------------

void MapMaker::destroyBlock(int n, float step, int order, int damage, int hitFeverType, int nextAttribute) {
    // All patterns end here. The cell is recorded in destroyedChipIds and the chip gets its hit
    // data; nothing checks whether the chip may be hit, so callers must filter first. Patterns
    // raise order along their path so that hits follow one another.
    engine::log("destroyBlock:%d", n);
    MapChip* chip = chipAt(n);
    if (!chip) return;
    destroyedChipIds.push_back(n);
    chip->doom(step, order, damage, hitFeverType, nextAttribute);
}

// Burns rows below the point, each from its right end to the left. At level 0 the walk starts
// under the point and ends two cells to the right; five cells leftwards from there cover two on
// either side of the point. Higher levels walk further, and the last column stops them.
void MapMaker::fireDestroyBlock(int level, int x, int y, int damage, int hitFeverType) {
    engine::log("-- fireDestroyBlock --");
    level = knownLevel(level, "fire");
    for (int i = 0; i < kFireRows[level]; ++i) {
        // Each further row starts one cell lower. getBottomRightMapChipPoint then looks one cell
        // below that, so row 0 is already the row under the point.
        const engine::Vec2 start(static_cast<float>(x), static_cast<float>(y) - kCellSize * i);
        const engine::Vec2 b = getBottomRightMapChipPoint(start, kFireReach[level]);
        for (int j = 0; j < kFireWidth[level]; ++j) {
            // j counts from the right end and is also the hit order, so the rightmost cell goes
            // first.
            const int cell = getContainMapChipId(engine::Vec2(b.x - kCellSize * j, b.y));
            if (cell != -1 && isHittable(cell)) destroyBlock(cell, 0.15f, j, damage, hitFeverType, 0);
        }
    }
}

// Runs along one column, starting one cell below the point. Returns the starting cell, or -1 when
// there is none, in which case nothing is scheduled.
int MapMaker::treeDestroyBlock(int level, int x, int y, int damage, int hitFeverType) {
    engine::log("-- treeDestroyBlock --");
    level = knownLevel(level, "tree");
    const int start =
        getContainMapChipId(engine::Vec2(static_cast<float>(x), static_cast<float>(y) - kCellSize));
    if (start == -1) return -1;
    for (int i = 0; i < kTreeCount[level]; ++i) {
        // Adding kColumns keeps the column and moves one row on. Level 0 visits start, start +
        // kColumns and start + 2 * kColumns with orders 0, 1 and 2; a cell that cannot be hit
        // still uses up its place.
        const int cell = start + kColumns * i;
        if (cell >= getMapSize()) break;
        if (isHittable(cell)) destroyBlock(cell, 0.1f, i, damage, hitFeverType, 0);
    }
    return start;
}

// Level 0 to 2 becomes a depth of 1 to 3 rings around the point. Returns the centre cell, or -1
// when the point is outside the map and nothing happens.
int MapMaker::snowDestroyBlock(int level, int x, int y, int damage, int hitFeverType) {
    engine::log("-- snowDestroyBlock --");
    level = knownLevel(level, "snow");
    const int cell = getContainMapChipId(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
    if (cell == -1) return -1;
    aroundDestroyBlock(level + 1, x, y, damage, hitFeverType);
    return cell;
}

// Visits the eight neighbours and starts again from each with one less depth. At depth 1 the
// centre is spared; from depth 2 on it is reached again as a neighbour of its neighbours and can
// be hit. Depth 3 makes up to 8 + 64 + 512 visits, so cells come up many times and isHittable has
// to sort out the repeats.
void MapMaker::aroundDestroyBlock(int depth, int x, int y, int damage, int hitFeverType) {
    if (depth < 1) return;
    for (const Offset& o : kAround) {
        const int px = x + static_cast<int>(kCellSize) * o.dx;
        const int py = y + static_cast<int>(kCellSize) * o.dy;
        const int cell = getContainMapChipId(engine::Vec2(static_cast<float>(px), static_cast<float>(py)));
        // Points outside the map end this branch. A cell that merely cannot be hit does not: the
        // walk goes on through it.
        if (cell == -1) continue;
        if (isHittable(cell)) destroyBlock(cell, 0.1f, 1, damage, hitFeverType, 0);
        aroundDestroyBlock(depth - 1, px, py, damage, hitFeverType);
    }
}

// Strikes three columns, the centre one first, then left, then right, each for up to count cells
// from the top of the touch range. Order restarts at 0 in each column, so the three run side by
// side.
void MapMaker::thunderDestroyBlock(int x, int y, int count, int damage, int hitFeverType) {
    engine::log("-- thunderDestroyBlock --");
    const engine::Vec2 top =
        getTopMostMapChipPoint(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
    for (int offset : {0, -1, 1}) {
        // The side columns are looked up by position at the height of the top cell; beside the
        // map's edge that gives -1 and the column is left out.
        const int cell = getContainMapChipId(engine::Vec2(top.x + kCellSize * offset, top.y));
        if (cell == -1) continue;
        for (int j = 0; j < count; ++j) {
            const int struck = cell + kColumns * j;
            if (struck >= getMapSize()) break;
            if (isHittable(struck)) destroyBlock(struck, 0.1f, j, damage, hitFeverType, 0);
        }
    }
}

void MapMaker::rollingDestroyBlock(int x, int y, int damage, int hitFeverType) {
    // Counts only the cells really struck, so the orders have no gaps: if just the first and third
    // neighbours can break, they get 0 and 1.
    int k = 0;
    for (const Offset& o : kAround) {
        const int cell = getContainMapChipId(
            engine::Vec2(static_cast<float>(x) + kCellSize * o.dx, static_cast<float>(y) + kCellSize * o.dy));
        if (cell == -1 || !chipAt(cell)->isDestroy) continue;
        destroyBlock(cell, 0.03f, k, damage, hitFeverType, 0);
        updateMapChipWing(cell);
        ++k;
    }
}

// Picks the pattern for the magic type; a type without a case strikes nothing itself. Effect
// blocks waiting in effectBlockIds are worked off afterwards in either case.
void MapMaker::magicDestroyBlock(int type, int level, int x, int y, int damage, int hitFeverType) {
    switch (type) {
        case 0:
            fireDestroyBlock(level, x, y, damage, hitFeverType);
            break;
        case 3:
            snowDestroyBlock(level, x, y, damage, hitFeverType);
            break;
        case 6:
            treeDestroyBlock(level, x, y, damage, hitFeverType);
            break;
        default:
            break;
    }
    procEffectBlock();
}

// Calls destroyBlock directly, since isHittable refuses canopy ids. Step and order of 0 give all
// canopy cells the same timing.
void MapMaker::canopyDestroyBlock(int hitFeverType) {
    for (int cell : canopyChipIds) destroyBlock(cell, 0.0f, 0, 99, hitFeverType, 0);
}

// --- Effect blocks -----------------------------------------------------------------------------------------

void MapMaker::addDestroyEffectBlock(int n) {
    // Queues the cell only if its id has a case in procEffectBlock. The two id lists must stay in
    // step, as an id known only here would be queued and then dropped without effect.
    const MapChip* chip = chipAt(n);
    if (!chip) return;
    const int id = chip->id;
    if (id == 38 || id == 41 || id == 44 || id == 47 || id == 64) effectBlockIds.push_back(n);
}

// Works off the queue in rising cell order. The id is read when the entry's turn comes, so a chip
// that has changed since it was queued is treated as what it is now.
void MapMaker::procEffectBlock() {
    std::sort(effectBlockIds.begin(), effectBlockIds.end());
    while (!effectBlockIds.empty()) {
        const int n = effectBlockIds.front();
        const MapChip* chip = chipAt(n);
        switch (chip ? chip->id : 0) {
            case 38:
            case 47:
                chainDestroyBlock(n);
                break;
            case 41:
                iceDestroyBlock(n);
                break;
            case 44:
                electroDestroyBlock(n);
                break;
            case 64:
                explosionMonster(n);
                break;
            default:
                break;
        }
        // Removed by position after its handler has run; this holds as long as handlers add
        // entries only at the end.
        effectBlockIds.erase(effectBlockIds.begin());
    }
}

// Passes the source's own damage and fever type on to its neighbours. The source must exist, which
// procEffectBlock ensures by reading the chip's id before it chooses this handler.
void MapMaker::chainDestroyBlock(int n) {
    engine::log("-- chainDestroyBlock --");
    const MapChip* source = chipAt(n);
    for (const Offset& o : kAround) {
        const int cell = neighbourOf(n, o.dx, o.dy);
        if (cell != -1 && isHittable(cell) && !chipAt(cell)->isMagicDestroy)
            destroyBlock(cell, 0.1f, 1, source->damage, source->hitFeverType, 1);
    }
}

// Schedules no hits: the breakable cells of the pattern get attribute 2 instead. Canopy chips are
// tested apart because isDestroy alone does not rule them out.
void MapMaker::iceDestroyBlock(int n) {
    engine::log("-- Ice Block Destroy --");
    for (const Offset& o : kIce) {
        const int cell = neighbourOf(n, o.dx, o.dy);
        if (cell != -1 && chipAt(cell)->isDestroy && !checkCanopy(cell)) chipAt(cell)->setAttribute(2);
    }
}

// Strikes up to four random cells in the near ring and up to four in the far ring, so at most
// eight. The source must exist, as for chainDestroyBlock.
void MapMaker::electroDestroyBlock(int n) {
    engine::log("-- Electro Block Destroy --");
    const MapChip* source = chipAt(n);
    const std::vector<Offset> rings[2] = {std::vector<Offset>(std::begin(kAround), std::end(kAround)),
                                          std::vector<Offset>(std::begin(kFarRing), std::end(kFarRing))};
    for (const std::vector<Offset>& ring : rings) {
        // Shuffles the ring's indices: each entry i swaps with a random one from 0 to i. Taking
        // the first four afterwards gives four different cells without any need to check for
        // repeats.
        std::vector<int> order(ring.size());
        std::iota(order.begin(), order.end(), 0);
        for (size_t i = 1; i < order.size(); ++i)
            std::swap(order[i], order[static_cast<size_t>(engine::Random::lrand48()) % (i + 1)]);
        for (size_t k = 0; k < 4; ++k) {
            const Offset& o = ring[order[k]];
            const int cell = neighbourOf(n, o.dx, o.dy);
            // A cell that cannot be struck still uses up one of the four picks, so three hits
            // result if one of them falls outside the map.
            if (cell == -1 || !isHittable(cell) || chipAt(cell)->isMagicDestroy) continue;
            // The hit step and the effect below share the value 0.3; change them together to keep
            // the two matched.
            destroyBlock(cell, 0.3f, 1, source->damage, source->hitFeverType, 3);
            EffectManager::getInstance()->setMoveBlockEffect(19, source->getPosition(),
                                                             chipAt(cell)->getPosition(), 0.3f, nullptr);
        }
    }
}

// --- Monsters --------------------------------------------------------------------------------------------

void MapMaker::vanishOnce(int n) {
    MapChip* chip = chipAt(n);
    // Keeps a chip that is already vanishing from entering destroyedChipIds twice, so callers may
    // run this again and again.
    if (!chip || chip->isVanishing) return;
    destroyedChipIds.push_back(n);
    chip->vanish();
}

// Calls the handler for each listed monster by its chip id. It can run repeatedly for the same
// monster, because the handlers check isVanishing themselves. Id 63 has no case here; mineMonster
// is its separate entry point.
void MapMaker::updateMonsterBlock() {
    for (size_t i = 0; i < monsterChipIds.size(); ++i) {
        const int n = monsterChipIds[i];
        const MapChip* chip = chipAt(n);
        switch (chip ? chip->id : 0) {
            case 61:
                blowMonster(n);
                break;
            case 62:
                fallMonster(n);
                break;
            case 64:
                detonateMonster(n);
                break;
            case 65:
                callTheFellowMonster(n);
                break;
            case 66:
                bindMonster(n);
                break;
            default:
                break;
        }
    }
}

// Vanishing is started once, but the attack can come again: whenever no attack is under way, the
// side of the avatar is looked up anew and a blow starts if it stands directly left or right.
void MapMaker::blowMonster(int n) {
    MapChip* chip = chipAt(n);
    if (!chip) return;
    vanishOnce(n);
    // The direction must stay fixed during an attack, since the finish callback compares it with
    // where the avatar is by then.
    if (!chip->isAttack) {
        chip->attackDirection = changeAttackDirection(n, avatarCell());
        if (chip->attackDirection == 2 || chip->attackDirection == 4) chip->blow();
    }
    // Runs when the blow ends and hurts the avatar only if it is still on the side the blow was
    // aimed at; stepping away avoids the damage. The callback holds plain pointers to the map
    // maker and the chip, so both must still exist at that time.
    chip->blowFinishCallback = [this, n, chip] {
        engine::log("-- Monster Blow Attack Finish --");
        chip->isAttack = false;
        if (changeAttackDirection(n, avatarCell()) == chip->attackDirection)
            CharacterManager::getInstance()->setDamage(1);
    };
}

void MapMaker::fallMonster(int n) {
    MapChip* chip = chipAt(n);
    if (!chip || chip->isVanishing) return;
    destroyedChipIds.push_back(n);
    chip->fall();
    chip->vanish();
}

// Only starts the chip's explosion and vanishing. Damage to the surroundings comes from
// explosionMonster, once the cell is worked off as an effect block.
void MapMaker::detonateMonster(int n) {
    MapChip* chip = chipAt(n);
    if (!chip || chip->isVanishing) return;
    destroyedChipIds.push_back(n);
    chip->explosion();
    chip->vanish();
}

void MapMaker::callTheFellowMonster(int n) {
    MapChip* chip = chipAt(n);
    if (!chip || chip->isVanishing) return;
    destroyedChipIds.push_back(n);
    chip->call();
    chip->vanish();
    // Reached only when the chip was not yet vanishing, so repeated updates do not reserve another
    // ghost for it. The ghost's place comes from the chip's origin, not its present position.
    GhostManager::getInstance()->setReserveGhost(engine::Vec2(chip->originX, chip->originY), 1);
}

// The first call binds the chip and starts its vanishing. Unlike the other handlers, later calls
// still do work: they keep attackDirection up to date with the avatar's side.
void MapMaker::bindMonster(int n) {
    MapChip* chip = chipAt(n);
    if (!chip) return;
    if (chip->isVanishing) {
        chip->attackDirection = changeAttackDirection(n, avatarCell());
        return;
    }
    destroyedChipIds.push_back(n);
    chip->bind();
    chip->vanish();
}

bool MapMaker::checkMineMonster(int n) const {
    return chipAt(n) && chipAt(n)->id == 63 && chipAt(n)->isArmed;
}

// Tests neither the id nor isArmed; checkMineMonster answers both questions for a caller.
void MapMaker::mineMonster(int n) {
    MapChip* chip = chipAt(n);
    if (!chip) return;
    destroyedChipIds.push_back(n);
    chip->mine();
}

// Hits the eight cells around the source, and the avatar if it stands in one of them. The source's
// own cell is not in the pattern. The source must exist, as procEffectBlock ensures.
void MapMaker::explosionMonster(int n) {
    engine::log(" -- explosionMonster --");
    const MapChip* source = chipAt(n);
    const int d = source->damage;
    for (const Offset& o : kAround) {
        const int cell = neighbourOf(n, o.dx, o.dy);
        if (cell == -1) continue;
        // The avatar takes ten times the chip's damage, so 2 becomes 20. This comes before the
        // block test, so the avatar is hurt even when its cell cannot be broken.
        if (cell == avatarCell()) CharacterManager::getInstance()->setDamage(d * 10);
        if (isHittable(cell) && !chipAt(cell)->isMagicDestroy)
            destroyBlock(cell, 0.1f, 1, d, source->hitFeverType, 1);
    }
}

// Removes the first entry for the cell and keeps the others in order; a cell that is not listed is
// no error.
void MapMaker::deleteMonsterMapChip(int n) {
    const auto at = std::find(monsterChipIds.begin(), monsterChipIds.end(), n);
    if (at != monsterChipIds.end()) monsterChipIds.erase(at);
}
