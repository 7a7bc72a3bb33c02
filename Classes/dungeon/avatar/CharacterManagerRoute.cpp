// Route step classification: the ground below and the chips beside every step of a route, the
// direction to the tap's target and the check that stops a walk before a falling chip.
#include <cmath>

#include "dungeon/avatar/AnimeCharacter.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"

namespace {

// The facing variable's mark for an up step that leaves a ledge sideways.
constexpr int kLedge = -1;

engine::Vec2 at(int x, int y) {
    return engine::Vec2(static_cast<float>(x), static_cast<float>(y));
}

// A cell without a filter counts as blocked, so probes stop at the edge of the map.
bool passable(const MapMaker* maker, int cell) {
    const MapFilter* filter = maker->filterAt(cell);
    return filter && filter->isPass;
}

}  // namespace

// Replays the route from the avatar's position, one cell per digit, and gives each step a code:
// 0-4 right, 5-9 left, 10-11 down, 12-15 up, 16-17 sideways off a climb. `d` is the facing and `g`
// the kind of gap just crossed. Facing left, "330" first gives 14, 13, 16; the last step then
// turns the 14 into 12, so the climb faces the side it leaves by.
void CharacterManager::setGroundInfo(const std::string& route, std::vector<int>& groundInfo) {
    if (route.empty()) return;
    groundInfo.resize(route.size(), 0);
    int x = static_cast<int>(avatar->getPositionX());
    int y = static_cast<int>(avatar->getPositionY());
    int d = avatar->facing;
    // 0 none, 1 after a gap step, 2 after a gap step with a passable diagonal.
    int g = 0;
    const int length = static_cast<int>(route.size());
    for (int i = 0; i < length; ++i) {
        const char step = route[static_cast<size_t>(i)];
        const bool last = i == length - 1;
        const char next = last ? '\0' : route[static_cast<size_t>(i + 1)];
        int& entry = groundInfo[static_cast<size_t>(i)];
        // Right and left share their rules; `base` is 0 to the right, 5 to the left.
        if (step == '0' || step == '2') {
            const bool right = step == '0';
            const int base = right ? 0 : 5;
            x += right ? kCell : -kCell;
            if (d == kLedge) {
                entry = right ? 16 : 17;
                updateTopGroundInfo(step, i, groundInfo);
            } else {
                entry = base;
                // A result of 0 means ground below, which closes a gap. For "00" with a hole under
                // the first cell only, the codes are 1 then 2; for "000" with holes under the
                // first two, they are 3, 3, 4. Going left adds 5 to each.
                if (checkOnGround(x, y) == 0) {
                    if (g == 2)
                        entry = base + 4;
                    else if (g == 1)
                        entry = base + 2;
                    g = 0;
                } else if (last) {
                    entry = base + 1;
                    g = 1;
                } else if (next == step) {
                    if (checkCliff(x, y) != 0) {
                        entry = base + 3;
                        g = 2;
                    } else {
                        entry = base + 1;
                        g = 1;
                    }
                }
            }
            d = right ? 1 : 3;
        } else if (step == '3') {
            y += kCell;
            if (d == 1) entry = 12;
            if (d == 3) entry = 14;
            if (next == '0') {
                entry = 13;
                d = kLedge;
            } else if (next == '2') {
                entry = 15;
                d = kLedge;
            }
        } else if (step == '1') {
            y -= kCell;
            entry = d == 3 ? 11 : 10;
        }
    }
    // Runs last because it corrects finished codes and needs the final entry of the route.
    updateAttackGroundInfo(length, groundInfo);
}

// Works backwards in effect: only at the exit is it known which side a climb faces, so codes
// already written before step `count` are switched between 12 and 14.
void CharacterManager::updateTopGroundInfo(char digit, int count, std::vector<int>& groundInfo) const {
    engine::log("-- updateTopGroundInfo --");
    for (int i = 0; i < count && i < static_cast<int>(groundInfo.size()); ++i) {
        int& entry = groundInfo[static_cast<size_t>(i)];
        if (digit == '0' && entry == 14) entry = 12;
        if (digit == '2' && entry == 12) entry = 14;
    }
}

// Applies when a dig follows and the route ends in a climb. The target's side is judged from the
// destination cell, not the avatar's present one, and only the unbroken run of 12 and 14 at the
// end changes. With the block on the left, 0, 12, 12 becomes 0, 14, 14.
void CharacterManager::updateAttackGroundInfo(int length, std::vector<int>& groundInfo) const {
    engine::log("-- updateAttackGroundInfo --");
    if (!avatar->isDigPending || length <= 0 || length > static_cast<int>(groundInfo.size())) return;
    const int last = groundInfo[static_cast<size_t>(length - 1)];
    if (last != 12 && last != 14) return;
    const MapChip* end = MapMaker::getInstance()->chipAt(moveCellId);
    if (!end) return;
    const int d = getTargetDirection(end->column, end->row);
    if (d != 1 && d != 3) return;
    for (int i = length - 1; i >= 0; --i) {
        int& entry = groundInfo[static_cast<size_t>(i)];
        if (entry != 12 && entry != 14) break;
        entry = d == 1 ? 12 : 14;
    }
}

void CharacterManager::setConditionInfo(const std::string& route, std::vector<int>& conditionInfo) {
    if (route.empty()) return;
    conditionInfo.resize(route.size(), 0);
    int x = static_cast<int>(avatar->getPositionX());
    int y = static_cast<int>(avatar->getPositionY());
    for (size_t i = 0; i < route.size(); ++i) {
        // Sampled before the position moves on, so entry i describes the cell that step i leaves.
        // Conditions above 1 are held to 2.
        const int c = getAroundCondition(x, y);
        // Chips carry 0 or more; a negative condition walks at the normal pace.
        conditionInfo[i] = c > 1 ? 2 : (c < 0 ? 0 : c);
        switch (route[i]) {
            case '0':
                x += kCell;
                break;
            case '1':
                y -= kCell;
                break;
            case '2':
                x -= kCell;
                break;
            case '3':
                y += kCell;
                break;
            default:
                break;
        }
    }
}

// The larger of the two neighbours wins, and a side without a chip counts as 0.
int CharacterManager::getAroundCondition(int x, int y) const {
    const MapMaker* maker = MapMaker::getInstance();
    const MapChip* right = maker->chipAt(maker->getContainMapChipId(at(x + kCell, y)));
    const MapChip* left = maker->chipAt(maker->getContainMapChipId(at(x - kCell, y)));
    return std::max(right ? right->condition : 0, left ? left->condition : 0);
}

// Counts the open cells straight below the point, from 0 to 5, so 0 means there is something to
// stand on. Two open cells over a solid one give 2. The edge of the map ends the count like a
// solid cell, and the map size also limits it.
int CharacterManager::checkOnGround(int x, int y) const {
    const MapMaker* maker = MapMaker::getInstance();
    int count = 0;
    int probeY = y - kCell;
    while (count < 5) {
        if (count >= maker->getMapSize()) return count;
        const int cell = maker->getContainCoordinateDataId(at(x, probeY));
        if (cell == -1 || !passable(maker, cell)) return count;
        ++count;
        probeY -= kCell;
    }
    return 5;
}

// Looks at the cells diagonally below, right side first. setGroundInfo() asks only when the cell
// directly below is open, to tell a wider gap from a single hole.
int CharacterManager::checkCliff(int x, int y) const {
    const MapMaker* maker = MapMaker::getInstance();
    const int right = maker->getContainCoordinateDataId(at(x + kCell, y - kCell));
    if (right == -1) return 0;
    if (passable(maker, right)) return 1;
    const int left = maker->getContainCoordinateDataId(at(x - kCell, y - kCell));
    if (left == -1) return 0;
    return passable(maker, left) ? 1 : 0;
}

// Columns are compared before rows, so a diagonal target gives a sideways answer: from column 4,
// row 2 to column 6, row 5 the result is 1. Rows grow downwards, so a larger target row means
// down. Without a target the cell is compared with itself, giving -1.
int CharacterManager::getTargetDirection(int column, int row) const {
    const MapChip* target = MapMaker::getInstance()->chipAt(targetChipId);
    const int tx = target ? target->column : column;
    const int ty = target ? target->row : row;
    engine::log("myX:%d myY:%d tX:%d tY:%d", column, row, tx, ty);
    if (column < tx) return 1;
    if (column > tx) return 3;
    if (row < ty) return 2;
    if (row > ty) return 0;
    return -1;
}

// An unknown cell lets the walk go on. A digit outside '0' to '3' tests the current cell itself.
bool CharacterManager::checkIsMoveNextPath(int cellIndex, char digit) const {
    const MapFilter* filter = MapMaker::getInstance()->filterAt(cellIndex);
    if (!filter) return true;
    float x = std::trunc(filter->x);
    float y = std::trunc(filter->y);
    switch (digit) {
        case '0':
            x += kCell;
            break;
        case '1':
            y -= kCell;
            break;
        case '2':
            x -= kCell;
            break;
        case '3':
            y += kCell;
            break;
        default:
            break;
    }
    // The tested square is 90 points wide against a cell of 106, leaving a margin so that a chip
    // just brushing the next cell's edge doesn't stop the walk.
    return checkIsMoveNextPath(engine::Rect(x - 45, y - 45, 90, 90));
}

// -1 means no moving chip overlaps the area, so the way is free.
bool CharacterManager::checkIsMoveNextPath(const engine::Rect& rect) const {
    return MapMaker::getInstance()->getIntersectsRectDynamicMapChipId(rect) == -1;
}
