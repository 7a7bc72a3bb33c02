// The player manager's level table, the world header's gauges, the stage result and the dungeon run's
// bookkeeping.
#include "data/ItemManager.h"
#include "data/ItemType.h"
#include "data/PlayerManager.h"
#include "data/SaturatingCast.h"
#include "engine/base/Log.h"

using engine::valueOf;
using engine::VariantMap;

namespace {

// Chip types whose breaking the run records as a pick-up.
constexpr int kChipTreasureBox = 11;
constexpr int kChipPlantCapsule = 12;
constexpr int kChipAnimalCapsule = 13;

// numerator / divisor × 100 in single precision, truncated; a divisor of 0 gives 0 (logged).
int percentGauge(int64_t numerator, int64_t divisor, const char* gauge) {
    if (divisor == 0) {
        engine::log("-- %s: the gauge's span is 0 --", gauge);
        return 0;
    }
    // The ratio is not capped: 150 over a divisor of 100 gives 150, and a negative numerator can
    // give a negative gauge.
    const float ratio = static_cast<float>(numerator) / static_cast<float>(divisor);
    return truncateToInt32(ratio * 100.0f);
}

}  // namespace

// Levels count from 1 and the table's rows from 0, so level 1 reads row 0. Without the first test,
// level 0 would pass the size check and then index the row before the start. A level past the end
// is logged and reads as 0.
int PlayerManager::levelColumn(int level, const char* column) const {
    if (level < 1) return 0;
    if (static_cast<size_t>(level) > levelTable.size()) {
        engine::log("-- PlayerManager: level %d is beyond the %zu levels of the table --", level,
                    levelTable.size());
        return 0;
    }
    return valueOf(levelTable[static_cast<size_t>(level) - 1].asVariantMap(), column).asInt();
}

// The column is used as a running total, the experience at which the level is left: checkLevelUp
// compares it with the player's whole experience, and getPlayerExpGage subtracts the previous
// level's figure from it. Negative entries count as 0.
int PlayerManager::getPlayerNextExp(int level) const {
    const int exp = levelColumn(level, "exp");
    return exp < 0 ? 0 : exp;
}

int PlayerManager::getPlayerLife(int level) const {
    return levelColumn(level, "life");
}

int PlayerManager::getPlayerBaseStamina(int level) const {
    return levelColumn(level, "stamina");
}

int PlayerManager::getPlayerBaseMana(int level) const {
    return levelColumn(level, "mana");
}

int PlayerManager::getPlayerStaminaGage() const {
    if (player == nullptr) return 0;
    const VariantMap& user = player->playerParam.user_info;
    return percentGauge(valueOf(user, "stamina").asInt(), valueOf(user, "max_stamina").asInt(),
                        "getPlayerStaminaGage");
}

int PlayerManager::getPlayerManaGage() const {
    if (player == nullptr) return 0;
    const VariantMap& user = player->playerParam.user_info;
    return percentGauge(valueOf(user, "mana").asInt(), valueOf(user, "max_mana").asInt(),
                        "getPlayerManaGage");
}

int PlayerManager::getPlayerExpGage() const {
    if (player == nullptr) return 0;
    const VariantMap& user = player->playerParam.user_info;
    const int level = valueOf(user, "level").asInt();
    // The level's span runs from the previous level's total to its own, and level 1 starts at 0.
    // With totals of 100 and 300 and an experience of 150, the gauge is (150 - 100) / (300 - 100),
    // or 25. The 64-bit variables keep the subtractions from overflowing.
    const int64_t low = level > 1 ? getPlayerNextExp(level - 1) : 0;
    const int64_t high = getPlayerNextExp(level);
    const int64_t experience = valueOf(user, "experience").asInt();
    return percentGauge(experience - low, high - low, "getPlayerExpGage");
}

bool PlayerManager::updateResultData() {
    if (player == nullptr) return true;
    const VariantMap& quest = player->playerParam.quest_clear_info;
    VariantMap& user = player->playerParam.user_info;
    user["experience"] = valueOf(quest, "now_exp").asInt();
    user["level"] = valueOf(quest, "level").asInt();
    // The maximum changes only when the stage brought a level, and stamina is then refilled to it;
    // otherwise the current stamina stays as it is.
    if (valueOf(quest, "up_level").asInt() > 0) {
        const int stamina = valueOf(quest, "new_stamina").asInt();
        user["max_stamina"] = stamina;
        user["stamina"] = stamina;
        user["dungeon_mana"] = valueOf(quest, "new_mana").asInt();
    }
    return true;
}

// Climbs one level at a time and returns how many were gained. With totals of 100, 300 and 600, a
// level 1 player with 350 experience passes 100 and 300, stops at 600, is stored as level 3 and
// gets 2. Reaching a total exactly is enough.
int PlayerManager::checkLevelUp() {
    if (player == nullptr) return 0;
    VariantMap& user = player->playerParam.user_info;
    const int maxLevel = player->playerParam.maxLevel;
    int level = valueOf(user, "level").asInt();
    if (level >= maxLevel) return 0;
    const int experience = valueOf(user, "experience").asInt();
    int next = getPlayerNextExp(level);
    int gained = 0;
    while (experience >= next) {
        ++level;
        ++gained;
        // Stops before another total is read. This also bounds the loop where levelColumn has no
        // row and gives 0, a total that any experience from 0 up would pass.
        if (level >= maxLevel) break;
        next = getPlayerNextExp(level);
        engine::log("-- lv up %d next %d --", level, next);
    }
    user["level"] = level;
    return gained;
}

void PlayerManager::gameInit() {
    if (player == nullptr) return;
    player->initGameParam();
    // Gives the run its zeroed chip counters and clears the heal mark. It has to come before
    // aggregateDestroyMapChip, which drops any chip type outside the counters.
    player->initBingoEventParam(kDestroyChipTypes);
}

int PlayerManager::getGameLife() const {
    if (player == nullptr) return 0;
    const int level = valueOf(player->playerParam.user_info, "level").asInt();
    // The level's life, the bought additions and the boost are added in 64 bits and only then
    // narrowed, so a large sum stops at the int limit instead of wrapping.
    return saturateToInt32(int64_t{getPlayerLife(level)} +
                           player->getLifeAddValue(player->playerParam.lifeAddCount) + getGamePlayerLife());
}

int PlayerManager::getGamePlayerLife() const {
    if (player == nullptr) return 0;
    // Only the first boost slot adds life; the other slots are not read here.
    const int firstBoost = player->playerParam.boostItems[0];
    int64_t life = 0;
    for (const itemParamMaster& item : ItemManager::getInstance()->getMasterList(ItemType::kBoost, 0))
        if (item.param2 == 0 && item.id == firstBoost) life += item.param1;
    return saturateToInt32(life);
}

void PlayerManager::getGameItem(int chipType, int /*flag*/, int rare) {
    if (player == nullptr) return;
    switch (chipType) {
        case kChipTreasureBox:
            player->addGameTresureBox(rare);
            break;
        case kChipPlantCapsule:
            // The second argument picks the list: 0 for plant capsules, 1 for animal capsules.
            player->addCapsule(rare, 0);
            break;
        case kChipAnimalCapsule:
            player->addCapsule(rare, 1);
            break;
        default:
            break;
    }
}

void PlayerManager::aggregateDestroyMapChip(int chipType) {
    if (player == nullptr) return;
    std::vector<int32_t>& counts = player->destroyChipCounts;
    if (chipType < 0 || static_cast<size_t>(chipType) >= counts.size()) {
        engine::log("-- aggregateDestroyMapChip: chip type %d is outside the %zu counters --", chipType,
                    counts.size());
        return;
    }
    int32_t& count = counts[static_cast<size_t>(chipType)];
    // Once at the int32 maximum the counter stays there.
    count = saturateToInt32(int64_t{count} + 1);
}

void PlayerManager::completeIsRecover() {
    engine::log("-- completeIsRecover --");
    if (player != nullptr) player->isRecover = true;
}

bool PlayerManager::checkFriendMaxUp() const {
    if (player == nullptr) return false;
    return player->playerParam.lastFriendMax >= valueOf(player->playerParam.user_info, "friend_max").asInt();
}
