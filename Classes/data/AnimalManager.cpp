/*
 * Answers questions about animal kinds from a copy of the master table and changes the records of
 * owned animals. The getters look up one column of one row through MasterTable and pass their own
 * name along for its log. The counting, level and experience methods reach the live record through
 * ownedAnimal and do nothing when the kind is not owned. init has to run first, because the
 * population cap and the evolution target are read from the same table.
 */
#include "data/AnimalManager.h"

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"

namespace {

constexpr int kFirstLevelExp = 200;
constexpr int kNextLevelExp = 300;

// May be null, so callers test it before reaching into playerParam.
Player* player() {
    return PlayerManager::getInstance()->player;
}

}  // namespace

AnimalManager* AnimalManager::getInstance() {
    static AnimalManager* instance = new AnimalManager();
    return instance;
}

void AnimalManager::init() {
    engine::log("-- Animal Manager Init --");
    // This is a copy, so a master table that changes later shows up here only after another init.
    animalDataList = MasterDataManager::getInstance()->getMasterTable(kAnimalTable);
    // The four attribute-frame pictures are columns of the animal rows, taken by attribute.
    attributeFrameList = animalDataList;
}

std::string AnimalManager::getAnimalName(int id) const {
    return MasterTable::asString(animalDataList, id, "name", __func__);
}
std::string AnimalManager::getAnimalIconName(int id) const {
    return MasterTable::asString(animalDataList, id, "icon_file_name", __func__);
}
std::string AnimalManager::getAnimalDetailName(int id) const {
    return MasterTable::asString(animalDataList, id, "detail_file_name", __func__);
}
std::string AnimalManager::getAnimalRaceName(int id) const {
    return MasterTable::asString(animalDataList, id, "race", __func__);
}
int AnimalManager::getAnimalAttribute(int id) const {
    return MasterTable::asInt(animalDataList, id, "attribute", __func__);
}
int AnimalManager::getAnimalCost(int id) const {
    return MasterTable::asInt(animalDataList, id, "cost", __func__);
}
int AnimalManager::getAnimalDungeonMagicType(int id) const {
    return MasterTable::asInt(animalDataList, id, "dungeon_magic_type", __func__);
}
int AnimalManager::getAnimalWorldMagicType(int id) const {
    return MasterTable::asInt(animalDataList, id, "world_magic_type", __func__);
}
int AnimalManager::getAnimalRare(int id) const {
    return MasterTable::asInt(animalDataList, id, "rare", __func__);
}
int AnimalManager::getAnimalPopulation(int id) const {
    return MasterTable::asInt(animalDataList, id, "population", __func__);
}
int AnimalManager::getEvolutionId(int id) const {
    return MasterTable::asInt(animalDataList, id, "evolution_id", __func__);
}
int AnimalManager::getEvolutionItemId(int id) const {
    return MasterTable::asInt(animalDataList, id, "evolution_item_id", __func__);
}
int AnimalManager::getDefalutMana(int id) const {
    return MasterTable::asInt(animalDataList, id, "mana_cost", __func__);
}
int AnimalManager::getLibraryId(int id) const {
    return MasterTable::asInt(animalDataList, id, "library_id", __func__);
}
std::string AnimalManager::getAnimalCostFileName(int row) const {
    return MasterTable::asString(attributeFrameList, row, "animal_cost_file_name", __func__);
}
std::string AnimalManager::getAttributeFrameName(int row) const {
    return MasterTable::asString(attributeFrameList, row, "frame_file_name", __func__);
}
std::string AnimalManager::getDetailCostFileName(int row) const {
    return MasterTable::asString(attributeFrameList, row, "detail_animal_cost_file_name", __func__);
}
std::string AnimalManager::getAttributeDetailFrameName(int row) const {
    return MasterTable::asString(attributeFrameList, row, "detail_frame_file_name", __func__);
}

float AnimalManager::getLibraryScale(int id) const {
    return MasterTable::asFloat(animalDataList, id, "library_scale", __func__);
}

// With level1 at 5 and level2 at 20, a count of 4 gives 0, 5 gives 1 and 20 gives 2. An id outside
// the table reads both thresholds as 0, so a count of 0 or more then gives 2.
int AnimalManager::getMagicLevel(int id, int count) const {
    const int first = MasterTable::asInt(animalDataList, id, "level1", __func__);
    const int second = MasterTable::asInt(animalDataList, id, "level2", __func__);
    if (count >= second) return 2;
    return count >= first ? 1 : 0;
}

// Takes the current magic level: level 0 reads "level1", level 1 reads "level2", and level 2 asks
// for "level3".
int AnimalManager::getNextMagicLevelNum(int id, int level) const {
    return MasterTable::asInt(animalDataList, id, "level" + std::to_string(level + 1), __func__);
}

int AnimalManager::getSoundMax(int id) const {
    return static_cast<int>(MasterTable::cell(animalDataList, id, "sound", __func__).asVariantList().size());
}

int AnimalManager::getSoundId(int id, int index) const {
    const engine::VariantList& sounds =
        MasterTable::cell(animalDataList, id, "sound", __func__).asVariantList();
    if (index < 0 || static_cast<size_t>(index) >= sounds.size()) {
        engine::log("-- getSoundId: sound %d outside the %zu sounds of animal %d --", index, sounds.size(),
                    id);
        // A list entry may hold 0 as well, so a caller that must tell the two apart should bound
        // the index with getSoundMax first.
        return 0;
    }
    return sounds[static_cast<size_t>(index)].asInt();
}

// init comes first because it sets the three copied fields to 0. An id outside the table still
// yields a record, with zeros in those fields. The record is made with new, so a caller that does
// not hand it on has to delete it.
Animal* AnimalManager::createAnimal(int id) const {
    auto* animal = new Animal();
    animal->init(id);
    animal->rare = getAnimalRare(id);
    animal->attribute = getAnimalAttribute(id);
    animal->dungeonMagicType = getAnimalDungeonMagicType(id);
    return animal;
}

// Searches the list from the front, skips null entries and stops at the first match. The result is
// a position, not an id, and may no longer fit once the list changes.
int AnimalManager::getAnimalDataNumId(int id) const {
    const Player* p = player();
    if (p == nullptr) return -1;
    const auto& owned = p->playerParam.animalList;
    for (size_t i = 0; i < owned.size(); ++i) {
        if (owned[i].animal != nullptr && owned[i].animal->id == id) return static_cast<int>(i);
    }
    return -1;
}

// Hands out the player's own record, so writing through the pointer changes the owned animal.
// player() needs no null test in the last line, since a position of 0 or more is found only when a
// player exists.
Animal* AnimalManager::ownedAnimal(int id) const {
    const int position = getAnimalDataNumId(id);
    return position < 0 ? nullptr : player()->playerParam.animalList[static_cast<size_t>(position)].animal;
}

int AnimalManager::addToAnimalNum(const Animal& animal, int num) {
    if (num < 0) {
        engine::log("ERROR::addToAnimalNum()  num was minus.");
        return 0;
    }
    Animal* owned = ownedAnimal(animal.id);
    if (owned == nullptr) return 0;
    const int cap = getAnimalPopulation(animal.id);
    // Added in 64 bits so that a large num cannot overflow before the cap is applied. With a
    // population of 99, 95 owned and num 10, the total of 105 is stored as 99. The cap also lowers
    // a count that already stands above it, even when num is 0.
    const long long total = static_cast<long long>(num) + owned->count;
    if (total >= cap) {
        owned->count = cap;
        return cap;
    }
    if (total <= 0) {
        engine::log("ERROR::addToAnimalNum()  Now num was minus.");
        return 0;
    }
    owned->count = static_cast<int>(total);
    return owned->count;
}

int AnimalManager::addToAnimalOne(const Animal& animal) {
    return addToAnimalNum(animal, 1);
}

// Adds levels as given, without a range check. expUp passes 0 when nothing was gained, which
// leaves the record as it was.
void AnimalManager::levelUp(int id, int levels) {
    if (Animal* owned = ownedAnimal(id)) owned->level += levels;
}

void AnimalManager::expUp(int id, int exp) {
    Animal* owned = ownedAnimal(id);
    if (owned == nullptr) return;
    int total = owned->exp + exp;
    int gained = 0;
    // From 50 held and 800 added the total is 850: less 200 leaves 650, less 300 leaves 350, less
    // 300 leaves 50. That is three levels with 50 kept. What remains after a gain is below 300.
    if (total >= kFirstLevelExp) {
        total -= kFirstLevelExp;
        ++gained;
        while (total >= kNextLevelExp) {
            total -= kNextLevelExp;
            ++gained;
        }
    }
    owned->exp = total;
    levelUp(id, gained);
}

void AnimalManager::evolutionAnimal(int id) {
    const int evolved = getEvolutionId(id);
    Player* p = player();
    // Kind 0 is the empty kind: an animal without an evolution adds nothing.
    if (p == nullptr || evolved <= 0 || static_cast<size_t>(evolved) >= animalDataList.size()) {
        engine::log("-- evolutionAnimal: animal %d has no evolution (%d) --", id, evolved);
        return;
    }
    // The test keeps a kind from being listed twice. The animal that evolves stays in the list
    // with its count unchanged, and the new record passes to the player.
    if (!p->getAnimalExtant(evolved)) p->addAnimalList(createAnimal(evolved));
}

int AnimalManager::getNeedUseMana(int id) const {
    const int cost = getDefalutMana(id);
    const int position = getEvolutionId(id);
    const Player* p = player();
    if (p == nullptr || position < 0 || static_cast<size_t>(position) >= p->playerParam.animalList.size())
        return cost;
    const Animal* entry = p->playerParam.animalList[static_cast<size_t>(position)].animal;
    // A mana_cost of 50 and a count of 8 give 42. The result is not held at 0, so a count above
    // the cost gives a negative number.
    return entry == nullptr ? cost : cost - entry->count;
}
