// World, town, animal, plant, harvest and warehouse commands.
#include <algorithm>

#include "server/GameRules.h"
#include "server/ResultCode.h"
#include "server/commands/CommandHandlers.h"

namespace loopback::commands {

namespace {

// These handlers change an account's towns and warehouse: they move, release, store and replant
// animals and plants, and turn fruit into gold. Each one that takes fields reads them first and
// returns kBadField when that fails, then does its own checks before changing the account. The
// shared helpers find rows by id or by place, and the two move helpers serve both the block move
// and the single moves. An account's animals and plants maps count what it holds in towns and
// warehouse together, so storing or taking out leaves them alone, while releasing lowers them and
// replanting adjusts them.
constexpr int kAnimalObject = 1;
constexpr int kPlantObject = 2;

bool isBlock(int block) {
    return GameRules::isBlock(block);
}
bool isPosition(int block, int position) {
    // Places count from 0, so a block with 4 places accepts 0 to 3.
    return position >= 0 && position < GameRules::placesOnBlock(block);
}

bool isPlantKind(const CommandContext& c, int plantId) {
    // Plant ids run from 1 to one below the row count: with 5 rows, 1 to 4 pass. The lower bound
    // is tested before the cast to an unsigned type.
    return plantId >= 1 && static_cast<size_t>(plantId) < c.master.rowCount(GameRules::kPlantTable);
}

// Lowers a held count; a kind held no more is dropped.
void dropHeld(std::map<int, int>& held, int id, int count) {
    const auto found = held.find(id);
    // An id that is not held is left alone, so no entry is created for it.
    if (found == held.end()) return;
    found->second -= count;
    if (found->second <= 0) held.erase(found);
}

// Finds a town's animal row by its row id, not by its kind. Returns end() when there is none,
// which callers must test before use; the iterator is invalid once the vector erases that row or
// grows.
std::vector<WorldAnimal>::iterator animalRow(Account& a, int rowId) {
    return std::find_if(a.worldAnimals.begin(), a.worldAnimals.end(),
                        [&](const WorldAnimal& w) { return w.id == rowId; });
}

std::vector<WorldPlant>::iterator plantRow(Account& a, int rowId) {
    return std::find_if(a.worldPlants.begin(), a.worldPlants.end(),
                        [&](const WorldPlant& w) { return w.id == rowId; });
}

// Finds the plant standing on one exact place. An end() result means the place is free, which is
// how movePlantRow and replacePlant use it.
std::vector<WorldPlant>::iterator plantAt(Account& a, int stage, int block, int position) {
    return std::find_if(a.worldPlants.begin(), a.worldPlants.end(), [&](const WorldPlant& w) {
        return w.stage == stage && w.block == block && w.position == position;
    });
}

// Moves a town's animal row to another town (joining the row of the same kind there).
int moveAnimalRow(CommandContext& c, int rowId, int fromStage, int toStage) {
    Account& a = *c.account;
    const auto row = animalRow(a, rowId);
    // A fromStage of 0 accepts the row in whichever town it stands. All checks come before the
    // erase, so a refused move changes nothing.
    if (row == a.worldAnimals.end() || (fromStage != 0 && row->stage != fromStage) ||
        !GameRules::isTown(toStage))
        return kNotPossible;
    // A copy is needed because the erase invalidates the iterator, and the kind and count are
    // still wanted afterwards.
    const WorldAnimal moved = *row;
    a.worldAnimals.erase(row);
    GameRules::placeAnimals(a, c.store, toStage, moved.animalId, moved.count);
    return kOk;
}

// Moves a plant to the first free place of a block; the plant keeps its id and fruit.
int movePlantRow(CommandContext& c, int rowId, int fromStage, int fromBlock, int toStage, int toBlock) {
    Account& a = *c.account;
    const auto row = plantRow(a, rowId);
    // A fromStage of 0 and a negative fromBlock each switch off their part of the source check.
    // The end() test must stay first, since the later ones read the row.
    if (row == a.worldPlants.end() || (fromStage != 0 && row->stage != fromStage) ||
        (fromBlock >= 0 && row->block != fromBlock) || !GameRules::isTown(toStage) || !isBlock(toBlock))
        return kNotPossible;
    for (int p = 0; p < GameRules::placesOnBlock(toBlock); ++p) {
        // The plant's own place counts as taken too. With places 0 and 1 occupied the plant goes
        // to 2, and a move within a full block is refused.
        if (plantAt(a, toStage, toBlock, p) != a.worldPlants.end()) continue;
        row->stage = toStage;
        row->block = toBlock;
        row->position = p;
        return kOk;
    }
    return kNotPossible;
}

// Takes the fruit of one town (or of every town for stage 0) and pays its gold. The history is the last
// harvest's: a call that finds no fruit leaves it, so the world map still shows the gold of a harvest
// collected while it was loading when the player then taps the harvest icon.
void harvest(CommandContext& c, int stage) {
    Account& a = *c.account;
    // Gathering by town first gives one history entry per town, in ascending town order, however
    // many plants bore fruit there.
    std::map<int, int> priceByTown;
    for (WorldPlant& plant : a.worldPlants) {
        if (stage != 0 && plant.stage != stage) continue;
        if (plant.fruit.empty()) continue;
        for (int fruit : plant.fruit) priceByTown[plant.stage] += GameRules::fruitGold(c.master, fruit);
        // Clearing the fruit is what stops it being paid twice: a second call finds nothing and
        // reports a price of 0 with equal money before and after.
        plant.fruit.clear();
    }
    // Must be read before the gold is added, as it is reported as before_money.
    const int before = a.coin;
    if (!priceByTown.empty()) a.harvestHistory.clear();
    int total = 0;
    for (const auto& [town, price] : priceByTown) {
        a.harvestHistory.push_back({town, price});
        total = GameRules::addClamped(total, price);
    }
    a.coin = GameRules::addClamped(a.coin, total);
    json::Value result = json::object();
    json::set(result, "price", total, c.alloc());
    json::set(result, "before_money", before, c.alloc());
    json::set(result, "after_money", a.coin, c.alloc());
    // The result is put in the reply even when no fruit was found.
    c.put("harvest_result_info", std::move(result));
}

}  // namespace

int getUserWorld(CommandContext& c) {
    int town = 0;
    int target = 0;
    if (!c.data.getInt("town_id", town, 0, GameRules::kTownCount)) return kBadField;
    if (c.data.has("target_id") && !c.data.getInt("target_id", target)) return kBadField;
    // A target that is absent, 0 or the caller's own id leaves the subject as it was. Another id
    // must belong to an account in the store, which then becomes the subject.
    if (target != 0 && target != c.account->userId) {
        const Account* other = c.store.find(target);
        if (other == nullptr) return kNotPossible;
        c.subject = other;
    }
    return kOk;
}

// Only checks that type can be read; its value selects nothing here.
int getUserAnimalPlant(CommandContext& c) {
    int type = 0;
    if (!c.data.getInt("type", type)) return kBadField;
    return kOk;
}

int getLibraryList(CommandContext& c) {
    return getUserAnimalPlant(c);
}

int sendProtectAnimal(CommandContext& c) {
    int pattern = 0;
    int slot = 0;
    int animal = 0;
    if (!c.data.getInts({{"pattern_no", &pattern, INT32_MIN, INT32_MAX},
                         {"slot_no", &slot, INT32_MIN, INT32_MAX},
                         {"user_animal_id", &animal, INT32_MIN, INT32_MAX}}))
        return kBadField;
    // Slots count from 1, as "user_animal_id1" to "user_animal_id3" of the unit rows do.
    if (pattern < 0 || pattern > 2 || slot < 1 || slot > 3 ||
        (animal != 0 && c.account->animalCount(animal) < 1))
        return kNotPossible;
    c.account->guardianUnits[static_cast<size_t>(pattern)].animals[static_cast<size_t>(slot - 1)] = animal;
    return kOk;
}

int releaseAnimal(CommandContext& c) {
    int animal = 0;
    int count = 0;
    int stage = 0;
    if (!c.data.getInts({{"animal_id", &animal, INT32_MIN, INT32_MAX},
                         {"num", &count, INT32_MIN, INT32_MAX},
                         {"stage", &stage, INT32_MIN, INT32_MAX}}))
        return kBadField;
    Account& a = *c.account;
    // The animals must come out of the town first; if that fails, the held count stays untouched.
    if (!GameRules::takeAnimals(a, stage, animal, count)) return kAnimalRelease;
    dropHeld(a.animals, animal, count);
    return kOk;
}

int releasePlant(CommandContext& c) {
    int plant = 0;
    int stage = 0;
    int block = 0;
    int position = 0;
    if (!c.data.getInts({{"plant_id", &plant, INT32_MIN, INT32_MAX},
                         {"stage", &stage, INT32_MIN, INT32_MAX},
                         {"block", &block, INT32_MIN, INT32_MAX},
                         {"position", &position, INT32_MIN, INT32_MAX}}))
        return kBadField;
    Account& a = *c.account;
    const auto row = plantAt(a, stage, block, position);
    // The place must hold the very kind the request names, otherwise nothing is released.
    if (row == a.worldPlants.end() || row->plantId != plant) return kPlantRelease;
    a.worldPlants.erase(row);
    dropHeld(a.plants, plant, 1);
    return kOk;
}

int replacePlant(CommandContext& c) {
    int plant = 0;
    int stage = 0;
    int block = 0;
    int position = 0;
    if (!c.data.getInts({{"plant_id", &plant, INT32_MIN, INT32_MAX},
                         {"stage", &stage, INT32_MIN, INT32_MAX},
                         {"block", &block, INT32_MIN, INT32_MAX},
                         {"position", &position, INT32_MIN, INT32_MAX}}))
        return kBadField;
    if (!isPlantKind(c, plant) || !GameRules::isTown(stage) || !isPosition(block, position))
        return kNotPossible;
    Account& a = *c.account;
    const auto row = plantAt(a, stage, block, position);
    if (row != a.worldPlants.end()) {
        // The old plant leaves the held count before the new one is added below. Replacing a kind
        // with itself when 1 is held drops the entry and then creates it again at 1.
        dropHeld(a.plants, row->plantId, 1);
        row->plantId = plant;
        // The row keeps its id and place, but the new plant starts from growth 0 and without the
        // old one's fruit.
        row->growth = 0;
        row->fruit.clear();
    } else {
        WorldPlant placed;
        placed.id = c.store.newRowId();
        placed.stage = stage;
        placed.block = block;
        placed.position = position;
        placed.plantId = plant;
        a.worldPlants.push_back(std::move(placed));
    }
    a.plants[plant] += 1;
    // The library keeps the kind even after the plant is released; no handler here takes it out
    // again.
    a.plantLibrary.insert(plant);
    return kOk;
}

int setTownClear(CommandContext& c) {
    int stage = 0;
    if (!c.data.getInt("stage", stage)) return kBadField;
    if (!GameRules::isTown(stage)) return kNotPossible;
    c.account->townClear.insert(stage);
    return kOk;
}

int getHarvestHistory(CommandContext& c) {
    // Stage 0 collects from every town, so this call changes the account's gold and fruit as well
    // as reporting.
    harvest(c, 0);
    return kOk;
}

int getHarvestResult(CommandContext& c) {
    int stage = 0;
    if (!c.data.getInt("stage", stage)) return kBadField;
    // Checked before the call because harvest reads stage 0 as every town.
    if (!GameRules::isTown(stage)) return kNotPossible;
    harvest(c, stage);
    return kOk;
}

int moveBlock(CommandContext& c) {
    int srcTown = 0;
    int srcBlock = 0;
    int dstTown = 0;
    int dstBlock = 0;
    int object = 0;
    int type = 0;
    if (!c.data.getInts({{"src_town_id", &srcTown, INT32_MIN, INT32_MAX},
                         {"src_block_id", &srcBlock, INT32_MIN, INT32_MAX},
                         {"dst_town_id", &dstTown, INT32_MIN, INT32_MAX},
                         {"dst_block_id", &dstBlock, INT32_MIN, INT32_MAX},
                         {"object_id", &object, INT32_MIN, INT32_MAX},
                         {"object_type", &type, INT32_MIN, INT32_MAX}}))
        return kBadField;
    // The move helpers take a source town of 0 as "any town", so the source is checked here first.
    if (!GameRules::isTown(srcTown)) return kNotPossible;
    // The object id is a row id. Animals belong to a town and not to a block, so both block ids
    // are ignored for them.
    if (type == kAnimalObject) return moveAnimalRow(c, object, srcTown, dstTown);
    if (type == kPlantObject) return movePlantRow(c, object, srcTown, srcBlock, dstTown, dstBlock);
    return kNotPossible;
}

int moveAnimal(CommandContext& c) {
    int row = 0;
    int stage = 0;
    if (!c.data.getInts(
            {{"user_animal_id", &row, INT32_MIN, INT32_MAX}, {"dat_stage", &stage, INT32_MIN, INT32_MAX}}))
        return kBadField;
    return moveAnimalRow(c, row, 0, stage);
}

int movePlant(CommandContext& c) {
    int row = 0;
    int stage = 0;
    int block = 0;
    if (!c.data.getInts({{"user_plant_id", &row, INT32_MIN, INT32_MAX},
                         {"dat_stage", &stage, INT32_MIN, INT32_MAX},
                         {"dat_block", &block, INT32_MIN, INT32_MAX}}))
        return kBadField;
    // The request names no source, so 0 and -1 turn off the town and block checks.
    return movePlantRow(c, row, 0, -1, stage, block);
}

int inWarehouseAnimal(CommandContext& c) {
    int rowId = 0;
    int count = 0;
    if (!c.data.getInts(
            {{"user_animal_id", &rowId, INT32_MIN, INT32_MAX}, {"count", &count, INT32_MIN, INT32_MAX}}))
        return kBadField;
    Account& a = *c.account;
    const auto row = animalRow(a, rowId);
    if (row == a.worldAnimals.end()) return kNotPossible;
    // The kind is copied out because takeAnimals may change the rows, after which the iterator
    // cannot be relied on.
    const int animal = row->animalId;
    if (!GameRules::takeAnimals(a, row->stage, animal, count)) return kNotPossible;
    a.warehouseAnimals[animal] += count;
    return kOk;
}

int inWarehousePlant(CommandContext& c) {
    int rowId = 0;
    if (!c.data.getInt("user_plant_id", rowId)) return kBadField;
    Account& a = *c.account;
    const auto row = plantRow(a, rowId);
    if (row == a.worldPlants.end()) return kNotPossible;
    // Stored plants are counted by kind and growth together, so the same kind at two growths makes
    // two entries. Fruit is not part of the key and goes with the erased row.
    a.warehousePlants[{row->plantId, row->growth}] += 1;
    a.worldPlants.erase(row);
    return kOk;
}

int outWarehouseAnimal(CommandContext& c) {
    int animal = 0;
    int count = 0;
    int stage = 0;
    if (!c.data.getInts({{"animal_id", &animal, INT32_MIN, INT32_MAX},
                         {"count", &count, INT32_MIN, INT32_MAX},
                         {"stage", &stage, INT32_MIN, INT32_MAX}}))
        return kBadField;
    Account& a = *c.account;
    const auto stored = a.warehouseAnimals.find(animal);
    // With 3 stored, a request for 3 passes and one for 4 is refused. Counts below 1 are refused
    // too, as a negative one would raise the stored number.
    if (count < 1 || stored == a.warehouseAnimals.end() || stored->second < count ||
        !GameRules::isTown(stage))
        return kNotPossible;
    // This may erase the entry, so stored must not be used after it.
    dropHeld(a.warehouseAnimals, animal, count);
    GameRules::placeAnimals(a, c.store, stage, animal, count);
    return kOk;
}

int outWarehousePlant(CommandContext& c) {
    int plant = 0;
    int stage = 0;
    int block = 0;
    int growth = 0;
    if (!c.data.getInts({{"plant_id", &plant, INT32_MIN, INT32_MAX},
                         {"stage", &stage, INT32_MIN, INT32_MAX},
                         {"block", &block, INT32_MIN, INT32_MAX},
                         {"growth", &growth, INT32_MIN, INT32_MAX}}))
        return kBadField;
    Account& a = *c.account;
    const auto stored = a.warehousePlants.find({plant, growth});
    if (stored == a.warehousePlants.end() || stored->second < 1 || !GameRules::isTown(stage) ||
        !isBlock(block))
        return kNotPossible;
    // The plant is placed before the stored count is lowered, so a refused placement leaves the
    // warehouse as it was.
    if (!GameRules::placePlant(a, c.store, stage, block, plant, growth)) return kNotPossible;
    if (--stored->second == 0) a.warehousePlants.erase(stored);
    return kOk;
}

int releaseAnimalFromWarehouse(CommandContext& c) {
    int animal = 0;
    int count = 0;
    if (!c.data.getInts(
            {{"animal_id", &animal, INT32_MIN, INT32_MAX}, {"num", &count, INT32_MIN, INT32_MAX}}))
        return kBadField;
    Account& a = *c.account;
    const auto stored = a.warehouseAnimals.find(animal);
    if (count < 1 || stored == a.warehouseAnimals.end() || stored->second < count) return kNotPossible;
    dropHeld(a.warehouseAnimals, animal, count);
    // Released animals leave the account altogether, so the overall count drops along with the
    // warehouse's.
    dropHeld(a.animals, animal, count);
    return kOk;
}

int releasePlantFromWarehouse(CommandContext& c) {
    int plant = 0;
    int growth = 0;
    int count = 0;
    if (!c.data.getInts({{"plant_id", &plant, INT32_MIN, INT32_MAX},
                         {"growth", &growth, INT32_MIN, INT32_MAX},
                         {"num", &count, INT32_MIN, INT32_MAX}}))
        return kBadField;
    Account& a = *c.account;
    const auto stored = a.warehousePlants.find({plant, growth});
    if (count < 1 || stored == a.warehousePlants.end() || stored->second < count) return kNotPossible;
    // The check above keeps this from going below zero. The entry is lowered by hand because
    // dropHeld works on maps keyed by a single id, not by kind and growth.
    stored->second -= count;
    if (stored->second == 0) a.warehousePlants.erase(stored);
    dropHeld(a.plants, plant, count);
    return kOk;
}

}  // namespace loopback::commands
