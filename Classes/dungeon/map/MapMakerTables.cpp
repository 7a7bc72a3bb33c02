// The map maker's stage tables and the draws made from them.
#include <cstdio>

#include "data/MasterDataManager.h"
#include "dungeon/map/DungeonLottery.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"
#include "engine/tilemap/TMXTiledMap.h"

// Fills the tables for one stage. The chip details and rarities have fixed table names, while the
// others start with the stage prefix, so stage 3 reads "stage3_item" for its items. This must run
// before the passes that draw from these tables.
void MapMaker::loadStageTableDataMap(int stage) {
    MasterDataManager* master = MasterDataManager::getInstance();
    mapChipDetailTable = master->getMasterTable(kMapChipDetailTable);
    // Large enough for any int: "stage", up to eleven characters of number and the closing zero
    // need 17 bytes.
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "stage%d", stage);
    engine::log("stageNum:%s", prefix);
    const std::string name(prefix);
    patternTable = master->getMasterDungeonData(name + "_pattern");
    randomTable = master->getMasterDungeonData(name + "_random");
    mazeBlockTable = master->getMasterDungeonData(name + "_maze_block");
    mazePathTable = master->getMasterDungeonData(name + "_maze_path");
    itemTable = master->getMasterDungeonData(name + "_item");
    itemTypeTable = master->getMasterDungeonData(name + "_item_type");
    rareTable = master->getMasterTable(kRareTable);
    treasureBoxRareTable = master->getMasterDungeonData(name + "_treasure_box_rare");
    animalCapsuleRareTable = master->getMasterDungeonData(name + "_animal_capsule_rare");
    plantCapsuleRareTable = master->getMasterDungeonData(name + "_plant_capsule_rare");
    // Without a tile map the tables are still loaded, but the four object groups keep their former
    // values, so tmxMap has to be set beforehand.
    if (!tmxMap) return;
    backGroundGroup = tmxMap->getObjectGroup("backGround");
    characterPositionGroup = tmxMap->getObjectGroup("characterPosition");
    enemyGroup = tmxMap->getObjectGroup("enemy");
    randomDungeonGroup = tmxMap->getObjectGroup("randomDungeon");
}

bool MapMaker::getLotteryResult(int percent) {
    return DungeonLottery::getLotteryResult(percent);
}

int64_t MapMaker::getTotalRation(const std::vector<int32_t>& ratios) {
    return DungeonLottery::getTotalRation(ratios);
}

// The caller passes in the sum from getTotalRation for the same ratios, so many draws can share
// one sum.
int MapMaker::getLotteryMapChipId(int64_t total, const std::vector<int32_t>& ratios,
                                  const std::vector<int32_t>& ids) {
    return DungeonLottery::getLotteryMapChipId(total, ratios, ids);
}
