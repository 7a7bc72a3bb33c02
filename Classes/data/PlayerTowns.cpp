// The player record's per-town lists (animals and plants placed in each town, fruit counted per town)
// and the harvest replies.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "data/Player.h"
#include "data/RowIndex.h"
#include "data/SaturatingCast.h"
#include "engine/base/Log.h"

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

int intOf(const Variant& row, const char* key) {
    return valueOf(row.asVariantMap(), key).asInt();
}

// The town index of a server "stage" number (1-based); the lowest int gives -1 rather than wrapping.
int64_t townOfStage(int stage) {
    return int64_t{stage} - 1;
}

// The list of that town, or nullptr (logged with the caller's name) when the index lies outside.
template <class Lists>
auto* townList(Lists& lists, int64_t town, const char* caller) {
    if (town < 0 || static_cast<uint64_t>(town) >= lists.size()) {
        engine::log("-- Player %s: town %lld is outside the %zu towns --", caller,
                    static_cast<long long>(town), lists.size());
        // The null pointer is cast to the element type of the list passed in, so that auto deduces
        // the same return type on both paths, for const and non-const lists alike.
        return static_cast<decltype(&lists[0])>(nullptr);
    }
    return &lists[static_cast<size_t>(town)];
}

// Every animal row has a key, so this is true for each of them; the false result is there for
// plant rows that belong to another town.
bool animalKey(const Variant& row, int64_t& key) {
    key = intOf(row, "animal_id");
    return true;
}

// A placed plant's block and position in one key; only rows of the town itself match.
int64_t plantKey(int blockNo, int position) {
    // The casts to uint32_t keep a negative position inside the low half, where sign extension
    // would otherwise overwrite the block. Block 2 with position 5 gives 2 × 4294967296 + 5 =
    // 8589934597.
    return static_cast<int64_t>((uint64_t{static_cast<uint32_t>(blockNo)} << 32) |
                                static_cast<uint32_t>(position));
}

// Whether two scalars read the same in every way: same kind and, for numbers, the same bits (0.0 and -0.0
// print differently). Texts and containers never count as the same here.
bool sameScalar(const Variant& a, const Variant& b) {
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
        case Variant::Type::NONE:
            return true;
        case Variant::Type::BOOLEAN:
            return a.asBool() == b.asBool();
        case Variant::Type::BYTE:
        case Variant::Type::INTEGER:
            return a.asInt() == b.asInt();
        case Variant::Type::FLOAT: {
            const float x = a.asFloat(), y = b.asFloat();
            // Comparing bytes also lets a NaN match the same NaN, which == would deny.
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case Variant::Type::DOUBLE: {
            const double x = a.asDouble(), y = b.asDouble();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        default:
            // Reporting a difference here only costs a rewrite of the row in placeTownPlant, never
            // a missed change.
            return false;
    }
}

// The members of a town's plant row, in the order placeTownPlant writes them.
constexpr const char* kPlantMembers[] = {"id", "plant_id", "stage", "block_no", "position", "fruit"};

// Whether row is already the plant row placeTownPlant would write (the same members in the same order,
// the numbers as integers, the fruit list element for element), so writing it again changes nothing a
// read can see.
bool holdsPlant(const Variant& row, const int (&numbers)[5], const VariantList& fruit) {
    if (row.getType() != Variant::Type::MAP) return false;
    const VariantMap& members = row.asVariantMap();
    // With the sizes equal, i can't run past the end of kPlantMembers in the loop below.
    if (members.size() != std::size(kPlantMembers)) return false;
    size_t i = 0;
    for (const auto& [name, value] : members) {
        if (name != kPlantMembers[i]) return false;
        // Members 0 to 4 are the numbers, in the order of placeTownPlant's numbers array, and
        // member 5 is the fruit list. The names, that array and this split have to change
        // together.
        if (i < 5) {
            if (value.getType() != Variant::Type::INTEGER || value.asInt() != numbers[i]) return false;
        } else {
            if (value.getType() != Variant::Type::VECTOR) return false;
            const VariantList& held = value.asVariantList();
            if (held.size() != fruit.size()) return false;
            for (size_t k = 0; k < held.size(); ++k)
                if (!sameScalar(held[k], fruit[k])) return false;
        }
        ++i;
    }
    return true;
}

}  // namespace

// Per-town indexes over the town lists while a whole world list goes in, so each row finds its place
// without a scan of its town: a town's index is built when the first row for it comes, and each change the
// placing makes keeps it true. The indexes' storage is kept from one world list to the next (main thread
// only, one list at a time).
class Player::TownIndexes {
public:
    // The kept storage only grows, and only here, so references handed out by of() hold for the
    // whole pass. built_ starts out false for each town, which makes of() reset whatever an
    // earlier pass left before it is used.
    explicit TownIndexes(size_t towns) : built_(towns, false) {
        if (kept().size() < towns) kept().resize(towns);
    }

    // keyOf gives a row's key, or false for a row that never matches.
    template <class KeyOf>
    RowIndex& of(size_t town, const VariantList& list, KeyOf keyOf) {
        RowIndex& index = kept()[town];
        if (!built_[town]) {
            built_[town] = true;
            index.reset(list.size());
            int64_t key = 0;
            for (size_t i = 0; i < list.size(); ++i)
                if (keyOf(list[i], key)) index.findOrAdd(key, i);
        }
        return index;
    }

private:
    static std::vector<RowIndex>& kept() {
        static std::vector<RowIndex> indexes;
        return indexes;
    }
    std::vector<bool> built_;
};

// The town counts from 0 here and is stored that way in the row's "stage" member, whereas the
// world rows that setTownAnimals takes count from 1.
void Player::setTownAnimal(int id, int town, int animalId, int count) {
    placeTownAnimal(id, town, animalId, count, nullptr);
}

// Merges the world rows into the towns: a known animal gets the new count and an unknown one is
// appended. An animal already in a town but missing from worldRows stays; emptying the towns is
// the work of resetClearDatailList.
void Player::setTownAnimals(const VariantList& worldRows) {
    TownIndexes indexes(playerParam.townAnimals.size());
    for (const Variant& row : worldRows) {
        const int town = intOf(row, "stage");
        // Stage 1 becomes town 0. The lowest int can't be reduced by 1 without overflow, so it is
        // mapped to -1, which townList refuses.
        placeTownAnimal(intOf(row, "id"), town > std::numeric_limits<int>::min() ? town - 1 : -1,
                        intOf(row, "animal_id"), intOf(row, "count"), &indexes);
    }
}

// A town holds one row per animal id. For an animal already there only the count is replaced and
// the row keeps its first "id"; the id passed in is used just for a new row. A null indexes means
// a single placement, which scans the town instead.
void Player::placeTownAnimal(int id, int town, int animalId, int count, TownIndexes* indexes) {
    VariantList* animals = townList(playerParam.townAnimals, town, "setTownAnimal");
    if (!animals) return;
    if (indexes) {
        RowIndex& index = indexes->of(static_cast<size_t>(town), *animals, animalKey);
        // The list's size is the position a new row would take. A result below it is the existing
        // row. Otherwise the index already holds the new position, and the push_back at the end
        // must follow or the index would point past the list.
        const size_t at = index.findOrAdd(animalId, animals->size());
        if (at < animals->size()) {
            (*animals)[at].asVariantMap()["count"] = count;
            return;
        }
    } else {
        for (Variant& row : *animals) {
            if (intOf(row, "animal_id") == animalId) {
                row.asVariantMap()["count"] = count;
                return;
            }
        }
    }
    animals->push_back(VariantMap{{"id", id}, {"animal_id", animalId}, {"stage", town}, {"count", count}});
}

void Player::releaseTownAnimal(int town, int animalId, int count) {
    VariantList* animals = townList(playerParam.townAnimals, town, "releaseTownAnimal");
    if (!animals) return;
    for (auto it = animals->begin(); it != animals->end(); ++it) {
        if (intOf(*it, "animal_id") != animalId) continue;
        // From a count of 5, releasing 3 leaves 2, while releasing 5 or more removes the row, so a
        // release never leaves a count below 1.
        const int64_t rest = int64_t{intOf(*it, "count")} - count;
        if (rest < 1)
            animals->erase(it);
        else
            it->asVariantMap()["count"] = saturateToInt32(rest);
        // Leaves at once because erase has made the iterator invalid; only the first row of the
        // animal is touched.
        return;
    }
}

void Player::setTownPlant(const VariantMap& row) {
    placeTownPlant(row, nullptr);
}

void Player::setTownPlants(const VariantList& worldRows) {
    TownIndexes indexes(playerParam.townPlants.size());
    for (const Variant& row : worldRows) placeTownPlant(row.asVariantMap(), &indexes);
}

// Turns a server row into the town's own form and puts it where the block and position say: a
// plant on the same spot is replaced and a free spot gets a new row. With indexes the spot is
// looked up, without them the town is scanned, and both ways end in put. A row for a town outside
// the lists is dropped before its fruit is counted.
void Player::placeTownPlant(const VariantMap& row, TownIndexes* indexes) {
    const int64_t townIndex = townOfStage(valueOf(row, "stage").asInt());
    VariantList* plants = townList(playerParam.townPlants, townIndex, "setTownPlant");
    if (!plants) return;
    const int town = static_cast<int>(townIndex);
    const VariantList& fruit = valueOf(row, "fruit").asVariantList();
    // Adds to the town's fruit counts on each call, even when the row turns out to be unchanged.
    // Placing the same row twice therefore counts its fruit twice unless resetHarvestFruit runs in
    // between, as it does in updateWorldMap.
    for (const Variant& fruitId : fruit) addTownFruitData(town, fruitId.asInt());

    const int blockNo = valueOf(row, "block_no").asInt();
    const int position = valueOf(row, "position").asInt();
    // The third number is the town counted from 0, not the server's stage number, so server stage
    // 3 is stored as 2. The scan below, the index and releaseTownPlant all compare with that form.
    const int numbers[5] = {valueOf(row, "id").asInt(), valueOf(row, "plant_id").asInt(), town, blockNo,
                            position};
    // A world load places the same rows again and again: a row already as it would be written stays.
    const auto put = [&](Variant* existing) {
        if (existing && holdsPlant(*existing, numbers, fruit)) return;
        VariantMap stored{{kPlantMembers[0], numbers[0]}, {kPlantMembers[1], numbers[1]},
                          {kPlantMembers[2], numbers[2]}, {kPlantMembers[3], numbers[3]},
                          {kPlantMembers[4], numbers[4]}, {kPlantMembers[5], fruit}};
        if (existing)
            *existing = std::move(stored);
        else
            plants->push_back(std::move(stored));
    };
    if (indexes) {
        RowIndex& index =
            indexes->of(static_cast<size_t>(town), *plants, [town](const Variant& existing, int64_t& key) {
                key = plantKey(intOf(existing, "block_no"), intOf(existing, "position"));
                return intOf(existing, "stage") == town;
            });
        const size_t at = index.findOrAdd(plantKey(blockNo, position), plants->size());
        // A row found is assigned in place and the list does not grow. A null pointer makes put
        // append, which gives the new row the very position the index has just recorded.
        put(at < plants->size() ? &(*plants)[at] : nullptr);
        return;
    }
    for (Variant& existing : *plants) {
        if (intOf(existing, "stage") == town && intOf(existing, "block_no") == blockNo &&
            intOf(existing, "position") == position) {
            put(&existing);
            return;
        }
    }
    put(nullptr);
}

// The town counts from 0, like the stored "stage". The plant's fruit stays in the counts of
// townFruits, as only the row is removed.
void Player::releaseTownPlant(int town, int blockNo, int position) {
    VariantList* plants = townList(playerParam.townPlants, town, "releaseTownPlant");
    if (!plants) return;
    const auto it = std::find_if(plants->begin(), plants->end(), [&](const Variant& row) {
        return intOf(row, "stage") == town && intOf(row, "block_no") == blockNo &&
               intOf(row, "position") == position;
    });
    if (it != plants->end()) plants->erase(it);
}

int Player::getTownPlantNum(int town) const {
    const VariantList* plants = townList(playerParam.townPlants, town, "getTownPlantNum");
    return plants ? static_cast<int>(plants->size()) : 0;
}

// The rows returned are copies, so changing them does not change the town.
VariantList Player::getTownBlockPlants(int town, int blockNo) const {
    VariantList result;
    const VariantList* plants = townList(playerParam.townPlants, town, "getTownBlockPlants");
    if (!plants) return result;
    for (const Variant& row : *plants)
        if (intOf(row, "block_no") == blockNo) result.push_back(row);
    return result;
}

// Puts in new lists of fixed length instead of clearing the old ones, because setFloor and
// townList refuse an index beyond the length and would drop later progress. Swapping with a
// temporary also releases the old storage.
void Player::resetClearDatailList() {
    PlayerParam& p = playerParam;
    for (std::vector<int32_t>* floors : {&p.stageOpenFloor, &p.stageConfirmFloor, &p.stageClearFloor})
        std::vector<int32_t>(kStageCount, 0).swap(*floors);
    for (std::vector<VariantList>* towns : {&p.townAnimals, &p.townPlants})
        std::vector<VariantList>(kTownCount).swap(*towns);
    p.openTownCount = 0;
}

// Gives the "plant_id" member, the kind of plant, while getTownPlantServerId gives the "id" member
// of the same row. In both, 0 stands for an empty spot or an unknown town.
int Player::getTownPlantId(int town, int blockNo, int position) const {
    for (const Variant& row : getTownBlockPlants(town, blockNo))
        if (intOf(row, "position") == position) return intOf(row, "plant_id");
    return 0;
}

int Player::getTownPlantServerId(int town, int blockNo, int position) const {
    for (const Variant& row : getTownBlockPlants(town, blockNo))
        if (intOf(row, "position") == position) return intOf(row, "id");
    return 0;
}

int Player::getTownAnimalServerIdFromAnimalId(int town, int animalId) const {
    const VariantList* animals = townList(playerParam.townAnimals, town, "getTownAnimalServerIdFromAnimalId");
    if (!animals) return 0;
    for (const Variant& row : *animals)
        if (intOf(row, "animal_id") == animalId) return intOf(row, "id");
    return 0;
}

// Filters the world rows by their "stage" as the rows hold it, counted from 1 as setTownAnimals
// reads it. Animals already placed in the town lists are not affected.
void Player::resetWorldAnimalInfo(int stage) {
    std::erase_if(playerParam.world_animal_info,
                  [stage](const Variant& row) { return intOf(row, "stage") == stage; });
}

void Player::resetWorldPlantInfo(int stage) {
    std::erase_if(playerParam.world_plant_info,
                  [stage](const Variant& row) { return intOf(row, "stage") == stage; });
}

// --- Fruit and harvest -------------------------------------------------------------------------------

void Player::initFruitParam(int n) {
    std::vector<fruitParamGroup> groups(static_cast<size_t>(std::max(n, 0)));
    // Each group's number has to equal its index: addTownFruitData picks a group by index, while
    // getTownFruitData searches by number.
    for (size_t i = 0; i < groups.size(); ++i) groups[i].townNo = static_cast<int32_t>(i);
    playerParam.townFruits.swap(groups);
}

void Player::resetHarvestFruit() {
    // Frees the counts but keeps the groups and their numbers, so addTownFruitData can fill them
    // again without another initFruitParam.
    for (fruitParamGroup& group : playerParam.townFruits)
        std::vector<std::pair<int32_t, int32_t>>().swap(group.fruitCounts);
}

void Player::addTownFruitData(int town, int fruitId) {
    std::vector<fruitParamGroup>& groups = playerParam.townFruits;
    if (town < 0 || static_cast<size_t>(town) >= groups.size()) {
        engine::log("-- Player addTownFruitData: town %d is outside the %zu fruit groups --", town,
                    groups.size());
        return;
    }
    auto& counts = groups[static_cast<size_t>(town)].fruitCounts;
    for (auto& [id, count] : counts) {
        if (id == fruitId) {
            ++count;
            return;
        }
    }
    // The first fruit of an id starts its pair at 1: ids 7, 7, 9 end as the pairs (7, 2) and (9,
    // 1).
    counts.emplace_back(fruitId, 1);
}

void Player::resetHarvestResult() {
    VariantMap& result = playerParam.harvest_result_info;
    result["price"] = 0;
    result["after_money"] = 0;
    result["before_money"] = 0;
    playerParam.harvest_check_info["is_harvest"] = false;
}

int Player::getHarvestHistoryPrice() const {
    // Summed in 64 bits so that many prices can't wrap; the result stops at the int limit.
    int64_t sum = 0;
    for (const Variant& row : playerParam.harvest_history_info) sum += intOf(row, "price");
    return saturateToInt32(sum);
}

// Takes the stage counted from 1, so stage 1 finds the group numbered 0. The caller gets a copy,
// or a default group when no number matches.
fruitParamGroup Player::getTownFruitData(int stage) const {
    for (const fruitParamGroup& group : playerParam.townFruits)
        if (group.townNo == townOfStage(stage)) return group;
    return fruitParamGroup{};
}

// Appends an empty group when none carries the number, so a second call with the same number adds
// nothing. The result is 0 in either case and does not tell whether a group was added.
int Player::checkTownFruitData(int townNo) {
    std::vector<fruitParamGroup>& groups = playerParam.townFruits;
    const bool numbered = std::any_of(groups.begin(), groups.end(),
                                      [townNo](const fruitParamGroup& g) { return g.townNo == townNo; });
    if (!numbered) groups.push_back(fruitParamGroup{townNo, {}});
    return 0;
}

int Player::setTownFruitData(int townNo, int /*extra*/) {
    return checkTownFruitData(townNo);
}

// Adds up the fruit lists held in the town's plant rows, not the counts in townFruits, so
// resetHarvestFruit does not change the result. The stage counts from 1.
int Player::getTownFruitNum(int stage) const {
    const VariantList* plants = townList(playerParam.townPlants, townOfStage(stage), "getTownFruitNum");
    if (!plants) return 0;
    size_t total = 0;
    for (const Variant& row : *plants) total += valueOf(row.asVariantMap(), "fruit").asVariantList().size();
    return saturateToInt32(static_cast<int64_t>(total));
}

std::vector<int> Player::getHarvestHistoryTowns() const {
    std::vector<int> towns;
    for (const Variant& row : playerParam.harvest_history_info) {
        const int stage = intOf(row, "stage");
        // Keeps each stage once, in the order of first appearance: rows of stages 3, 1, 3 give 3,
        // 1. The numbers are passed on as the rows hold them, without a shift to town indexes.
        if (std::find(towns.begin(), towns.end(), stage) == towns.end()) towns.push_back(stage);
    }
    return towns;
}
