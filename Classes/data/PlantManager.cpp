/*
 * Answers questions about plants and fruit from three lists that init fills. The single-column
 * getters hand MasterTable a column name and their own name through __func__, so a log line tells
 * which getter was given a bad row. Until init has run the lists are empty, and those getters log
 * and give 0 or an empty string. getFruitIdList links the tables: it turns a plant id into fruit
 * ids, and each id less one is the row the fruit getters take.
 */
#include "data/PlantManager.h"

#include <algorithm>

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "engine/base/Log.h"

using engine::VariantMap;

PlantManager* PlantManager::getInstance() {
    static PlantManager* instance = new PlantManager();
    return instance;
}

void PlantManager::init() {
    engine::log("-- Plant Manager Init --");
    const MasterDataManager* master = MasterDataManager::getInstance();
    // Assignment replaces the whole list, so a repeated init does not add rows twice, but
    // references into the earlier rows must not be kept across it.
    plantDataList = master->getMasterTable(kPlantTable);
    fruitList = master->getMasterTable(kFruitTable);
    fruitLotteryList = master->getMasterTable(kFruitLotteryTable);
}

std::string PlantManager::getName(int id) const {
    return MasterTable::asString(plantDataList, id, "name", __func__);
}
std::string PlantManager::getIconName(int id) const {
    return MasterTable::asString(plantDataList, id, "icon_file_name", __func__);
}
int PlantManager::getRare(int id) const {
    return MasterTable::asInt(plantDataList, id, "rare", __func__);
}
int PlantManager::getAttribute(int id) const {
    return MasterTable::asInt(plantDataList, id, "attribute", __func__);
}
int PlantManager::getLibraryId(int id) const {
    return MasterTable::asInt(plantDataList, id, "library_id", __func__);
}
float PlantManager::getLibraryScale(int id) const {
    return MasterTable::asFloat(plantDataList, id, "library_scale", __func__);
}
int PlantManager::getFruitMaxNum(int id) const {
    return MasterTable::asInt(plantDataList, id, "fruit_max_num", __func__);
}
int PlantManager::getFruitEvolutionTime(int id) const {
    return MasterTable::asInt(plantDataList, id, "fruit_evolution_time", __func__);
}
int PlantManager::getPlantType(int id) const {
    return MasterTable::asInt(plantDataList, id, "world_plant_type", __func__);
}
int PlantManager::getHalfAnimNo(int id) const {
    return MasterTable::asInt(plantDataList, id, "half_anim_no", __func__);
}
int PlantManager::getCompAnimNo(int id) const {
    return MasterTable::asInt(plantDataList, id, "comp_anim_no", __func__);
}
int PlantManager::getEvolutionTime(int id) const {
    return MasterTable::asInt(plantDataList, id, "evolution_time", __func__);
}

// The row is used as given: for fruit id 5 the caller passes 4. Passing 5 would read the next
// fruit, with no log line while that row exists.
std::string PlantManager::getFruitIconName(int row) const {
    return MasterTable::asString(fruitList, row, "icon_file_name", __func__);
}
std::string PlantManager::getFruitName(int row) const {
    return MasterTable::asString(fruitList, row, "name", __func__);
}
int PlantManager::getFruitAttribute(int row) const {
    return MasterTable::asInt(fruitList, row, "attribute", __func__);
}
int PlantManager::getFruitHarvest_gold(int row) const {
    return MasterTable::asInt(fruitList, row, "harvest_gold", __func__);
}

std::vector<int> PlantManager::getFruitIdList(int plantId) const {
    static constexpr const char* kPlaces[] = {"type1", "type2", "type3"};
    std::vector<int> ids;
    for (size_t r = 0; r < fruitLotteryList.size(); ++r) {
        const VariantMap* row = MasterTable::rowAt(fruitLotteryList, static_cast<int>(r), __func__);
        // The null test must come first, as the lookup dereferences row. A lottery row that is not
        // a map is logged by rowAt and skipped, and the scan goes on, since a plant may have
        // several rows.
        if (row == nullptr || engine::valueOf(*row, "plant_id").asInt() != plantId) continue;
        for (const char* place : kPlaces) {
            const int fruit = engine::valueOf(*row, place).asInt();
            // A 0 stands for an unfilled place, not a fruit.
            if (fruit != 0) ids.push_back(fruit);
        }
    }
    // unique drops only neighbouring repeats, so the sort has to precede it. Two rows holding 3,
    // 0, 7 and 7, 3, 0 collect 3, 7, 7, 3, which sorts to 3, 3, 7, 7 and ends as 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}
