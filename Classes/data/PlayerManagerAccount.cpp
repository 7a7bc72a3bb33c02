// The player manager's updates that turn stored reply values into game objects: the avatar's and the
// guardian's looks, the guardian units, the item list, the owned animals, the first-action flags, the
// result overflow; and the debug menu's operations.
#include <algorithm>

#include "data/Animal.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "net/ServerApiCalls.h"
#include "startup/TutorialManager.h"
#include "startup/platform/SessionSdkboxPlay.h"

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

// Achievement groups: the first row of each measure in the achievement table.
constexpr int kAchievementOwnedAnimals = 5;
constexpr int kAchievementOwnedPlants = 10;
// Items every list shows, held or not.
constexpr int kAlwaysListedFirst = 80001;
constexpr int kAlwaysListedSecond = 90001;
constexpr int kAlwaysListedUpTo = 12;
// The debug menu opens the floors of stages 0 to 10.
constexpr int kDebugLastStage = 10;
// A result row whose "get" is 2 did not fit into the towns.
constexpr int kGetDidNotFit = 2;

int intOf(const Variant& row, const char* key) {
    return valueOf(row.asVariantMap(), key).asInt();
}

// The category of a held item; 0 stays 0.
int categoryOf(int itemId) {
    return itemId == 0 ? 0 : ItemManager::getInstance()->getCategoryIdfromItemId(itemId);
}

// Returns a reference so that the caller can write the slot. Every value other than 0 and 1 yields
// the third slot, so callers must stay within 0 to 2.
int32_t& slotOf(guardianUnit& unit, int slot) {
    return slot == 0 ? unit.animalId1 : slot == 1 ? unit.animalId2 : unit.animalId3;
}

// The guardian unit selectUnit names, or nullptr (logged) when it is outside the three units.
guardianUnit* editedUnit(Player* player) {
    if (player == nullptr) return nullptr;
    const int unit = player->playerParam.selectUnit;
    // Tested while still signed: -1 cast to size_t would become a huge index.
    if (unit < 0 || unit >= Player::kGuardianUnitCount) {
        engine::log("-- PlayerManager: no guardian unit %d is selected --", unit);
        return nullptr;
    }
    return &player->playerParam.guardianUnits[static_cast<size_t>(unit)];
}

bool hasRowThatDidNotFit(const VariantList& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const Variant& row) { return intOf(row, "get") == kGetDidNotFit; });
}

// The rows that did not fit, into target; whether there was one.
bool collectRowsThatDidNotFit(const VariantList& rows, VariantList& target) {
    // Matching rows are copied and the reply's list stays whole. With "get" values 1, 2 and 2, the
    // last two rows are appended.
    for (const Variant& row : rows)
        if (intOf(row, "get") == kGetDidNotFit) target.push_back(row);
    // The answer comes from target and not from the rows just read, so target must be empty on
    // entry; a leftover row would give true even when everything fitted.
    return !target.empty();
}

}  // namespace

// --- Avatar and guardian ------------------------------------------------------------------------------

bool PlayerManager::readAvatarLook(int32_t& gender, int32_t& costumeCategoryId) const {
    // Both outputs are written only past this test, so the caller's values survive a false result.
    if (player == nullptr || player->playerParam.customize_user_info.empty()) return false;
    const VariantMap& look = player->playerParam.customize_user_info;
    gender = valueOf(look, "user_gender").asInt();
    costumeCategoryId = categoryOf(valueOf(look, "user_costume_id").asInt());
    return true;
}

// Writes only the units that have a row. With rows for patterns 0 and 2, unit 1 keeps its earlier
// contents, and of two rows with the same pattern the later one wins.
bool PlayerManager::updateGuardianUnits() {
    if (player == nullptr) return false;
    const VariantList& rows = player->playerParam.customize_giant_info;
    for (const Variant& row : rows) {
        const int pattern = intOf(row, "pattern_no");
        if (pattern < 0 || pattern >= Player::kGuardianUnitCount) {
            engine::log("-- updateGurdianDataFromPlayer: no guardian unit %d, row skipped --", pattern);
            continue;
        }
        guardianUnit& unit = player->playerParam.guardianUnits[static_cast<size_t>(pattern)];
        // The armor arrives as an item id and is stored as its category, while the three animal
        // ids are stored as they come.
        unit.avatarCategoryId = categoryOf(intOf(row, "user_armor_id"));
        unit.animalId1 = intOf(row, "user_animal_id1");
        unit.animalId2 = intOf(row, "user_animal_id2");
        unit.animalId3 = intOf(row, "user_animal_id3");
    }
    // Tells whether the list had rows, not whether a unit was filled: it is true even when each
    // row was skipped for its pattern number.
    return !rows.empty();
}

// --- Items --------------------------------------------------------------------------------------------

void PlayerManager::updateUserItemData() {
    // Visits only the items in the reply. An item without a row is not touched, so its count is
    // not set to zero here.
    if (player == nullptr) return;
    for (const Variant& row : player->playerParam.user_item_info)
        setGameItemListAll(intOf(row, "item_id"), intOf(row, "count"));
}

// The item manager comes first because the record is given what addItem returns. addGameItem below
// takes the same path but ends in the record's addGameItem instead of setGameItem.
void PlayerManager::setGameItemListAll(int itemId, int count) {
    if (player == nullptr) return;
    player->setGameItem(ItemManager::getInstance()->addItem(itemId, count), count);
}

void PlayerManager::addGameItem(int itemId, int count) {
    if (player == nullptr) return;
    player->addGameItem(ItemManager::getInstance()->addItem(itemId, count), count);
}

// Makes fourteen addGameItem calls: items 80001 and 90001 with count 1, then ids 1 to 12 with
// count 0. Without a record each call returns at once.
void PlayerManager::PlayerItemInit() {
    addGameItem(kAlwaysListedFirst, 1);
    addGameItem(kAlwaysListedSecond, 1);
    for (int itemId = 1; itemId <= kAlwaysListedUpTo; ++itemId) addGameItem(itemId, 0);
}

void PlayerManager::initUseMasterData() {
    PlayerItemInit();
    if (player != nullptr) player->initFruitParam(Player::kTownCount);
}

// --- Animals and plants -------------------------------------------------------------------------------

bool PlayerManager::updateUserAnimalData() {
    // An empty table leaves animalList as it is and skips the achievement check; it does not mean
    // that the owned animals are removed.
    if (player == nullptr || player->playerParam.user_animal_info.empty()) return false;
    // The map has no order of its own: visit the kinds by id (then key), so new kinds are appended to
    // animalList in the same order on every run.
    struct Kind {
        // Holds pointers into user_animal_info instead of copies, so that map must not change
        // until the last loop is done. setAnimal changes animalList, not this map.
        int id;
        const engine::VariantMap::key_type* key;
        const Variant* row;
    };
    std::vector<Kind> kinds;
    kinds.reserve(player->playerParam.user_animal_info.size());
    for (const auto& [key, row] : player->playerParam.user_animal_info)
        kinds.push_back({intOf(row, "id"), &key, &row});
    // std::sort does not keep the order of equal elements, so the unique key settles equal ids.
    // Entries with id 7 under "b", 3, and 7 under "a" are visited as 3, 7 "a", 7 "b"; the last
    // count set for 7 is then the one under "b".
    std::sort(kinds.begin(), kinds.end(),
              [](const Kind& a, const Kind& b) { return a.id != b.id ? a.id < b.id : *a.key < *b.key; });
    for (const Kind& kind : kinds) setAnimal(kind.id, intOf(*kind.row, "count"));
    // Runs after the loop so that new kinds are included. The size counts kinds and not heads, and
    // includes kinds owned earlier that this reply does not mention.
    SessionSdkboxPlay::getInstance()->checkAchievement(
        kAchievementOwnedAnimals, static_cast<int>(player->playerParam.animalList.size()));
    return true;
}

void PlayerManager::setAnimal(int animalId, int count) {
    if (player == nullptr) return;
    if (Animal* owned = player->getAnimalfromId(animalId)) {
        // The count replaces the old one and is not added: 3 owned and a count of 5 gives 5. A
        // count of 0 keeps the kind in the list with no heads. The level is worked out again from
        // the new count.
        owned->count = count;
        owned->level = AnimalManager::getInstance()->getMagicLevel(animalId, count);
        return;
    }
    Animal* animal = AnimalManager::getInstance()->createAnimal(animalId);
    // When no animal can be created for the id, the list stays unchanged and the caller is not
    // told.
    if (animal == nullptr) return;
    animal->count = count;
    // A new kind's magic level follows its head count as an owned kind's does, not the record's default.
    animal->level = AnimalManager::getInstance()->getMagicLevel(animalId, count);
    player->addAnimalList(animal);
}

// An owned kind is left untouched, so the list gets no second entry for it. Unlike setAnimal, a
// new kind keeps the count and level that createAnimal gave it.
void PlayerManager::addAnimalList(int animalId) {
    if (player == nullptr || player->getAnimalExtant(animalId)) return;
    if (Animal* animal = AnimalManager::getInstance()->createAnimal(animalId)) player->addAnimalList(animal);
}

int PlayerManager::getAnimalNum(int position) const {
    if (player == nullptr) return 0;
    const std::vector<Player::OwnedAnimal>& owned = player->playerParam.animalList;
    // position is an index into animalList and not an animal id. The negative test must come
    // before the cast; with four owned kinds, 0 to 3 are valid and 4 is logged.
    if (position < 0 || static_cast<size_t>(position) >= owned.size()) {
        engine::log("-- getAnimalNum: position %d is outside the %zu owned animals --", position,
                    owned.size());
        return 0;
    }
    const Animal* animal = owned[static_cast<size_t>(position)].animal;
    return animal ? animal->count : 0;
}

// Compares only the slot being edited, and a selectSlot outside 0 to 2 gives false. Since an
// emptied slot holds 0, asking for animal 0 tells whether that slot is free.
bool PlayerManager::checkAnimalSetting(int animalId) const {
    const guardianUnit* unit = editedUnit(player);
    if (unit == nullptr) return false;
    switch (player->playerParam.selectSlot) {
        case 0:
            return unit->animalId1 == animalId;
        case 1:
            return unit->animalId2 == animalId;
        case 2:
            return unit->animalId3 == animalId;
        default:
            return false;
    }
}

// Looks at all three slots of the selected unit whatever selectSlot says, so it also finds an
// animal placed in a slot other than the one being edited.
bool PlayerManager::checkAnimalSettingUnit(int animalId) const {
    const guardianUnit* unit = editedUnit(player);
    return unit != nullptr &&
           (unit->animalId1 == animalId || unit->animalId2 == animalId || unit->animalId3 == animalId);
}

void PlayerManager::deleteUnitAnimal(int animalId) {
    guardianUnit* unit = editedUnit(player);
    if (unit == nullptr) return;
    // There is no early exit, so an animal held twice is cleared from both slots: 12, 5, 12
    // becomes 0, 5, 0 when 12 is deleted. Only the selected unit changes; other units keep the
    // animal.
    for (int slot = 0; slot < 3; ++slot)
        if (slotOf(*unit, slot) == animalId) slotOf(*unit, slot) = 0;
}

// Builds no list of plants, since the reply's table is used as it stands. Unlike
// updateUserAnimalData it also reports an empty table, as 0 kinds, and returns true even without a
// record.
bool PlayerManager::updateUserPlantData() {
    if (player == nullptr) return true;
    SessionSdkboxPlay::getInstance()->checkAchievement(
        kAchievementOwnedPlants, static_cast<int>(player->playerParam.user_plant_info.size()));
    return true;
}

int PlayerManager::getPlantNum(int plantId) const {
    return player != nullptr ? player->getPlantNum(plantId) : 0;
}

void PlayerManager::releaseAnimal(int town, int animalId, int count) {
    if (player != nullptr) player->releaseTownAnimal(town, animalId, count);
}

void PlayerManager::releasePlant(int town, int blockNo, int position) {
    if (player != nullptr) player->releaseTownPlant(town, blockNo, position);
}

// --- Tutorial flags, result overflow, advertisement item ----------------------------------------------

bool PlayerManager::updateWordTutorialData() {
    if (player == nullptr) return true;
    for (const Variant& row : player->playerParam.word_tutorial_info) {
        const int id = intOf(row, "tutorial_id");
        // The id comes from the server and is passed on as the flag's number, so one beyond the
        // first actions known here is skipped and the remaining rows still count.
        if (id < 0 || id >= TutorialManager::kFirstActionCount) {
            engine::log("-- updateWordTutorialData: no first action %d, row skipped --", id);
            continue;
        }
        // Flags are only raised here. An action missing from the rows keeps whatever state it had.
        TutorialManager::getInstance()->setIsFirstAction(id, true);
    }
    return true;
}

bool PlayerManager::updateOverFlowTownObj() {
    if (player == nullptr) return true;
    // Must come before the two collections below: they append to the overflow lists and treat a
    // list that is not empty as overflow, so rows left from an earlier result would count again.
    player->resetResultOverFlow();
    player->isOverFlowAnimal =
        collectRowsThatDidNotFit(player->playerParam.get_animal_info, player->playerParam.overFlowAnimals);
    player->isOverFlowPlant =
        collectRowsThatDidNotFit(player->playerParam.get_plant_info, player->playerParam.overFlowPlants);
    return true;
}

// Reads the result rows themselves and not isOverFlowAnimal, so the answer does not depend on
// updateOverFlowTownObj having run since the last merge. checkOverPlant does the same for plants.
bool PlayerManager::checkOverAnimal() const {
    return player != nullptr && hasRowThatDidNotFit(player->playerParam.get_animal_info);
}

bool PlayerManager::checkOverPlant() const {
    return player != nullptr && hasRowThatDidNotFit(player->playerParam.get_plant_info);
}

int PlayerManager::getAdMobLotteryItem() const {
    return player != nullptr ? valueOf(player->playerParam.ad_lottery_info, "item_id").asInt() : 0;
}

void PlayerManager::resetSupporter() {
    if (player != nullptr) player->playerParam.selectSupport = 0;
}

// --- Debug menu ---------------------------------------------------------------------------------------

void PlayerManager::debugStageAllOpen() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    for (int stage = 0; stage <= kDebugLastStage; ++stage) {
        const int floors = StageManager::getInstance()->getFloorNum(stage);
        // Makes one quest result call per floor, counted from 0: a stage with three floors gives
        // calls for floors 0, 1 and 2, and a stage with none gives no call.
        for (int floor = 0; floor < floors; ++floor)
            api->serverApi_GetQuestResult(stage, floor, 0, 0, {}, {}, {}, false);
    }
    // Set once the calls have been made, without looking at their outcome.
    isDebugStageAllOpen = true;
}

void PlayerManager::debugWorldPopTouch() {
    isDebugWorldPopTouch = true;
}
