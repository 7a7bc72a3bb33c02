// The player record's run bookkeeping (pick-ups, destroyed chips, the heal mark), result lists, item list
// and login bonus rows.
#include "data/Player.h"
#include "data/SaturatingCast.h"
#include "engine/base/Log.h"

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

template <class List>
void releaseList(List& list) {
    List().swap(list);
}

// Adds to the entry of the item's id, or appends a copy of the item; the count update keeps the entry's
// place in the list.
template <class Update>
void updateItem(std::vector<itemParamPlayer>& items, const itemParamPlayer& item, Update update) {
    for (itemParamPlayer& entry : items) {
        if (entry.itemId == item.itemId) {
            update(entry);
            return;
        }
    }
    items.push_back(item);
}

// The last row of `rows` (a copy) into target; true when there was one.
bool takeLastRow(const VariantList& rows, VariantMap& target) {
    for (const Variant& row : rows) target = row.asVariantMap();
    return !rows.empty();
}

}  // namespace

void Player::initGameParam() {
    gameGold = 0;
    releaseList(treasureBoxRares);
    releaseList(animalCapsuleRares);
    releaseList(plantCapsuleRares);
}

void Player::initBingoEventParam(int n) {
    isRecover = false;
    releaseList(destroyChipCounts);
    destroyChipCounts.assign(static_cast<size_t>(n > 0 ? n : 0), 0);
}

void Player::addGameTresureBox(int rare) {
    treasureBoxRares.push_back(rare);
    engine::log("-- Add TresureBox -- num:%d rare:%d", static_cast<int>(treasureBoxRares.size()), rare);
}

void Player::addCapsule(int rare, int kind) {
    if (kind == 0) {
        plantCapsuleRares.push_back(rare);
        engine::log("-- Add PlantCapsule num:%d rare:%d --", static_cast<int>(plantCapsuleRares.size()),
                    rare);
    } else {
        animalCapsuleRares.push_back(rare);
        engine::log("-- Add AnimalCapsule num:%d rare:%d --", static_cast<int>(animalCapsuleRares.size()),
                    rare);
    }
}

void Player::resetBoost() {
    playerParam.boostItems.fill(0);
}

void Player::ResultLooteryDataClear() {
    playerParam.get_animal_info.clear();
    playerParam.get_plant_info.clear();
    playerParam.get_treasure_info.clear();
}

void Player::resetResultOverFlowAnimal() {
    releaseList(playerParam.overFlowAnimals);
    isOverFlowAnimal = false;
}

void Player::resetResultOverFlowPlant() {
    releaseList(playerParam.overFlowPlants);
    isOverFlowPlant = false;
}

void Player::resetResultOverFlow() {
    resetResultOverFlowAnimal();
    resetResultOverFlowPlant();
}

VariantList Player::getResultOverFlowObjs(int kind, int get) const {
    const VariantList& rows = kind == 0 ? playerParam.overFlowAnimals : playerParam.overFlowPlants;
    VariantList result;
    for (const Variant& row : rows)
        if (valueOf(row.asVariantMap(), "get").asInt() == get) result.push_back(row);
    return result;
}

void Player::addGameItem(const itemParamPlayer& item, int count) {
    updateItem(playerParam.gameItems, item, [count](itemParamPlayer& entry) {
        entry.count = saturateToInt32(int64_t{entry.count} + count);
    });
}

void Player::setGameItem(const itemParamPlayer& item, int count) {
    updateItem(playerParam.gameItems, item, [count](itemParamPlayer& entry) { entry.count = count; });
}

std::vector<itemParamPlayer> Player::getGameItemList(int type, int /*extra*/) const {
    std::vector<itemParamPlayer> result;
    for (const itemParamPlayer& entry : playerParam.gameItems)
        if (entry.master.type == type && entry.master.unlock_flag == 1) result.push_back(entry);
    return result;
}

std::vector<itemParamPlayer> Player::getGameItemListAll(int /*extra*/, int /*extra2*/) const {
    std::vector<itemParamPlayer> result;
    for (const itemParamPlayer& entry : playerParam.gameItems)
        if (entry.count > 0) result.push_back(entry);
    return result;
}

void Player::loginBonusInput() {
    // The daily bonus is the continued-login one: it has its own popup (the world map's slot 9), while
    // isLoginBonus stands for the total bonus that the today and next popups show.
    if (takeLastRow(playerParam.bonus_info, playerParam.loginBonus)) playerParam.isLoginBonusPopup = true;
    takeLastRow(playerParam.next_bonus_info, playerParam.loginBonusNext);
}

void Player::totalLoginBonusInput() {
    if (takeLastRow(playerParam.bonus_info, playerParam.totalLoginBonus)) playerParam.isLoginBonus = true;
    takeLastRow(playerParam.next_bonus_info, playerParam.totalLoginBonusNext);
}

int Player::getLoginBonusType() const {
    return getLoginBonusType(playerParam.totalLoginBonus);
}

int Player::getLoginBonusType(const VariantMap& bonus) {
    static constexpr const char* kKinds[] = {"item_id", "animal_id", "plant_id", "free_gem_count",
                                             "money_count"};
    for (int kind = 0; kind < 5; ++kind)
        if (valueOf(bonus, kKinds[kind]).asInt() != 0) return kind + 1;
    return 0;
}
