#pragma once
// Kinds of plants and their fruit: copies of master tables 17 "plant_data" (row = plant id, row 0 the
// empty kind), 44 "fruit" (row = fruit id - 1) and 47 "fruit_lottery". Holds nothing of the player.
// A singleton created on first use and never destroyed; main thread only.
#include <string>
#include <vector>

#include "engine/base/Variant.h"

class PlantManager {
public:
    static constexpr int kPlantTable = 17;
    static constexpr int kFruitTable = 44;
    static constexpr int kFruitLotteryTable = 47;

    static PlantManager* getInstance();

    // Logs and replaces the three copies from the master data.
    void init();

    // Columns of a plant's row. An id outside the table or a missing column gives "" or 0 (logged).
    std::string getName(int plantId) const;
    std::string getIconName(int plantId) const;
    int getRare(int plantId) const;
    int getAttribute(int plantId) const;
    int getLibraryId(int plantId) const;
    float getLibraryScale(int plantId) const;
    int getFruitMaxNum(int plantId) const;
    int getFruitEvolutionTime(int plantId) const;
    int getPlantType(int plantId) const;
    int getHalfAnimNo(int plantId) const;
    int getCompAnimNo(int plantId) const;
    int getEvolutionTime(int plantId) const;

    // Columns of a fruit's row; the argument is the row index, the fruit id less one.
    std::string getFruitIconName(int fruitRow) const;
    std::string getFruitName(int fruitRow) const;
    int getFruitAttribute(int fruitRow) const;
    int getFruitHarvest_gold(int fruitRow) const;

    // The distinct non-zero fruit ids of the plant's "fruit_lottery" rows, ascending.
    std::vector<int> getFruitIdList(int plantId) const;

    engine::VariantList plantDataList;
    engine::VariantList fruitList;
    engine::VariantList fruitLotteryList;

private:
    PlantManager() = default;
};
