// The player manager's reply merge and every update that reads the merged record, on arbitrary reply maps.
// An input that starts with '{' is read as the JSON text of a reply's result; any other input drives a
// generator that builds a result map from the bytes: the merge's own keys and the members its readers
// look for, with values of every kind (wrong types, nulls, extreme numbers, numeric texts, nested
// containers, lists repeated to a thousand entries). After the updates the record must still
// hold one entry per stage and per town and only rows of the towns that exist.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "Util/JsonConverter.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "startup/TutorialManager.h"

namespace {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

constexpr const char* kKeys[] = {
    // Reply keys the merge takes.
    "user_info", "info", "item_info", "shop_info", "plant_info", "animal_info", "mail_info", "takeover_info",
    "user_list", "purchase_item", "purchase_info", "friend_info", "friend_request_info",
    "friend_requested_info", "blacklist_info", "customize_giant_info", "customize_user_info",
    "search_user_info", "user_item_info", "sell_item_info", "friend_animal_info", "bonus_info",
    "next_bonus_info", "animal_library_info", "plant_library_info", "user_armor_info", "user_costume_info",
    "quest_clear_info", "get_animal_info", "get_plant_info", "get_treasure_info", "user_animal_info",
    "user_plant_info", "word_tutorial_info", "filter_word", "replaced", "town_clear_info", "user_stage_info",
    "world_animal_info", "world_plant_info", "ad_lottery_info", "warehouse_animal_info",
    "warehouse_plant_info", "harvest_check_info", "harvest_history_info", "harvest_result_info",
    "user_config_info", "event_info", "bingo_info", "bingo_panel_info", "bingo_prize_info", "user_block_info",
    "system_config",
    // Members the updates read inside them.
    "id", "stage", "animal_id", "count", "plant_id", "block_no", "position", "fruit", "get", "item_id",
    "type", "name", "lv", "clear", "pattern_no", "user_armor_id", "user_animal_id1", "user_animal_id2",
    "user_animal_id3", "user_costume_id", "user_gender", "giant_name", "dungeon_mana", "clear_stage",
    "clear_floor", "last_play_stage", "tutorial_id", "price", "level", "experience", "stamina", "max_stamina",
    "mana", "max_mana", "now_exp", "up_level", "new_stamina", "new_mana", "town_clear", "master_data_version",
    "policy_version", "is_new_user", "year", "month", "friend_max", "money_count", "free_gem_count",
    "animal_id", "user_id", "is_harvest"};
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
constexpr size_t kMergeKeyCount = 53;
constexpr int kMaxDepth = 4;
// Long enough for every index and bound of the merge and the updates; ten times this took the fuzzer
// down to a few dozen inputs a second, most of them spent copying the repeats.
constexpr size_t kHugeList = 1000;

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return static_cast<int32_t>(v);
    }

    // Huge lists are few and never nested, so one input stays within a few milliseconds of work.
    bool takeHugeList() {
        if (hugeLists_ == 0 || insideHuge_) return false;
        --hugeLists_;
        return true;
    }
    bool insideHuge_ = false;

private:
    int hugeLists_ = 2;
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

Variant makeValue(ByteReader& in, int depth);

VariantMap makeMap(ByteReader& in, int depth, bool topLevel) {
    VariantMap map;
    const int members = topLevel ? 1 + in.byte() % 64 : in.byte() % 8;
    for (int i = 0; i < members && !in.empty(); ++i) {
        const uint8_t pick = in.byte();
        const char* key = topLevel && pick < 192 ? kKeys[pick % kMergeKeyCount] : kKeys[pick % kKeyCount];
        map[key] = makeValue(in, depth + 1);
    }
    return map;
}

Variant makeValue(ByteReader& in, int depth) {
    const uint8_t tag = in.byte();
    switch (depth >= kMaxDepth ? tag % 5 : tag % 8) {
        case 0:
            return Variant();
        case 1:
            return static_cast<double>(static_cast<int8_t>(in.byte()));
        case 2: {
            static constexpr int32_t kExtremes[] = {0,
                                                    -1,
                                                    1,
                                                    2,
                                                    14,
                                                    15,
                                                    100,
                                                    101,
                                                    std::numeric_limits<int32_t>::max(),
                                                    std::numeric_limits<int32_t>::min()};
            const uint8_t which = in.byte();
            return which < 10 ? static_cast<double>(kExtremes[which]) : static_cast<double>(in.int32()) + 0.5;
        }
        case 3:
            return (in.byte() & 1) != 0;
        case 4: {
            std::string text;
            const int length = in.byte() % 12;
            for (int i = 0; i < length; ++i) text += static_cast<char>('-' + in.byte() % 78);
            return text;
        }
        case 5:
        case 6: {
            VariantList list;
            const uint8_t length = in.byte();
            if (length == 255 && in.takeHugeList()) {
                // A huge list: one shallow element (a row of scalars at most) repeated.
                in.insideHuge_ = true;
                list.assign(kHugeList, makeValue(in, kMaxDepth - 1));
                in.insideHuge_ = false;
            } else {
                for (int i = 0; i < length % 24 && !in.empty(); ++i) list.push_back(makeValue(in, depth + 1));
            }
            return list;
        }
        default:
            return makeMap(in, depth, false);
    }
}

// Fixed small tables, so the updates reach their look-ups: levels 1 to 10, the 15 stages, 15 animal kinds
// and a few items.
void installTables() {
    static const bool installed = [] {
        engine::setLogQuiet(true);
        MasterDataManager* master = MasterDataManager::getInstance();
        master->init();
        VariantList stages, animals, items;
        for (int stage = 0; stage < 15; ++stage) stages.push_back(VariantMap{{"floor", stage == 0 ? 1 : 5}});
        for (int id = 0; id < 16; ++id)
            animals.push_back(VariantMap{{"name", "a"}, {"level1", 5}, {"level2", 10}, {"rare", id % 3}});
        for (int id : {1, 4, 30, 501, 601})
            items.push_back(VariantMap{{"id", id},
                                       {"category_id", id % 7},
                                       {"type", id == 30 ? 7 : 11},
                                       {"param1", 20},
                                       {"unlock_flag", 1}});
        master->setMasterData(StageManager::kStageTable, stages);
        master->setMasterData(AnimalManager::kAnimalTable, animals);
        master->setMasterData(ItemManager::kItemTable, items);
        StageManager::getInstance()->init();
        AnimalManager::getInstance()->init();
        ItemManager::getInstance()->init();
        TutorialManager::getInstance()->init();
        return true;
    }();
    (void)installed;
}

struct Avatar {
    int gender = 0;
    int avatarId = 0;
};
struct Guardian {
    std::string name;
    int maxMana = 0;
};

void check(bool holds) {
    if (!holds) std::abort();
}

void runUpdates(PlayerManager* manager, int time) {
    manager->updateResultData();
    manager->updateUserItemData();
    manager->updateUserAnimalData();
    manager->updateUserPlantData();
    manager->updateWorldMap();
    Avatar avatar;
    Guardian guardian;
    manager->updateCharcterDataFromPlayer(&avatar);
    manager->updateGurdianDataFromPlayer(&guardian);
    manager->updateWordTutorialData();
    manager->updateOverFlowTownObj();
    manager->checkLevelUp();
    Player* player = manager->player;
    player->loginBonusInput();
    player->totalLoginBonusInput();
    (void)player->getLoginBonusType();
    (void)manager->getPlayerStaminaGage();
    (void)manager->getPlayerManaGage();
    (void)manager->getPlayerExpGage();
    (void)manager->getGameLife();
    (void)manager->getPlayerAge(time);
    (void)manager->getLastClearStage();
    (void)manager->getIsTownClear(time % 16);
    (void)manager->isBeingEvent(1);
    (void)manager->getEventName(manager->getEventId(1));
    (void)manager->getBingoSheet(1, 2);
    (void)manager->getBingoPrize(1);
    (void)manager->getAdMobLotteryItem();
    (void)manager->checkUpdateMasterData();
    (void)manager->checkIsNewUser();
    (void)player->getHarvestHistoryPrice();
    (void)player->getHarvestHistoryTowns();
    (void)player->isFriendAlready(time);
    (void)player->getPlantNum(time % 8);
    (void)player->getResultOverFlowObjs(0, 2);
    (void)player->getTownFruitNum(time % 16);
    manager->gameInit();
    manager->aggregateDestroyMapChip(time % 128);
    manager->getGameItem(11 + time % 3, 1, time);
}

void checkRecord(const Player& player) {
    const Player::PlayerParam& p = player.playerParam;
    for (const auto* floors : {&p.stageOpenFloor, &p.stageClearFloor, &p.stageConfirmFloor})
        check(floors->size() == static_cast<size_t>(Player::kStageCount));
    check(p.townAnimals.size() == static_cast<size_t>(Player::kTownCount));
    check(p.townPlants.size() == static_cast<size_t>(Player::kTownCount));
    check(p.townFruits.size() == static_cast<size_t>(Player::kTownCount));
    check(player.destroyChipCounts.size() == static_cast<size_t>(PlayerManager::kDestroyChipTypes));
    for (const auto* towns : {&p.townAnimals, &p.townPlants})
        for (size_t town = 0; town < towns->size(); ++town)
            for (const Variant& row : (*towns)[town])
                check(engine::valueOf(row.asVariantMap(), "stage").asInt() == static_cast<int>(town));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    installTables();
    PlayerManager* manager = PlayerManager::getInstance();
    manager->init();
    manager->levelTable.clear();
    for (int level = 1; level <= 10; ++level)
        manager->levelTable.push_back(
            VariantMap{{"exp", level * 100 - (level == 5 ? 100 : 0)}, {"life", 30}});
    manager->initUseMasterData();

    VariantMap result;
    int time = 0;
    if (size > 0 && data[0] == '{') {
        const std::string text(reinterpret_cast<const char*>(data), size);
        result = JsonConverter::getInstance()->convertToValueMap(text.c_str());
        time = static_cast<int>(size) * 86400;
    } else {
        ByteReader in(data, size);
        time = in.int32();
        result = makeMap(in, 0, true);
    }
    // Twice: the second merge meets the rows the first one stored.
    for (int round = 0; round < 2; ++round) {
        manager->mergeResultData(round == 0 ? result : std::move(result));
        runUpdates(manager, time);
        checkRecord(*manager->player);
    }
    manager->resetClearStage();
    checkRecord(*manager->player);
    return 0;
}
