// The map maker's touch range and its look-ups of cells by point, grid and route.
#include <cmath>

#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"

namespace {

// Squares include their edges, so a point on a border belongs to the lower cell index.
bool inSquare(float cx, float cy, const engine::Vec2& point) {
    const float half = MapMaker::kCellSize / 2;
    return point.x >= cx - half && point.x <= cx + half && point.y >= cy - half && point.y <= cy + half;
}

}  // namespace

void MapMaker::initTouchRange() {
    for (size_t n = 0; n < mapChips.size(); ++n) {
        if (MapChip* chip = mapChips[n]) {
            chip->setActive(false);
            chip->inTouchRange = false;
            chip->setVisible(false);
        }
        if (MapFilter* filter = mapFilters[n]) filter->setVisible(false);
    }
    if (touchRangeEnd > getMapSize() - 1) touchRangeEnd = getMapSize() - 1;
    for (int n = touchRangeStart; n <= touchRangeEnd; ++n) {
        if (MapChip* chip = chipAt(n)) {
            chip->setActive(true);
            chip->inTouchRange = true;
            chip->setVisible(true);
        }
        if (MapFilter* filter = filterAt(n)) filter->setVisible(true);
    }
}

int MapMaker::getContainMapChipId(const engine::Vec2& point) const {
    for (size_t n = 0; n < mapChips.size(); ++n) {
        const MapChip* chip = mapChips[n];
        if (chip && inSquare(chip->getPositionX(), chip->getPositionY(), point)) return static_cast<int>(n);
    }
    return -1;
}

int MapMaker::getContainCoordinateDataId(const engine::Vec2& point) const {
    for (size_t n = 0; n < mapFilters.size(); ++n) {
        const MapFilter* filter = mapFilters[n];
        if (filter && inSquare(std::trunc(filter->x), std::trunc(filter->y), point))
            return static_cast<int>(n);
    }
    return -1;
}

void MapMaker::updateMapInfo(int column, int row, int value) {
    if (astar) astar->updateMap(column, row, value);
}

std::string MapMaker::getMapPass(int x1, int y1, int x2, int y2) {
    return astar ? astar->pathFind(x1, y1, x2, y2) : std::string(Astar::kMiss);
}

std::vector<std::string> MapMaker::getMapPassAround(int x1, int y1, int x2, int y2) {
    if (!astar) return {Astar::kMiss, Astar::kMiss};
    return astar->pathFindAround(x1, y1, x2, y2);
}
