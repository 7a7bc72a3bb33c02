// The map maker's finishing passes: items on maze roads, rarities of boxes and capsules, secret blocks.
#include <algorithm>

#include "data/StageManager.h"
#include "dungeon/map/DungeonLottery.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace {

// The eight neighbours, clockwise from above, in cells (y grows upward on the game layer).
constexpr int kAroundX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Read together with kAroundX at the same index k: k = 1 gives (1, 1), the cell up and to the
// right. Reordering one table without the other would change which cells are visited.
constexpr int kAroundY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// Takes out each copy of the cell while the rest keep their order. A cell that is not in the list
// changes nothing, so callers need not look first.
void removeAll(std::vector<int>& places, int cell) {
    places.erase(std::remove(places.begin(), places.end(), cell), places.end());
}

}  // namespace

// Draws all the item kinds first, then lays them one by one on random road cells. mazePathIds is
// used up on the way: a cell that gets an item leaves the list together with its neighbours, so
// the list must be filled before this runs and no longer holds the whole road afterwards.
void MapMaker::placeItem() {
    engine::log("-- Place Item --");
    if (mazePathIds.empty()) return;
    const engine::VariantMap& data = rowAt(itemTable, StageManager::getInstance()->selectFloor, "item");
    const DungeonLottery::Pairs pairs = DungeonLottery::buildPairs(data, kItemPairs);
    const int min = engine::valueOf(data, "min").asInt();
    const int max = engine::valueOf(data, "max").asInt();
    engine::log("minItemNum:%d", min);
    engine::log("maxItemNum:%d", max);
    int count = 0;
    // Handled apart because the modulus further down would be a division by zero when both bounds
    // are equal.
    if (min == max) {
        count = max;
    } else if (max < 1) {
        // Tested before min > max, so a row with min 2 and max 0 lays nothing instead of two
        // items.
        count = 0;
    } else if (min > max) {
        // The range is empty: a modulus of (max - min) would wrap around.
        engine::log("-- MapMaker: item row has min %d above max %d; laying min --", min, max);
        count = min;
    } else {
        // The upper bound is left out: min 2 and max 5 give 2 plus a remainder of 0 to 2, so 2, 3
        // or 4 items. A negative min can give a negative count here, which the clamp below raises
        // to 0.
        count = min + static_cast<int>(engine::Random::arc4random() % static_cast<uint32_t>(max - min));
    }
    // More kinds than cells can never be laid.
    count = std::clamp(count, 0, getMapSize());
    engine::log("placeNum:%d", count);

    // The sum is the same for every draw from this row, so it is worked out once, ahead of the
    // loop.
    const int64_t total = getTotalRation(pairs.ratios);
    std::vector<int> kinds;
    kinds.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) kinds.push_back(getLotteryMapChipId(total, pairs.ratios, pairs.ids));

    // Every pass uses up one kind, laid or not, so the loop ends after at most count passes even
    // when no cell accepts an item.
    while (!kinds.empty() && !mazePathIds.empty()) {
        engine::log("----------------------------------");
        const int r =
            static_cast<int>(engine::Random::arc4random() % static_cast<uint32_t>(mazePathIds.size()));
        engine::log("random:%d", r);
        // Copied out of the list, because the list shrinks below while the cell index is still
        // needed.
        const int place = mazePathIds[r];
        const int kind = kinds.front();
        engine::log("placeMapId:%d", place);
        engine::log("placeItem:%d", kind);
        const int gid = engine::valueOf(rowAt(itemTypeTable, kind, "item_type"), "gid").asInt();
        engine::log("gid:%d", gid);
        engine::VariantMap properties =
            tmxMap ? tmxMap->getPropertiesForGID(static_cast<uint32_t>(gid)) : engine::VariantMap{};
        MapChip* chip = chipAt(place);
        // Kind 0 may go down without tile properties; any other kind needs them. The emptiness
        // test has to come before the move, which gives the properties away to changeItem.
        if (chip && (kind == 0 || !properties.empty()) &&
            chip->changeItem(kind, std::move(properties), world)) {
            // The cell itself has to be removed here, since a walk of depth 1 takes out only the
            // eight cells around it. Together they keep a later item from landing on this one or
            // right beside it.
            removeAll(mazePathIds, place);
            const int remaining = excludeNearPlaceData(place, 1, mazePathIds);
            engine::log("canPlaceNum:%d x:%f y:%f", remaining, chip->getPositionX(), chip->getPositionY());
            // No free road is left, so the kinds still waiting are dropped.
            if (remaining == 0) break;
        } else if (kind != 0) {
            // The cell stays in mazePathIds after a failure and can be drawn again for the next
            // kind. Kind 0 fails without a message.
            engine::log("-- MapMaker: item kind %d has no tile %d; not laid --", kind, gid);
        }
        kinds.erase(kinds.begin());
    }
    engine::log("-- Place End --");
}

// Returns how many places are left after the removal, which placeItem uses to decide whether to go
// on.
int MapMaker::excludeNearPlaceData(int cellIndex, int depth, std::vector<int>& places) {
    aroundElacePlaceData(cellIndex, depth, places);
    return static_cast<int>(places.size());
}

// Recursive walk: depth 1 clears the eight neighbours, and depth 2 repeats the walk from each of
// them, which reaches a block of five by five cells and also the starting cell. Depth below 1 ends
// the recursion.
void MapMaker::aroundElacePlaceData(int cellIndex, int depth, std::vector<int>& places) {
    if (depth < 1) return;
    MapChip* chip = chipAt(cellIndex);
    if (!chip) return;
    for (int k = 0; k < 8; ++k) {
        // Neighbours are found by position and not by adding to the index, because an index step
        // sideways from the last column would land in the next row.
        const engine::Vec2 point(chip->getPositionX() + kCellSize * kAroundX[k],
                                 chip->getPositionY() + kCellSize * kAroundY[k]);
        const int cell = getContainMapChipId(point);
        if (cell == -1) continue;
        removeAll(places, cell);
        aroundElacePlaceData(cell, depth - 1, places);
    }
}

// Gives each box or capsule on the map a rarity drawn from the floor's row for its own kind. Rows
// and totals are prepared once, and only the draw is repeated for each chip.
void MapMaker::changeItemRere(int floorNumber) {
    const DungeonLottery::Pairs box =
        DungeonLottery::buildPairs(rowAt(treasureBoxRareTable, floorNumber, "treasure_box_rare"), kItemPairs);
    const DungeonLottery::Pairs animal = DungeonLottery::buildPairs(
        rowAt(animalCapsuleRareTable, floorNumber, "animal_capsule_rare"), kItemPairs);
    const DungeonLottery::Pairs plant = DungeonLottery::buildPairs(
        rowAt(plantCapsuleRareTable, floorNumber, "plant_capsule_rare"), kItemPairs);
    const int64_t boxTotal = getTotalRation(box.ratios);
    const int64_t animalTotal = getTotalRation(animal.ratios);
    const int64_t plantTotal = getTotalRation(plant.ratios);
    for (MapChip* chip : mapChips) {
        if (!chip) continue;
        int rarity = 0;
        switch (chip->id) {
            case 11:
                rarity = getLotteryMapChipId(boxTotal, box.ratios, box.ids);
                break;
            case 12:
                rarity = getLotteryMapChipId(plantTotal, plant.ratios, plant.ids);
                break;
            case 13:
                rarity = getLotteryMapChipId(animalTotal, animal.ratios, animal.ids);
                break;
            // This continue belongs to the loop over the chips, so chips of other ids never reach
            // rareChange.
            default:
                continue;
        }
        chip->rareChange(rarity, getRareFileName(chip->id, rarity));
    }
}

// The rarity selects the row of rareTable and the kind selects the column, so both must match what
// changeItemRere has drawn.
std::string MapMaker::getRareFileName(int kind, int rarity) const {
    const char* column = kind == 11   ? "treasure_box"
                         : kind == 12 ? "plant_capsule"
                         : kind == 13 ? "animal_capsule"
                                      : "";
    return engine::valueOf(rowAt(rareTable, rarity, "rare"), column).asString();
}

void MapMaker::setSecretBlock() {
    for (size_t n = 0; n < mapChips.size(); ++n) {
        MapChip* chip = mapChips[n];
        if (chip && chip->tileType != 0 && chip->secretType != 0) setSecretBlockValue(static_cast<int>(n));
    }
}

// Draws a secret kind from the row for the chip's secretType, then copies that kind's three types
// onto the chip. The kind is a direct index into secretBlockTypeTable, so it is checked against
// the table size first; a bad draw leaves the chip as it was.
void MapMaker::setSecretBlockValue(int cellIndex) {
    MapChip* chip = chipAt(cellIndex);
    if (!chip) return;
    const int kind =
        DungeonLottery::draw(rowAt(secretBlockTable, chip->secretType, "secret_block"), kSecretPairs);
    if (kind < 0 || static_cast<size_t>(kind) >= secretBlockTypeTable.size()) {
        engine::log("-- MapMaker: secret kind %d is not in secret_block_type; cell %d keeps its types --",
                    kind, cellIndex);
        return;
    }
    const engine::VariantMap& type = secretBlockTypeTable[kind].asVariantMap();
    chip->manaType = engine::valueOf(type, "mana_type").asInt();
    chip->goldType = engine::valueOf(type, "gold_type").asInt();
    chip->monsterType = engine::valueOf(type, "monster_type").asInt();
}

// Turns the chip into its monster and enters it in the lists that other passes walk. Returns
// false, with nothing changed, when the cell has no monster type or its tile has no properties.
bool MapMaker::appearMonster(int cellIndex) {
    MapChip* chip = chipAt(cellIndex);
    if (!chip || chip->monsterType == 0) return false;
    engine::VariantMap properties =
        tmxMap ? tmxMap->getPropertiesForGID(static_cast<uint32_t>(chip->monsterTileId))
               : engine::VariantMap{};
    if (properties.empty()) {
        engine::log("-- MapMaker: monster tile %d has no chip record; no monster appears in cell %d --",
                    chip->monsterTileId, cellIndex);
        return false;
    }
    chip->changeMonster(std::move(properties), world);
    // isDynamic is read only after changeMonster has received the new properties. Cells in
    // dynamicChipIds are the ones searched by the dynamic look-ups.
    if (chip->isDynamic) dynamicChipIds.push_back(cellIndex);
    // updateMonsterBlock acts only on cells in this list, so a monster that is not entered here
    // never attacks.
    monsterChipIds.push_back(cellIndex);
    updateMapInfo(chip->column, chip->row, 1);
    return true;
}
