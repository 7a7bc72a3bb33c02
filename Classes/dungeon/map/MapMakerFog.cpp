// The map maker's fog (reach of the avatar, edge pieces, the canopy seen together), light and cracks.
#include <algorithm>
#include <cstdio>

#include "dungeon/avatar/Character.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"

namespace {

// Indexed by side number: above, right, below, left. For cell 10 (row 1, column 3) the neighbours
// are 3, 11, 17 and 9.
constexpr int kSideSteps[4] = {-MapMaker::kColumns, 1, MapMaker::kColumns, -1};
// The reach search looks this many rows above and below the avatar.
constexpr int kReachRows = 102;
// Chip ids above 100 share detail row 100.
constexpr int kLastChipDetailRow = 100;

}  // namespace

void MapMaker::updateMapChipHide(int x, int y, int lightRadius) {
    engine::log("-- updateMapChipHide --");
    const MapFilter* first = filterAt(touchRangeStart);
    if (!astar || !first) return;
    astar->serchMoveRange(x, y, kReachRows, first->row, lightRadius);
    const auto level = [this](const MapFilter* filter) {
        return astar->getMoveRange(filter->column, filter->row);
    };
    bool canopySeen = false;
    // Starts at the first row of the touch range, so rows above it keep the fog they had; it runs
    // on to the floor's end, past touchRangeEnd.
    for (int n = touchRangeStart; n < getMapSize(); ++n) {
        MapFilter* filter = mapFilters[n];
        const int value = level(filter);
        filter->hyde(value);
        if (checkCanopy(n) && value == MapFilter::LevelEdge) canopySeen = true;
    }
    // Waits for the whole first pass, because a canopy cell found late must also uncover canopy
    // cells already handled.
    if (canopySeen) {
        // The goal shows whole: every canopy cell of the floor is drawn reachable.
        for (int cell : canopyChipIds) {
            if (MapFilter* filter = filterAt(cell)) filter->hyde(MapFilter::LevelReachable);
        }
    }
    // A separate pass, since the edges compare a cell with neighbours that come later in cell
    // order; every level must be settled first.
    for (int n = touchRangeStart; n < getMapSize(); ++n) {
        updateMapChipWing(n);
        updateMapFilterWing(n);
    }
}

void MapMaker::updateMapFilterWing(int n) {
    MapFilter* filter = filterAt(n);
    const MapChip* chip = chipAt(n);
    if (!filter || !chip || filter->hideLevel != MapFilter::LevelHidden) return;
    for (int side = 0; side < 4; ++side) {
        const int m = chip->cellIndex + kSideSteps[side];
        if (m < 0 || m >= getMapSize()) continue;
        // In the border columns a side step wraps to another row: cell 14 (row 2, column 0) minus
        // 1 is cell 13 in column 6.
        if ((side == MapFilter::SideLeft && filter->column == 0) ||
            (side == MapFilter::SideRight && filter->column == kColumns - 1))
            continue;
        filter->finIsVisible(side, filterAt(m)->hideLevel != MapFilter::LevelHidden);
    }
}

void MapMaker::updateMapChipWing(int n) {
    if (const MapChip* chip = chipAt(n); chip && chip->tileType == MapChip::TileBlock) makeWing(n);
}

void MapMaker::updateMapChipLight() {
    const Character* avatar = CharacterManager::getInstance()->avatar;
    if (!avatar) return;
    if (avatar->isLit) {
        isLightUpdate = true;
        updateMapChipHide(avatar->column, avatar->row, avatar->lightRange);
    } else if (isLightUpdate) {
        updateMapChipHide(avatar->column, avatar->row, avatar->lightRange);
        isLightUpdate = false;
    }
}

void MapMaker::updateMapChipCrack(int n) {
    engine::log("-- updateMapChipCrack --");
    MapChip* chip = chipAt(n);
    // A negative id would index the table before its first row.
    if (!chip || chip->tileType != MapChip::TileBlock || chip->id < 0) return;
    const engine::VariantMap& detail =
        rowAt(mapChipDetailTable, std::min(chip->id, kLastChipDetailRow), "map_chip_detail");
    char key[48];
    // The damage taken so far picks the picture: 2 reads "crack2_file_name". With no such column
    // or an empty name the chip keeps its present look.
    std::snprintf(key, sizeof key, "crack%d_file_name", chip->totalDamage);
    engine::log("crackKeyName:%s", key);
    if (!detail.count(key)) return;
    const std::string frame = engine::valueOf(detail, key).asString();
    engine::log("crackFileName:%s", frame.c_str());
    if (!frame.empty()) chip->updateCrack(frame);
}
