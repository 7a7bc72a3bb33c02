// The map maker's touch range and its look-ups of cells by point, grid and route.
#include <cmath>

#include <box2d/box2d.h>

#include <algorithm>

#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace {

// Squares include their edges, so a point on a border belongs to the lower cell index.
bool inSquare(float cx, float cy, const engine::Vec2& point) {
    const float half = MapMaker::kCellSize / 2;
    return point.x >= cx - half && point.x <= cx + half && point.y >= cy - half && point.y <= cy + half;
}

// The design height, and the screen height past which the range's first row moves on.
constexpr float kDesignHeight = 1334.0f;
// Measured at the design height and scaled to the real one: a visible height of 667 gives a scale
// of 0.5 and a threshold of 540.5.
constexpr float kRangeThreshold = 1081.0f;

// Chip positions are centres while a Rect starts at its corner, hence the shift by half a cell on
// both axes.
engine::Rect squareOf(float cx, float cy) {
    const float half = MapMaker::kCellSize / 2;
    return engine::Rect(cx - half, cy - half, MapMaker::kCellSize, MapMaker::kCellSize);
}

// Switches a chip and its filter together, so that activity, visibility and inTouchRange cannot
// drift apart. Either pointer may be null.
void showCell(MapChip* chip, MapFilter* filter, bool inRange) {
    if (chip) {
        chip->setActive(inRange);
        chip->inTouchRange = inRange;
        chip->setVisible(inRange);
    }
    if (filter) filter->setVisible(inRange);
}

}  // namespace

// Turns a touch into cell numbers stored in the CharacterManager: the grid cell, the item or block
// to aim at, and a dynamic chip. isTouchProcessing blocks further touches; the rejected ones
// release it here, but after an accepted touch it stays set when this method returns.
void MapMaker::mapTouchedProc(const engine::Vec2& point) {
    engine::log("-- Map Touch Proc --");
    if (isTouchProcessing) {
        engine::log("chara Proccessing Touch cancel");
        return;
    }
    isTouchProcessing = true;
    CharacterManager* characters = CharacterManager::getInstance();
    // All four are cleared before the first look-up, so a rejected touch leaves -1 and not the
    // cells of the touch before.
    characters->touchedCellId = -1;
    characters->targetChipId = -1;
    characters->touchedDynamicChipId = -1;
    characters->moveCellId = -1;
    characters->touchedCellId = getContainCoordinateDataId(point);
    if (characters->touchedCellId == -1) {
        engine::log("wtf range over!!");
        isTouchProcessing = false;
        return;
    }
    const MapChip* touched = chipAt(characters->touchedCellId);
    if (!touched || !touched->inTouchRange) {
        isTouchProcessing = false;
        return;
    }
    // Searched by chip position, whereas touchedCellId comes from the fixed grid coordinates, so
    // the two can differ when a chip has moved.
    const int n = getContainMapChipId(point);
    if (const MapChip* target = chipAt(n);
        target && (target->tileType == MapChip::TileItem || target->tileType == MapChip::TileBlock))
        characters->targetChipId = n;
    engine::log("touchID:%d targetID:%d", characters->touchedCellId, characters->targetChipId);
    characters->touchedDynamicChipId = getContainDynamicMapChipId(point);
}

// Hides the whole map, then shows only the range. The same index is used for both lists, so
// mapFilters must be at least as long as mapChips.
void MapMaker::initTouchRange() {
    for (size_t n = 0; n < mapChips.size(); ++n) showCell(mapChips[n], mapFilters[n], false);
    if (touchRangeEnd > getMapSize() - 1) touchRangeEnd = getMapSize() - 1;
    for (int n = touchRangeStart; n <= touchRangeEnd; ++n) showCell(chipAt(n), filterAt(n), true);
}

// Moves the touch range on by one row when the marker, which sits on the range's first cell, has
// risen past the threshold on screen. At most one row is moved in a call.
void MapMaker::updateTouchRange(engine::Node* layer) {
    const MapFilter* first = filterAt(touchRangeStart);
    if (!layer || !first || !touchRangeMarker) return;
    const float scale = engine::Director::getInstance()->getVisibleSize().height / kDesignHeight;
    const float y = layer->convertToWorldSpace(touchRangeMarker->getPosition()).y;
    const int last = getMapSize() - 1;
    // The second condition stops the range at the last row, so its start never passes the end of
    // the map.
    if (y > kRangeThreshold * scale && touchRangeStart + kColumns <= last) {
        // Has to run before touchRangeStart changes, because it hides the row that is about to
        // leave.
        for (int n = touchRangeStart; n <= touchRangeStart + kColumns - 1; ++n)
            showCell(chipAt(n), filterAt(n), false);
        touchRangeStart += kColumns;
        // Near the end of the map the range gets shorter: its start moves a full row while its end
        // stays at the last cell.
        touchRangeEnd = std::min(touchRangeEnd + kColumns, last);
        for (int n = touchRangeStart; n <= touchRangeEnd; ++n) showCell(chipAt(n), filterAt(n), true);
        // Read again because the row test and the marker below need the new first cell.
        first = filterAt(touchRangeStart);
    }
    // A dynamic chip is judged by its own row rather than by its index, so it is hidden only when
    // that row lies before the range.
    for (int n : dynamicChipIds) {
        if (MapChip* chip = chipAt(n)) chip->setVisible(chip->row >= first->row);
    }
    touchRangeMarker->setPosition(std::trunc(first->x), std::trunc(first->y));
}

// Time runs only for transforming chips inside the touch range; outside it the remaining time
// stands still.
void MapMaker::updateTransform(float dt) {
    for (MapChip* chip : mapChips) {
        if (!chip || !chip->inTouchRange || !chip->isTransforming) continue;
        chip->transformTime -= dt;
        if (chip->transformTime <= 0) {
            engine::log("-- return Transform --");
            chip->returnTransform();
        }
    }
}

// Searches by the chips' present positions and returns the first match, or -1 for a point outside
// all chips. Empty entries are skipped, so any index returned has a chip.
int MapMaker::getContainMapChipId(const engine::Vec2& point) const {
    for (size_t n = 0; n < mapChips.size(); ++n) {
        const MapChip* chip = mapChips[n];
        if (chip && inSquare(chip->getPositionX(), chip->getPositionY(), point)) return static_cast<int>(n);
    }
    return -1;
}

// Searches the fixed grid instead of the chips, so the answer does not change when a chip moves.
// Coordinates are cut to whole numbers, as in getNewTargetId.
int MapMaker::getContainCoordinateDataId(const engine::Vec2& point) const {
    for (size_t n = 0; n < mapFilters.size(); ++n) {
        const MapFilter* filter = mapFilters[n];
        if (filter && inSquare(std::trunc(filter->x), std::trunc(filter->y), point))
            return static_cast<int>(n);
    }
    return -1;
}

int MapMaker::getContainDynamicMapChipId(const engine::Vec2& point) const {
    for (int n : dynamicChipIds) {
        const MapChip* chip = chipAt(n);
        if (chip && inSquare(chip->getPositionX(), chip->getPositionY(), point)) {
            engine::log("dynamicContainId:%d", chip->cellIndex);
            return chip->cellIndex;
        }
    }
    return -1;
}

// Compares full cell squares, not the chips' bounding boxes, so the size of the picture plays no
// part.
int MapMaker::getIntersectsRectDynamicMapChipId(const engine::Rect& rect) const {
    for (int n : dynamicChipIds) {
        const MapChip* chip = chipAt(n);
        if (chip && squareOf(chip->getPositionX(), chip->getPositionY()).intersectsRect(rect)) {
            engine::log("dynamicintersectsRectId:%d", chip->cellIndex);
            return chip->cellIndex;
        }
    }
    return -1;
}

// True if the rectangle meets a chip of id 101 that has an enabled body and is not marked isPass.
// Chips without a body are skipped before the body is asked for its state.
bool MapMaker::getIntersectsRectMapChip(const engine::Rect& rect) const {
    for (const MapChip* chip : mapChips) {
        if (!chip || !chip->body || !chip->body->IsEnabled()) continue;
        if (chip->id == 101 && chip->getBoundingBox().intersectsRect(rect) && !chip->isPass) return true;
    }
    return false;
}

// Finds the highest cell of the point's column that is still in the touch range. For a point
// outside the map it falls back to chip 6, or to the point itself if there is none.
engine::Vec2 MapMaker::getTopMostMapChipPoint(const engine::Vec2& point) const {
    const int n = getContainMapChipId(point);
    if (n == -1) return chipAt(6) ? chipAt(6)->getPosition() : point;
    int m = n;
    while (m >= 0 && chipAt(m)->inTouchRange) m -= kColumns;
    // The loop stops one row too far, either above the map or outside the range, so one row is
    // added back. From cell 3 + 2 * kColumns with the column fully in range, m ends at 3 -
    // kColumns and the result is cell 3.
    const MapChip* below = chipAt(m + kColumns);
    return below ? below->getPosition() : chipAt(n)->getPosition();
}

// Starts one cell below the point and walks right until the count is used up, the last column is
// reached or no cell follows. Returns the point unchanged if nothing lies below it.
engine::Vec2 MapMaker::getBottomRightMapChipPoint(const engine::Vec2& point, int count) const {
    engine::log("startY:%f", point.y - kCellSize);
    int cell = getContainMapChipId(engine::Vec2(point.x, point.y - kCellSize));
    if (cell == -1) return point;
    for (int k = 0; k < count && chipAt(cell)->column != kColumns - 1; ++k) {
        // k = 0 finds the starting cell again, so a count of 3 ends two cells to the right.
        const int next = getContainMapChipId(engine::Vec2(point.x + k * kCellSize, point.y - kCellSize));
        if (next == -1) break;
        cell = next;
    }
    engine::log("rightbottom:%d", cell);
    return chipAt(cell)->getPosition();
}

int MapMaker::getMapChipId(int column, int row) const {
    for (const MapChip* chip : mapChips) {
        if (chip && chip->column == column && chip->row == row) return chip->cellIndex;
    }
    return -1;
}

engine::Vec2 MapMaker::getTargetMapChipPoint(int cellIndex) const {
    const MapChip* chip = chipAt(cellIndex);
    return chip ? chip->getPosition() : engine::Vec2();
}

// Takes one step from the cell in the direction of the route's first character: 0 right, 1 down, 2
// left, 3 up. The rest of the route is ignored, and an empty route or unknown character leaves the
// cell as it is.
int MapMaker::getNewTargetId(int cellIndex, const std::string& route) const {
    const MapFilter* filter = filterAt(cellIndex);
    if (!filter || route.empty()) return cellIndex;
    engine::Vec2 point(std::trunc(filter->x), std::trunc(filter->y));
    switch (route[0]) {
        case '0':
            point.x += kCellSize;
            break;
        case '1':
            point.y -= kCellSize;
            break;
        case '2':
            point.x -= kCellSize;
            break;
        case '3':
            point.y += kCellSize;
            break;
        default:
            return cellIndex;
    }
    // A step off the map keeps the old cell, so this overload never turns a valid cell into -1.
    const int found = getContainCoordinateDataId(point);
    return found == -1 ? cellIndex : found;
}

// Unlike the overload with a route, this one returns -1 when the point is outside the grid.
int MapMaker::getNewTargetId(float x, float y) const {
    return getContainCoordinateDataId(engine::Vec2(x, y));
}

// Returns the lowest touched index, so further touched chips stay unnoticed until the flags are
// reset.
int MapMaker::isTouchedMapChip() const {
    for (size_t n = 0; n < mapChips.size(); ++n) {
        if (mapChips[n] && mapChips[n]->isTouched) {
            engine::log("touchedMapChip:%d", static_cast<int>(n));
            return static_cast<int>(n);
        }
    }
    return -1;
}

int MapMaker::isTargetedMapChip() const {
    for (size_t n = 0; n < mapChips.size(); ++n) {
        if (mapChips[n] && mapChips[n]->isTargeted) {
            engine::log("targetedMapChip:%d", static_cast<int>(n));
            return static_cast<int>(n);
        }
    }
    return -1;
}

void MapMaker::resetIsTouchedMapChip() {
    for (MapChip* chip : mapChips)
        if (chip) chip->isTouched = false;
}

void MapMaker::resetIsTargetedMapChip() {
    for (MapChip* chip : mapChips)
        if (chip) chip->isTargeted = false;
}

// Keeps the path finder's map in step with the cells; without a path finder the call does nothing.
void MapMaker::updateMapInfo(int column, int row, int value) {
    if (astar) astar->updateMap(column, row, value);
}

std::string MapMaker::getMapPass(int x1, int y1, int x2, int y2) {
    return astar ? astar->pathFind(x1, y1, x2, y2) : std::string(Astar::kMiss);
}

std::vector<std::string> MapMaker::getMapPassAround(int x1, int y1, int x2, int y2) {
    // Without a path finder the list holds two misses instead of being empty, so a caller can read
    // both entries.
    if (!astar) return {Astar::kMiss, Astar::kMiss};
    return astar->pathFindAround(x1, y1, x2, y2);
}
