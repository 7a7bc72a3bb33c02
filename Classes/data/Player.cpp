#include "data/Player.h"

#include <cmath>
#include <utility>

#include "data/Animal.h"
#include "data/RowIndex.h"
#include "data/Rows.h"
#include "data/SaturatingCast.h"
#include "engine/base/Log.h"

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

// Copies every member of reply[key] (a map) over the member of the same name in target.
void mergeMembers(const VariantMap& reply, const char* key, VariantMap& target) {
    for (const auto& [name, value] : valueOf(reply, key).asVariantMap()) target[name] = value;
}

// The same, taking the members over: each replaced value is left in members, in the place of the one
// that came. What the record keeps outlives the reply it came in: it is detached from the reply's chunks
// (Variant::detach), so a few members kept from each large reply do not hold those replies' storage.
void takeMembers(VariantMap& members, VariantMap& target) {
    for (auto& [name, value] : members) {
        Variant& kept = target[name];
        std::swap(kept, value);
        kept.detach();
    }
}

int idOf(const Variant& row) {
    return valueOf(row.asVariantMap(), "id").asInt();
}

// Row merge by "id": a reply row whose id is stored replaces the first stored row of that id, a new id
// is appended. The rows are taken over: each replaced row is left in rows, in the place of the one that
// came, for the caller to free.
//
// A status reply mostly repeats the stored rows in their order, ids rising: while reply row i has the id
// of stored row i and the ids rise, each id is the first of its kind on both sides and the row is put in
// place without an index. From the first row that breaks this on, an index of the stored ids keeps the
// rest linear in the sizes of both lists. Each row taken is detached from the reply's chunks, as
// takeMembers does.
void mergeRowsById(VariantList& rows, const char* key, VariantList& stored) {
    size_t next = 0;
    for (int last = 0; next < rows.size() && next < stored.size(); ++next) {
        prefetchRow(rows, next);
        prefetchRow(stored, next);
        if (rows[next].getType() != Variant::Type::MAP) break;
        const int id = idOf(rows[next]);
        if (id != idOf(stored[next]) || (next > 0 && id <= last)) break;
        std::swap(stored[next], rows[next]);
        stored[next].detach();
        last = id;
    }
    if (next == rows.size()) return;

    // Kept from one merge to the next (main thread only), so a merge allocates nothing for it; sized for
    // the stored rows, as a status reply mostly repeats them (it grows if many ids are new).
    static RowIdIndex firstOfId;
    firstOfId.reset(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        prefetchRow(stored, i);
        firstOfId.findOrAdd(idOf(stored[i]), i);
    }
    for (size_t i = next; i < rows.size(); ++i) {
        prefetchRow(rows, i);
        Variant& row = rows[i];
        if (row.getType() != Variant::Type::MAP) {
            engine::log("-- Player %s: a row that is not a map is skipped --", key);
            continue;
        }
        const size_t at = firstOfId.findOrAdd(idOf(row), stored.size());
        if (at == stored.size()) {
            stored.push_back(std::move(row));
        } else {
            std::swap(stored[at], row);
        }
        stored[at].detach();
    }
}

}  // namespace

Player::Player() = default;

Player::~Player() {
    clearAnimalList();
}

void Player::clearAnimalList() {
    for (OwnedAnimal& entry : playerParam.animalList) delete entry.animal;
    std::vector<OwnedAnimal>().swap(playerParam.animalList);
}

void Player::init() {
    PlayerParam& p = playerParam;
    p.user_info["user_id"] = 0;
    p.user_info["name"] = "zu";
    p.user_info["level"] = 1;
    p.user_info["experience"] = 0;
    p.user_info["money"] = 0;
    p.user_info["stamina"] = 50;
    p.user_info["max_stamina"] = 50;
    p.user_info["mana"] = 100;
    p.user_info["max_mana"] = 100;
    p.user_info["free_stone"] = 5;
    p.user_info["year"] = 0;
    p.user_info["month"] = 0;
    for (const char* key : {"clear_stage", "clear_floor", "last_play_stage", "last_play_floor"})
        p.user_stage_info[key] = 0;
    p.playerVersion = "0.0.0";
    p.lifeAddCount = 0;

    clearAnimalList();
    std::vector<itemParamPlayer>().swap(p.gameItems);
    resetClearDatailList();

    p.selectSupport = 0;
    p.boostItems.fill(0);
    p.selectUnit = 0;
    p.libraryMode = 0;
    p.townDetailTab = 0;
    p.selectAnimalIndex = 1;
    p.selectSlot = 0;
    p.isAdmissionTown = 1;
    p.guardianUnits.fill(guardianUnit{});
    p.lastFriendMax = -1;
    p.shopOpenTab = 0;
    p.libraryId = 0;
    p.townDetailIndex = 0;
    p.friendListMode = 0;
    p.isLoginBonus = false;
    p.isLoginBonusPopup = false;
    bingoSheet = 0;
    gameResultType = 0;
    gameProgress = 0;

    initGameParam();
    isRecover = false;
    resetResultOverFlow();
    resetHarvestResult();
}

void Player::testInit() {
    playerParam.user_info["money"] = 100;
    playerParam.maxLevel = 150;
}

void Player::setServerResult_user_info(const VariantMap& reply) {
    mergeMembers(reply, "user_info", playerParam.user_info);
}

void Player::setServerResult_user_stage_info(const VariantMap& reply) {
    mergeMembers(reply, "user_stage_info", playerParam.user_stage_info);
}

void Player::setServerResult_world_animal_info(const VariantMap& reply) {
    mergeWorldAnimalRows(VariantList(valueOf(reply, "world_animal_info").asVariantList()));
}

void Player::setServerResult_world_plant_info(const VariantMap& reply) {
    mergeWorldPlantRows(VariantList(valueOf(reply, "world_plant_info").asVariantList()));
}

void Player::mergeUserInfoMembers(VariantMap& members) {
    takeMembers(members, playerParam.user_info);
}

void Player::mergeUserStageInfoMembers(VariantMap& members) {
    takeMembers(members, playerParam.user_stage_info);
}

void Player::mergeWorldAnimalRows(VariantList&& rows) {
    mergeRowsById(rows, "world_animal_info", playerParam.world_animal_info);
}

void Player::mergeWorldPlantRows(VariantList&& rows) {
    mergeRowsById(rows, "world_plant_info", playerParam.world_plant_info);
}

bool Player::isFriendAlready(int userId) const {
    for (const Variant& row : playerParam.friend_info)
        if (valueOf(row.asVariantMap(), "user_id").asInt() == userId) return true;
    return false;
}

Animal* Player::getAnimalfromId(int animalId) const {
    for (const OwnedAnimal& entry : playerParam.animalList)
        if (entry.animal && entry.animal->id == animalId) return entry.animal;
    return nullptr;
}

void Player::addAnimalList(Animal* animal) {
    playerParam.animalList.push_back({animal, false});
}

bool Player::getPlantExtant(int plantId) const {
    for (const auto& [key, row] : playerParam.user_plant_info)
        if (valueOf(row.asVariantMap(), "id").asInt() == plantId) return true;
    return false;
}

int Player::getPlantNum(int plantId) const {
    for (const auto& [key, row] : playerParam.user_plant_info)
        if (valueOf(row.asVariantMap(), "id").asInt() == plantId)
            return valueOf(row.asVariantMap(), "count").asInt();
    return 0;
}

int Player::getLifeAddValue(int count) const {
    return saturateToInt32(int64_t{count} * 5);
}

int Player::getNextExp(int level) const {
    if (level < 1) return 0;
    const double rate = expRate;
    return truncateToInt32((std::pow(rate, level) - 1.0) * 100.0 / (rate - 1.0));
}

void Player::addExp(int amount) {
    VariantMap& user = playerParam.user_info;
    if (valueOf(user, "level").asInt() >= playerParam.maxLevel) return;
    const int64_t experience = int64_t{valueOf(user, "experience").asInt()} + amount;
    const int64_t cap = getNextExp(playerParam.maxLevel);
    user["experience"] = saturateToInt32(experience < cap ? experience : cap);
}

int Player::checkLevelUp() {
    VariantMap& user = playerParam.user_info;
    int level = valueOf(user, "level").asInt();
    if (level >= playerParam.maxLevel) return 0;
    const int experience = valueOf(user, "experience").asInt();
    int next = getNextExp(level);
    int gained = 0;
    while (experience >= next) {
        ++level;
        ++gained;
        if (level >= playerParam.maxLevel) break;
        next = getNextExp(level);
        engine::log("-- lv up %d next %d --", level, next);
    }
    user["level"] = level;
    return gained;
}

int Player::getMaxStamina() const {
    const int level = valueOf(playerParam.user_info, "level").asInt();
    const float stamina = 5.0f + static_cast<float>(int64_t{level} - 1) * staminaRate;
    return truncateToInt32(stamina);
}

int Player::getMaxMana() const {
    const int level = valueOf(playerParam.user_info, "level").asInt();
    const double rate = manaRate;
    return truncateToInt32(std::pow(rate, static_cast<double>(int64_t{level} - 1)) * 100.0);
}
