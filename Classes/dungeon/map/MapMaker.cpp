/*
 * Builds a floor from a tile map and keeps its chips and fog filters in two lists that share one
 * index, row * columns + column. init has to run first with the physics world, then loadMap, then
 * parentAdd to put the nodes on a layer. loadMap lays the fixed tiles, lets the map's regions
 * overwrite some of them, fills the gaps with road, and then places items and secret blocks. Only
 * after that are values, filters and path data derived from the finished chips. Each chip's body
 * lives in the shared world, so replacing a chip or clearing the floor destroys its body too.
 */
#include "dungeon/map/MapMaker.h"

#include <algorithm>
#include <cmath>

#include "data/MasterDataManager.h"
#include "data/StageManager.h"
#include "dungeon/map/AnimeMapChip.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace {

template <typename T>
void releaseStorage(std::vector<T>& list) {
    // Swapping with an empty vector frees the memory as well, which clear() would keep reserved.
    std::vector<T>().swap(list);
}

// Steps to the neighbouring cell in the order top, right, bottom, left, the same as MapChip::Side.
// The tables below use that order too.
constexpr int kSideSteps[4] = {-MapMaker::kColumns, 1, MapMaker::kColumns, -1};
// The pieces lie 69 points from the chip's centre at 64: 64 + 69 = 133 and 64 - 69 = -5.
constexpr float kWingX[4] = {64.0f, 133.0f, 64.0f, -5.0f};
constexpr float kWingY[4] = {133.0f, 64.0f, -5.0f, 64.0f};
constexpr const char* kSideSuffixes[4] = {"_top", "_right", "_bottom", "_left"};
// Chip master rows stop at this id; larger ids share its row.
constexpr int kLastChipDetailRow = 100;

}  // namespace

// Created on first use and kept until the program ends, so state carries over between runs until
// init resets it.
MapMaker* MapMaker::getInstance() {
    static MapMaker* instance = new MapMaker();
    return instance;
}

// The position counts rows from 0 and is not matched against an id column. A position outside the
// table gives a shared empty row, so callers can read from the result without a check. The
// reference is good only while the table is unchanged.
const engine::VariantMap& MapMaker::rowAt(const engine::VariantList& table, int position, const char* what) {
    static const engine::VariantMap kEmptyRow;
    if (position < 0 || static_cast<size_t>(position) >= table.size()) {
        engine::log("-- MapMaker: no row %d in %s (%zu rows) --", position, what, table.size());
        return kEmptyRow;
    }
    return table[position].asVariantMap();
}

// Bodies are destroyed first, since the walk needs the chips in mapChips. With a null world they
// are left alone, which init and resetForTesting rely on.
void MapMaker::clearFloor() {
    for (MapChip* chip : mapChips) {
        if (chip && world) chip->destroyPhysicsBody(world);
    }
    releaseStorage(mapChips);
    releaseStorage(mapFilters);
    releaseStorage(chipHold);
    releaseStorage(filterHold);
    releaseStorage(dynamicChipIds);
    releaseStorage(destroyedChipIds);
    releaseStorage(canopyChipIds);
    releaseStorage(monsterChipIds);
    releaseStorage(effectBlockIds);
    releaseStorage(mazePathIds);
}

bool MapMaker::init(b2World* runWorld) {
    engine::log("-- MapMaker init --");
    for (const char* sheet : kSheets) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    // The previous run's bodies went with its world; only the references are dropped here.
    world = nullptr;
    clearFloor();
    // Set only after clearFloor, so the old chips' bodies are not looked for in the new world.
    world = runWorld;
    rowCount = kDefaultRows;
    columnCount = kColumns;
    astar = std::make_unique<Astar>();
    touchRangeStart = 0;
    touchRangeEnd = kTouchRangeEnd;
    touchRangeMarker = engine::Node::create();
    isLightUpdate = false;
    isTouchProcessing = false;
    isMazeMade = false;
    // -1 stands for no exit column and, below, for no destroyed chip, as 0 is a valid index.
    mazeExitColumn = -1;
    lastDestroyedChipId = -1;
    MasterDataManager* master = MasterDataManager::getInstance();
    secretBlockTable = master->getMasterTable(kSecretBlockTable);
    secretBlockTypeTable = master->getMasterTable(kSecretBlockTypeTable);
    dungeonManaTable = master->getMasterTable(kDungeonManaTable);
    dungeonGoldTable = master->getMasterTable(kDungeonGoldTable);
    dungeonMonsterTable = master->getMasterTable(kDungeonMonsterTable);
    return true;
}

// Afterwards init has to run again before loadMap: the marker and the master tables are gone, and
// loadMap recreates only the path finder.
void MapMaker::resetForTesting() {
    world = nullptr;
    clearFloor();
    astar.reset();
    tmxMap.reset();
    tileLayer = nullptr;
    backGroundGroup = characterPositionGroup = enemyGroup = randomDungeonGroup = nullptr;
    for (engine::VariantList* table :
         {&mapChipDetailTable, &patternTable, &randomTable, &mazePathTable, &mazeBlockTable, &itemTable,
          &itemTypeTable, &treasureBoxRareTable, &animalCapsuleRareTable, &plantCapsuleRareTable, &rareTable,
          &secretBlockTable, &secretBlockTypeTable, &dungeonManaTable, &dungeonGoldTable,
          &dungeonMonsterTable})
        table->clear();
    rowCount = kDefaultRows;
    columnCount = kColumns;
    isTouchProcessing = false;
    touchRangeStart = 0;
    touchRangeEnd = kTouchRangeEnd;
    touchRangeMarker.reset();
    isLightUpdate = false;
    mazeExitColumn = -1;
    isMazeMade = false;
    lastDestroyedChipId = -1;
}

// Gives null both for an index off the floor and for a cell that holds no chip yet, so neighbour
// look-ups need no range check of their own.
MapChip* MapMaker::chipAt(int cellIndex) const {
    return cellIndex >= 0 && static_cast<size_t>(cellIndex) < mapChips.size() ? mapChips[cellIndex] : nullptr;
}

MapFilter* MapMaker::filterAt(int cellIndex) const {
    return cellIndex >= 0 && static_cast<size_t>(cellIndex) < mapFilters.size() ? mapFilters[cellIndex]
                                                                                : nullptr;
}

MapChip* MapMaker::createChip(engine::Texture2D* texture, const engine::Rect& rect) {
    return AnimeMapChip::createWithTexture(texture, rect, false);
}

// The index must be on the floor, as it is not checked before the write. A chip that gets replaced
// loses its body here, or an unseen obstacle would stay in the world. Storing the same chip again
// keeps its body.
void MapMaker::storeChip(int cellIndex, MapChip* chip) {
    if (chipAt(cellIndex) && chipAt(cellIndex) != chip && world)
        mapChips[cellIndex]->destroyPhysicsBody(world);
    chipHold[cellIndex] = chip;
    mapChips[cellIndex] = chip;
}

// Expects init to have run. It cleared the lists, and the resize below would otherwise keep chips
// of an earlier floor.
void MapMaker::loadMap(const std::string& mapFileName) {
    StageManager* stages = StageManager::getInstance();
    engine::log("-- %s --", mapFileName.c_str());
    engine::log("Stage:%d Floor:%d", stages->selectStage, stages->selectFloor);
    if (!astar) astar = std::make_unique<Astar>();

    tmxMap = engine::TMXTiledMap::create("mapData/" + mapFileName + ".tmx");
    tileLayer = tmxMap->getLayer("tileLayer");
    const engine::Size size = tmxMap->getMapSize();
    engine::log("loadSize x:%f y:%f nowSize:%d", size.width, size.height, getMapSize());
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // The floor must be exactly kColumns wide, because neighbour steps and wall tests are built on
    // that width.
    if (!tmxMap->isValid() || !tileLayer || width != kColumns || height < 1 || height > kMaxRows) {
        engine::log("-- MapMaker: %s is not a floor (%d x %d tiles%s) --", mapFileName.c_str(), width, height,
                    tileLayer ? "" : ", no tileLayer");
        // A map that fails the test leaves an empty floor with 0 rows, so look-ups find no cells
        // and parentAdd has no chips to add.
        clearFloor();
        columnCount = kColumns;
        rowCount = 0;
        astar->init(columnCount, rowCount);
        return;
    }
    columnCount = width;
    rowCount = height;
    const size_t cells = static_cast<size_t>(columnCount) * static_cast<size_t>(rowCount);
    mapChips.resize(cells, nullptr);
    mapFilters.resize(cells, nullptr);
    chipHold.resize(cells);
    filterHold.resize(cells);

    astar->init(columnCount, rowCount);
    // Stage 0 uses the tables of stage 1.
    loadStageTableDataMap(stages->selectStage == 0 ? 1 : stages->selectStage);
    // The fixed tiles come first, so that the regions handled below can overwrite them.
    loadDesignMap(tmxMap.get(), tileLayer, 0, 0, columnCount, rowCount, 0, 0, 0);

    if (randomDungeonGroup) {
        const engine::VariantList objects = randomDungeonGroup->getObjects();
        for (const engine::Variant& object : objects) {
            const engine::VariantMap& region = object.asVariantMap();
            const std::string name = engine::valueOf(region, "name").asString();
            // 64-bit values keep sums such as y + h from overflowing before the region is clipped.
            const int64_t x = engine::valueOf(region, "x").asInt();
            const int64_t y = engine::valueOf(region, "y").asInt();
            const int64_t w = engine::valueOf(region, "width").asInt();
            const int64_t h = engine::valueOf(region, "height").asInt();
            const int type = engine::valueOf(region, "type").asInt();
            if (name != "random" && name != "maze" && name != "pattern") continue;
            const int64_t column = x / kTilePixels;
            // The object's y counts from the bottom, while rows count from the top. On a floor of
            // 20 rows, a region whose upper edge is 15 tiles above the bottom starts at row 5. The
            // division drops parts of a tile.
            const int64_t row = rowCount - (y + h) / kTilePixels;
            const int64_t columns = w / kTilePixels;
            const int64_t rows = h / kTilePixels;
            // Keep a region on the floor: what lies outside would index cells that do not exist.
            const int64_t top = std::max<int64_t>(row, 0);
            // A region at column -1 with 3 columns gets left 0 and right 2, so 2 columns remain.
            const int64_t left = std::max<int64_t>(column, 0);
            const int64_t bottom = std::min<int64_t>(row + rows, rowCount);
            const int64_t right = std::min<int64_t>(column + columns, columnCount);
            if (top != row || left != column || bottom != row + rows || right != column + columns)
                engine::log("-- MapMaker: region %s (%lld, %lld) %lld x %lld clipped to the floor --",
                            name.c_str(), static_cast<long long>(column), static_cast<long long>(row),
                            static_cast<long long>(columns), static_cast<long long>(rows));
            // A region with no cell left on the floor is skipped, as is one smaller than a tile.
            if (right <= left || bottom <= top) continue;
            const int regionColumn = static_cast<int>(left);
            const int regionRow = static_cast<int>(top);
            const int regionColumns = static_cast<int>(right - left);
            const int regionRows = static_cast<int>(bottom - top);
            if (name == "random") {
                engine::log("-- Random Dungeon Make --");
                makeRandomMap(regionColumn, regionRow, regionColumns, regionRows, type);
                isMazeMade = false;
            } else if (name == "maze") {
                makeMazeMap(regionColumn, regionRow, regionColumns, regionRows, type);
                // Each region sets the flag anew, so the last one handled decides its value.
                isMazeMade = true;
            } else {
                engine::log("-- Pattern Dungeon Make --");
                loadPatternMap(regionColumn, regionRow, regionColumns, regionRows, type);
                isMazeMade = false;
            }
        }
    }
    engine::log("makeFix col:%d row:%d size:%d", rowCount, columnCount, getMapSize());
    // Has to wait for the regions, which may still fill cells, and comes before the steps that
    // work on the finished chips.
    fillEmptyCells();

    placeItem();
    changeItemRere(stages->selectFloor);
    setSecretBlock();

    // Reads the mana, gold and monster types the chips carry at this point, so steps that replace
    // or retype chips belong above it.
    setDefautValue();
    // Copies position, condition and passability from the chips into the filters, and collects the
    // dynamic cells that the path finder is given below.
    setCoordinateData();
    initTouchRange();
    initMapChipWing();

    astar->loadMap(mapFilters, mapChips, dynamicChipIds, rowCount, columnCount);
    // The first filter stores the centre of cell 0. The marker takes that point cut to whole
    // numbers, and stays where it is on a floor without cells.
    if (MapFilter* first = filterAt(0))
        touchRangeMarker->setPosition(std::trunc(first->x), std::trunc(first->y));
}

void MapMaker::fillEmptyCells() {
    for (size_t n = 0; n < mapChips.size(); ++n) {
        if (mapChips[n]) continue;
        const int cell = static_cast<int>(n);
        engine::log("-- MapMaker: cell %d has no tile; a road cell stands in --", cell);
        // If the road frame is not cached, the chip gets no texture and a tile-sized rectangle.
        engine::SpriteFrame* road = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
            std::string(MapChip::kRoadFrame) + ".png");
        MapChip* chip = createChip(road ? road->getTexture() : nullptr,
                                   road ? road->getRect() : engine::Rect(0, 0, kTilePixels, kTilePixels));
        if (!chip) continue;
        // The reverse of row * columnCount + column: with 7 columns, cell 17 is column 3, row 2.
        const int c = cell % columnCount;
        const int r = cell / columnCount;
        const engine::Size s = chip->getContentSize();
        chip->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // The anchor is the centre, so half the size is added to x and taken from y. Rows run
        // downwards from kTopEdge.
        chip->setPosition(c * kCellSize + s.width / 2 - 5, kTopEdge - s.height / 2 - r * kCellSize);
        storeChip(cell, chip);
        // A minimal record. Tile type 0 makes initialize hide the chip, as it does with a road
        // tile from the map.
        chip->initialize(engine::VariantMap{{"id", engine::Variant(0)},
                                            {"tileType", engine::Variant(0)},
                                            {"isPass", engine::Variant(true)},
                                            {"fileName", engine::Variant(MapChip::kRoadFrame)}},
                         cell, c, r, world);
    }
}

// columnEnd and rowEnd are end positions, not counts, and columnEnd also serves as the row width
// of the source. firstIndex has to match the offsets: with width 7 and firstIndex 14, row 1 and
// column 3 give 14 + 7 + 3 = 24, which is row 3 of the floor, so offsetRow must be 2.
void MapMaker::loadTmxMapData(engine::TMXTiledMap* map, engine::TMXLayer* layer, int firstRow,
                              int firstColumn, int columnEnd, int rowEnd, int offsetColumn, int offsetRow,
                              int firstIndex, const std::vector<int>& tileIds) {
    engine::log("tileX:%d tileY:%d width:%d height:%d offsetX:%d offsetY:%d startNum:%d Vec:%lu", firstRow,
                firstColumn, columnEnd, rowEnd, offsetColumn, offsetRow, firstIndex,
                static_cast<unsigned long>(tileIds.size()));
    if (!map || !layer) return;
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    bool clipped = false;
    for (int r = std::max(firstRow, 0); r < rowEnd; ++r) {
        for (int c = std::max(firstColumn, 0); c < columnEnd; ++c) {
            int gid = 0;
            const size_t local = static_cast<size_t>(r) * static_cast<size_t>(columnEnd) + c;
            // A non-empty tile list takes the place of the layer. Cells beyond the end of a short
            // list count as empty.
            if (!tileIds.empty())
                gid = local < tileIds.size() ? tileIds[local] : 0;
            else
                gid = static_cast<int>(
                    layer->getTileGIDAt(engine::Vec2(static_cast<float>(c), static_cast<float>(r))));
            // Tile id 0 means no tile. The cell keeps whatever chip it already had, so a region
            // can leave holes that show the fixed map.
            if (gid == 0) continue;
            const int index = firstIndex + r * columnEnd + c;
            // The index alone is not enough: a column past the right edge would still give a valid
            // index, but on the next row.
            if (index < 0 || index >= getMapSize() || offsetColumn + c >= columnCount ||
                offsetRow + r >= rowCount) {
                clipped = true;
                continue;
            }
            engine::VariantMap record = map->getPropertiesForGID(static_cast<uint32_t>(gid));
            engine::Rect rect = layer->getTileSet()->getRectForGID(static_cast<uint32_t>(gid));
            // Converts the tile's rectangle from pixels to points: at scale 2, a width of 128
            // becomes 64. The test avoids a division by zero.
            if (scale > 0) {
                rect.origin.x /= scale;
                rect.origin.y /= scale;
                rect.size.width /= scale;
                rect.size.height /= scale;
            }
            MapChip* chip = createChip(layer->getTexture(), rect);
            if (!chip) continue;
            // Stored before initialize, so the body of a replaced chip is gone before the new one
            // is made in the same place.
            storeChip(index, chip);
            chip->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            const engine::Size s = chip->getContentSize();
            // Must come before initialize, which places the body at this position.
            chip->setPosition((c + offsetColumn) * kCellSize + s.width / 2 - 5,
                              kTopEdge - s.height / 2 - (r + offsetRow) * kCellSize);
            chip->initialize(std::move(record), index, offsetColumn + c, offsetRow + r, world);
        }
    }
    if (clipped) engine::log("-- MapMaker: tiles outside the floor were left out --");
}

void MapMaker::loadDesignMap(engine::TMXTiledMap* map, engine::TMXLayer* layer, int firstRow, int firstColumn,
                             int columnEnd, int rowEnd, int offsetColumn, int offsetRow, int firstIndex) {
    // The empty list makes the loader read the tile ids from the layer.
    loadTmxMapData(map, layer, firstRow, firstColumn, columnEnd, rowEnd, offsetColumn, offsetRow, firstIndex,
                   {});
}

// A type is used directly as a row position, so goldType 3 reads the fourth row. Type 0 means the
// chip carries nothing of that kind and keeps the 0 set by initialize. Roads are skipped whatever
// their types.
void MapMaker::setDefautValue() {
    for (MapChip* chip : mapChips) {
        if (!chip || chip->tileType == 0) continue;
        if (chip->manaType != 0)
            chip->manaValue =
                engine::valueOf(rowAt(dungeonManaTable, chip->manaType, "dungeon_mana"), "value").asInt();
        if (chip->goldType != 0)
            chip->goldValue =
                engine::valueOf(rowAt(dungeonGoldTable, chip->goldType, "dungeon_gold"), "value").asInt();
        if (chip->monsterType != 0)
            chip->monsterTileId =
                engine::valueOf(rowAt(dungeonMonsterTable, chip->monsterType, "dungeon_monster"), "value")
                    .asInt();
    }
}

// Meant to run once per cleared floor: the id lists are appended to, so a second run would enter
// cells twice.
void MapMaker::setCoordinateData() {
    for (size_t n = 0; n < mapChips.size(); ++n) {
        MapChip* chip = mapChips[n];
        if (!chip) continue;
        MapFilter* filter = MapFilter::create();
        filterHold[n] = filter;
        mapFilters[n] = filter;
        filter->setCoordinateParam(chip->getPositionX(), chip->getPositionY(), chip->column, chip->row,
                                   static_cast<int>(kCellSize), static_cast<int>(kCellSize), chip->condition,
                                   chip->cellIndex, chip->isPass);
        const int cell = static_cast<int>(n);
        if (chip->isDynamic) dynamicChipIds.push_back(cell);
        if (chip->id >= 52 && chip->id <= 55) canopyChipIds.push_back(cell);
        if (chip->tileType == MapChip::TileMonster) monsterChipIds.push_back(cell);
    }
    // The largest index comes first, which puts lower rows ahead of higher ones: 3, 10, 17 becomes
    // 17, 10, 3.
    std::sort(dynamicChipIds.begin(), dynamicChipIds.end(), std::greater<int>());
}

// The filter holds its own copy of isPass, so this has to be called after a chip's passability
// changes. Position and condition stay as they were at loading.
void MapMaker::updateCoordinateData(int cellIndex) {
    MapChip* chip = chipAt(cellIndex);
    MapFilter* filter = filterAt(cellIndex);
    if (chip && filter) filter->isPass = chip->isPass;
}

// Clears the drawn flags of every chip, so it has to come before the first makeWing.
void MapMaker::initMapChipWing() {
    engine::log("-- MapChip Wing init --");
    for (MapChip* chip : mapChips) {
        if (chip) chip->initFin();
    }
}

// Gives a chip its border pieces on the sides that do not touch a block. Calling it again after a
// neighbour has changed adds only the sides still missing, because createFin skips those already
// made.
void MapMaker::makeWing(int cellIndex) {
    MapChip* chip = chipAt(cellIndex);
    if (!chip || chip->id < 0) return;
    // Chip 140 uses row 100, while chip 40 uses its own.
    const engine::VariantMap& detail =
        rowAt(mapChipDetailTable, std::min(chip->id, kLastChipDetailRow), "map_chip_detail");
    const std::string fin = engine::valueOf(detail, "fin_file_name").asString();
    if (fin.empty()) return;
    for (int side = 0; side < 4; ++side) {
        const int neighbour = cellIndex + kSideSteps[side];
        // The top row has no cell above and the bottom row none below, so those outer edges get no
        // piece.
        if (neighbour < 0 || neighbour >= getMapSize()) continue;
        const bool outerWall = (side == MapChip::SideLeft && chip->column == 0) ||
                               (side == MapChip::SideRight && chip->column == kColumns - 1);
        // At the left and right edges the step leads to a cell of another row: with 7 columns,
        // cell 7 minus 1 is cell 6, the end of the row above. That chip is no real neighbour, so
        // it is not asked.
        if (!outerWall) {
            MapChip* next = chipAt(neighbour);
            // Two adjoining blocks show no border between them. A neighbouring cell without a chip
            // counts as open.
            if (next && next->tileType == MapChip::TileBlock) continue;
        }
        chip->createFin(side, cellIndex, kWingX[side], kWingY[side], fin + kSideSuffixes[side] + ".png");
    }
}

// Nodes that already have a parent are skipped, so the call can be repeated and adds only what is
// new. The global z values are set along with the local ones, since they decide the drawing order
// across the whole scene.
void MapMaker::parentAdd(engine::Node* layer) {
    if (!layer) return;
    for (size_t n = 0; n < mapChips.size(); ++n) {
        if (MapChip* chip = mapChips[n]; chip && !chip->getParent()) {
            layer->addChild(chip, kChipZ);
            chip->setGlobalZOrder(static_cast<float>(kChipZ));
        }
        if (MapFilter* filter = mapFilters[n]; filter && !filter->getParent()) {
            layer->addChild(filter, kFilterZ);
            filter->setGlobalZOrder(static_cast<float>(kFilterZ));
        }
    }
    if (touchRangeMarker && !touchRangeMarker->getParent()) layer->addChild(touchRangeMarker.get());
}
