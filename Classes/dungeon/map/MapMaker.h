#pragma once
// The map maker builds the floor of a dungeon run from its tile map and the stage tables and holds it
// for the rest of the run: one chip and one fog filter per cell (seven columns, row 0 at the top, cell
// n = 7 x row + column), the stage tables, the path finder and the run's cell lists. Its play-time
// rules (touch resolution, block destruction, monsters, falling and death blocks, fog, light, cracks)
// work on the same state.
// Ownership: a plain singleton created on first use and never destroyed. The chips and filters are
// engine nodes owned by the game layer once parentAdd attached them; the map maker also holds a
// reference to each until the next init, so a chip replaced during the build or never attached is
// released rather than left dangling. It owns the path finder and retains the floor's tile map.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "dungeon/map/Astar.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"

class b2World;
class MapChip;
class MapFilter;

namespace engine {
class Node;
class Texture2D;
class TMXLayer;
class TMXObjectGroup;
class TMXTiledMap;
}  // namespace engine

class MapMaker {
public:
    static constexpr int kColumns = 7;
    static constexpr int kDefaultRows = 102;
    // Points between cell centres on the game layer, and map pixels per tile in the floor files.
    static constexpr float kCellSize = 106.0f;
    static constexpr int kTilePixels = 128;
    // The top edge of row 0 on the game layer.
    static constexpr float kTopEdge = 1040.0f;
    // The touch range after init: eleven rows.
    static constexpr int kTouchRangeEnd = 76;
    // The deepest floor a tile map may describe.
    static constexpr int kMaxRows = 1024;
    // Draw order of chips and filters on the map layer.
    static constexpr int kChipZ = -1800;
    static constexpr int kFilterZ = -1700;
    // Master tables copied by the map maker.
    static constexpr int kMapChipDetailTable = 9;
    static constexpr int kRareTable = 10;
    static constexpr int kSecretBlockTable = 20;
    static constexpr int kSecretBlockTypeTable = 21;
    static constexpr int kDungeonManaTable = 22;
    static constexpr int kDungeonGoldTable = 23;
    static constexpr int kDungeonMonsterTable = 24;
    // Lottery key counts of the stage tables.
    static constexpr int kRegionPairs = 30;
    static constexpr int kItemPairs = 5;
    static constexpr int kSecretPairs = 7;
    // The sprite-frame sheets of the floors.
    static constexpr const char* kSheets[] = {
        "mapData/chip_00.plist",           "mapData/fin_00.plist",
        "mapData/chip_treasurebox.plist",  "mapData/chip_animalcapsule.plist",
        "mapData/chip_plantcapsule.plist", "mapData/chip_crack.plist"};

    static MapMaker* getInstance();

    // --- Building -------------------------------------------------------------------------------------
    // Loads the sheets, stores the world, empties every grid and list, makes a new path finder and
    // copies master tables 20 to 24. Once per run, before loadMap.
    bool init(b2World* world);
    // Builds the floor "mapData/" + name + ".tmx". A file that is not a floor (not seven columns wide,
    // no rows, more than kMaxRows, no layer "tileLayer") builds an empty floor, with a log line.
    void loadMap(const std::string& mapFileName);
    // Attaches chips (z -1800) and filters (z -1700) in cell order, then the touch-range marker.
    void parentAdd(engine::Node* layer);
    int getMapSize() const { return static_cast<int>(mapChips.size()); }
    std::vector<MapChip*> getMapData() const { return mapChips; }

    // Chips from tile ids for the block of local rows firstRow..rowEnd-1 and columns
    // firstColumn..columnEnd-1, placed offsetColumn/offsetRow cells over, written from cell firstIndex
    // with columnEnd cells per local row. Ids come from tileIds (row-major) or, when it is empty, from
    // `layer`. Cells that would fall outside the floor are skipped (one log line per call).
    void loadTmxMapData(engine::TMXTiledMap* map, engine::TMXLayer* layer, int firstRow, int firstColumn,
                        int columnEnd, int rowEnd, int offsetColumn, int offsetRow, int firstIndex,
                        const std::vector<int>& tileIds);
    void loadDesignMap(engine::TMXTiledMap* map, engine::TMXLayer* layer, int firstRow, int firstColumn,
                       int columnEnd, int rowEnd, int offsetColumn, int offsetRow, int firstIndex);
    // Mana, gold and monster values of every non-road chip from its types.
    void setDefautValue();
    // A filter per cell and the dynamic (descending), canopy and monster cell lists.
    void setCoordinateData();
    // The cell's filter takes the chip's current pass flag.
    void updateCoordinateData(int cellIndex);
    void initMapChipWing();
    // The border pieces of a block toward every side that does not face a block.
    void makeWing(int cellIndex);

    // --- Stage tables and lottery ----------------------------------------------------------------------
    // Copies master tables 9 and 10 and the stage's "stage%d_..." tables, and takes the map's groups.
    void loadStageTableDataMap(int stage);
    static bool getLotteryResult(int percent);
    static int64_t getTotalRation(const std::vector<int32_t>& ratios);
    static int getLotteryMapChipId(int64_t total, const std::vector<int32_t>& ratios,
                                   const std::vector<int32_t>& ids);

    // --- Generators ------------------------------------------------------------------------------------
    void makeRandomMap(int column, int row, int width, int height, int type);
    void makeMazeMap(int column, int row, int width, int height, int type);
    // Marks road (6) between an opening's lower cell (a, b) and the next opening's upper cell (c, b + 1).
    void layLoad(std::vector<int>& grid, int a, int b, int c, int endRow);
    void loadPatternMap(int column, int row, int width, int height, int type);

    // --- Items, rarity and secret blocks ---------------------------------------------------------------
    void placeItem();
    int excludeNearPlaceData(int cellIndex, int depth, std::vector<int>& places);
    void aroundElacePlaceData(int cellIndex, int depth, std::vector<int>& places);
    void changeItemRere(int floorNumber);
    std::string getRareFileName(int kind, int rarity) const;
    void setSecretBlock();
    void setSecretBlockValue(int cellIndex);
    // Turns a destroyed secret block into its monster; false when it hides none.
    bool appearMonster(int cellIndex);

    // --- Touch resolution, touch range and look-ups ----------------------------------------------------
    // Resolves a tap at a map-layer point into the character manager's touched cell, target chip and
    // falling chip; a tap while the previous one is carried out is ignored.
    void mapTouchedProc(const engine::Vec2& point);
    void initTouchRange();
    // Moves the range down one row when its first row has scrolled past 1081 of 1334 design points.
    void updateTouchRange(engine::Node* layer);
    void updateTransform(float dt);
    // The first cell whose chip's 106 x 106 square contains the point; -1 for none.
    int getContainMapChipId(const engine::Vec2& point) const;
    // The first cell whose fixed square (its filter's centre, truncated) contains the point; -1 for none.
    int getContainCoordinateDataId(const engine::Vec2& point) const;
    // The cell index of the first falling chip (in dynamicChipIds order) whose square holds the point.
    int getContainDynamicMapChipId(const engine::Vec2& point) const;
    int getIntersectsRectDynamicMapChipId(const engine::Rect& rect) const;
    // True when an active, impassable obstacle chip (id 101) overlaps the rectangle.
    bool getIntersectsRectMapChip(const engine::Rect& rect) const;
    // The top cell of the touch range in the point's column (cell 6's position for a point on no cell).
    engine::Vec2 getTopMostMapChipPoint(const engine::Vec2& point) const;
    // The cell under the point, walked right by up to count - 1 cells without passing column 6.
    engine::Vec2 getBottomRightMapChipPoint(const engine::Vec2& point, int count) const;
    int getMapChipId(int column, int row) const;
    engine::Vec2 getTargetMapChipPoint(int cellIndex) const;
    // The cell one step along the route's first direction, or cellIndex when there is none.
    int getNewTargetId(int cellIndex, const std::string& route) const;
    int getNewTargetId(float x, float y) const;
    int isTouchedMapChip() const;
    int isTargetedMapChip() const;
    void resetIsTouchedMapChip();
    void resetIsTargetedMapChip();
    // Sets the path finder's grid value of a cell (0 free, 1 blocked).
    void updateMapInfo(int column, int row, int value);
    std::string getMapPass(int x1, int y1, int x2, int y2);
    std::vector<std::string> getMapPassAround(int x1, int y1, int x2, int y2);

    // --- Block destruction rules -----------------------------------------------------------------------
    bool isDestroyBlock(int cellIndex) const;
    bool isMagicDestroyBlock(int cellIndex) const;
    bool isDeathBlock(int cellIndex) const;
    bool checkCanopy(int cellIndex) const;
    bool checkFountain(int cellIndex) const;
    void dryFountain(int cellIndex);
    // The avatar's side of monster cellIndex: 4 left, 2 right, 0 none or another row.
    int changeAttackDirection(int cellIndex, int avatarCell) const;
    // Schedules a hit landing order x step seconds from now; the frame update lands it.
    void destroyBlock(int cellIndex, float step, int order, int damage, int hitFeverType, int nextAttribute);
    void fireDestroyBlock(int level, int x, int y, int damage, int hitFeverType);
    int treeDestroyBlock(int level, int x, int y, int damage, int hitFeverType);
    int snowDestroyBlock(int level, int x, int y, int damage, int hitFeverType);
    void aroundDestroyBlock(int depth, int x, int y, int damage, int hitFeverType);
    void thunderDestroyBlock(int x, int y, int count, int damage, int hitFeverType);
    void rollingDestroyBlock(int x, int y, int damage, int hitFeverType);
    void magicDestroyBlock(int type, int level, int x, int y, int damage, int hitFeverType);
    void canopyDestroyBlock(int hitFeverType);
    void addDestroyEffectBlock(int cellIndex);
    void procEffectBlock();
    void chainDestroyBlock(int cellIndex);
    void iceDestroyBlock(int cellIndex);
    void electroDestroyBlock(int cellIndex);

    // --- Monsters -----------------------------------------------------------------------------------------
    void updateMonsterBlock();
    void blowMonster(int cellIndex);
    void fallMonster(int cellIndex);
    void detonateMonster(int cellIndex);
    void callTheFellowMonster(int cellIndex);
    void bindMonster(int cellIndex);
    bool checkMineMonster(int cellIndex) const;
    void mineMonster(int cellIndex);
    void explosionMonster(int cellIndex);
    void deleteMonsterMapChip(int cellIndex);

    // --- Frame update: falling and death blocks ------------------------------------------------------------
    // Chips, falling chips, monsters, touch range, pending hits, light; in this order.
    void update(engine::Node* layer, float dt);
    void updateDynamicBlock();
    void updateDynamicBlockMapInfo();
    void deleteDynamicMapChip(int cellIndex);
    void updateDeathBlock(float dt);

    // --- Fog, light and cracks
    // ------------------------------------------------------------------------------ Redraws the fog from the
    // reach of grid cell (x, y) and a light square of lightRadius.
    void updateMapChipHide(int x, int y, int lightRadius);
    void updateMapFilterWing(int cellIndex);
    void updateMapChipWing(int cellIndex);
    void updateMapChipLight();
    void updateMapChipCrack(int cellIndex);

    // The chip / filter of a cell, null outside the floor.
    MapChip* chipAt(int cellIndex) const;
    MapFilter* filterAt(int cellIndex) const;
    Astar* getAstar() const { return astar.get(); }
    engine::TMXTiledMap* getTmxMap() const { return tmxMap.get(); }
    b2World* getWorld() const { return world; }

    // Back to the first-use state, releasing the floor (tests).
    void resetForTesting();

    // --- State, read directly by the run's other parts -------------------------------------------------
    b2World* world = nullptr;
    std::unique_ptr<Astar> astar;
    engine::RefPtr<engine::TMXTiledMap> tmxMap;
    engine::TMXLayer* tileLayer = nullptr;
    engine::TMXObjectGroup* backGroundGroup = nullptr;
    engine::TMXObjectGroup* characterPositionGroup = nullptr;
    engine::TMXObjectGroup* enemyGroup = nullptr;
    engine::TMXObjectGroup* randomDungeonGroup = nullptr;
    std::vector<MapChip*> mapChips;
    std::vector<MapFilter*> mapFilters;
    std::vector<int> dynamicChipIds;
    std::vector<int> canopyChipIds;
    std::vector<int> monsterChipIds;
    engine::VariantList mapChipDetailTable;
    engine::VariantList patternTable;
    engine::VariantList randomTable;
    engine::VariantList mazePathTable;
    engine::VariantList mazeBlockTable;
    engine::VariantList itemTable;
    engine::VariantList itemTypeTable;
    engine::VariantList treasureBoxRareTable;
    engine::VariantList animalCapsuleRareTable;
    engine::VariantList plantCapsuleRareTable;
    engine::VariantList rareTable;
    engine::VariantList secretBlockTable;
    engine::VariantList secretBlockTypeTable;
    engine::VariantList dungeonManaTable;
    engine::VariantList dungeonGoldTable;
    engine::VariantList dungeonMonsterTable;
    int rowCount = kDefaultRows;
    int columnCount = kColumns;
    std::vector<int> destroyedChipIds;
    std::vector<int> effectBlockIds;
    bool isTouchProcessing = false;
    int touchRangeStart = 0;
    int touchRangeEnd = kTouchRangeEnd;
    engine::RefPtr<engine::Node> touchRangeMarker;
    bool isLightUpdate = false;
    int mazeExitColumn = -1;
    bool isMazeMade = false;
    std::vector<int> mazePathIds;
    int lastDestroyedChipId = -1;

private:
    MapMaker() = default;

    // A new chip of the floor's chip class for a tile rectangle.
    MapChip* createChip(engine::Texture2D* texture, const engine::Rect& rect);
    // Eligible for a pattern's hit: destructible, no hit pending, not the goal.
    bool isHittable(int cellIndex) const;
    // The cell under a point offset by (dx, dy) cells from the chip of cellIndex (dy upward); -1 for none.
    int neighbourOf(int cellIndex, int dx, int dy) const;
    // The run's avatar cell, or -1.
    static int avatarCell();
    // Schedules a monster's own destruction, once.
    void vanishOnce(int cellIndex);
    // Pays the rewards of a chip that broke and turns its cell into a road or its monster.
    void breakChip(int cellIndex);
    // Puts a chip in a cell, keeping one reference to it (the previous chip is released).
    void storeChip(int cellIndex, MapChip* chip);
    // A road chip for every cell the build left empty (a floor file without a tile there).
    void fillEmptyCells();
    // Row `position` of a table, or an empty row (logged with what) when it lies outside.
    static const engine::VariantMap& rowAt(const engine::VariantList& table, int position, const char* what);
    void clearFloor();

    // Cells per local row of the maze layLoad draws into.
    int layStride = kColumns;
    std::vector<engine::RefPtr<MapChip>> chipHold;
    std::vector<engine::RefPtr<MapFilter>> filterHold;
};
