/*
 * Creates the player record and brings server replies into it. serverDataUpdate waits until the
 * command layer is idle, takes the accumulated result and hands it to mergeResultData, which walks
 * a fixed table of rules. Each rule names a reply key, the type its value must have and the
 * function that moves the value into the record. A record must exist before a merge has an effect,
 * and init also loads the stored data versions that the manager keeps beside the record.
 */
#include "data/PlayerManager.h"

#include <type_traits>
#include <utility>

#include "data/LifeUpgrade.h"
#include "engine/base/Log.h"
#include "engine/system/UserDefault.h"
#include "net/ServerApiCalls.h"

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

using Param = Player::PlayerParam;
using Type = Variant::Type;

constexpr const char* kMasterDataEmpty = "masterDataEmpty";
constexpr const char* kPolicyDataEmpty = "policyDataEmpty";

// What one reply key does to the record. `value` is the key's member of the merged result (of the type
// the rule requires), which the merge owns: a rule takes it over and leaves what it replaced in its place,
// freed with the result.
using Apply = void (*)(Player& player, Variant& value);

// A table taken over is detached from the reply's chunks (Variant::detach): it outlives the reply.
template <auto Field>
void replace(Player& player, Variant& value) {
    // Field is a template argument, so each record member gets its own instance with the plain
    // Apply signature, which lets the table hold it as a function pointer.
    auto& field = player.playerParam.*Field;
    using Field_t = std::remove_reference_t<decltype(field)>;
    // The branch is picked at compile time from the member's type, and the others are not compiled
    // for it. A member that is neither map, list nor string falls through to the boolean branch.
    if constexpr (std::is_same_v<Field_t, VariantMap>) {
        // Swap comes before detach: only then does field hold the reply's table, while the
        // replaced one sits in value.
        field.swap(value.asVariantMap());
        field.detach();
    } else if constexpr (std::is_same_v<Field_t, VariantList>) {
        field.swap(value.asVariantList());
        engine::detach(field);
    } else if constexpr (std::is_same_v<Field_t, std::string>) {
        field = value.asString();
    } else {
        field = value.asBool();
    }
}

void mergeUserInfo(Player& player, Variant& value) {
    player.mergeUserInfoMembers(value.asVariantMap());
}

void mergeUserStageInfo(Player& player, Variant& value) {
    player.mergeUserStageInfoMembers(value.asVariantMap());
}

void mergeWorldAnimals(Player& player, Variant& value) {
    // The rows are offered as an rvalue so that the record can take them without a copy. No other
    // rule reads this key, so nothing depends on what is left in value.
    player.mergeWorldAnimalRows(std::move(value.asVariantList()));
}

void mergeWorldPlants(Player& player, Variant& value) {
    player.mergeWorldPlantRows(std::move(value.asVariantList()));
}

// The list replaces town_clear_info and, copied, any "town_clear" the profile already took.
void replaceTownClear(Player& player, Variant& value) {
    // Has to run before the copy below, which reads the field; after the swap, value holds the
    // previous list.
    replace<&Param::town_clear_info>(player, value);
    player.playerParam.user_info["town_clear"] = player.playerParam.town_clear_info;
}

// Apply functions read the value as a map, list, string or boolean without testing it, so type
// must agree with the member that the rule writes. A VECTOR rule on a map member would pass the
// check in mergeResultData and then read a list as a map.
struct MergeRule {
    const char* key;
    Type type;
    Apply apply;
};

// Processing order matters: "town_clear_info" overrides the "town_clear" that "user_info" brought.
const MergeRule kMergeRules[] = {
    {"user_info", Type::MAP, mergeUserInfo},
    {"info", Type::MAP, replace<&Param::info>},
    {"item_info", Type::VECTOR, replace<&Param::item_info>},
    {"shop_info", Type::VECTOR, replace<&Param::shop_info>},
    {"plant_info", Type::VECTOR, replace<&Param::plant_info>},
    {"animal_info", Type::VECTOR, replace<&Param::animal_info>},
    {"mail_info", Type::MAP, replace<&Param::mail_info>},
    {"takeover_info", Type::VECTOR, replace<&Param::takeover_info>},
    {"user_list", Type::VECTOR, replace<&Param::user_list>},
    {"purchase_item", Type::VECTOR, replace<&Param::purchase_item>},
    {"purchase_info", Type::VECTOR, replace<&Param::purchase_info>},
    {"friend_info", Type::VECTOR, replace<&Param::friend_info>},
    {"friend_request_info", Type::VECTOR, replace<&Param::friend_request_info>},
    {"friend_requested_info", Type::VECTOR, replace<&Param::friend_requested_info>},
    {"blacklist_info", Type::VECTOR, replace<&Param::blacklist_info>},
    {"customize_giant_info", Type::VECTOR, replace<&Param::customize_giant_info>},
    {"customize_user_info", Type::MAP, replace<&Param::customize_user_info>},
    {"search_user_info", Type::MAP, replace<&Param::search_user_info>},
    {"user_item_info", Type::VECTOR, replace<&Param::user_item_info>},
    {"sell_item_info", Type::VECTOR, replace<&Param::sell_item_info>},
    {"friend_animal_info", Type::VECTOR, replace<&Param::friend_animal_info>},
    {"bonus_info", Type::VECTOR, replace<&Param::bonus_info>},
    {"next_bonus_info", Type::VECTOR, replace<&Param::next_bonus_info>},
    {"animal_library_info", Type::VECTOR, replace<&Param::animal_library_info>},
    {"plant_library_info", Type::VECTOR, replace<&Param::plant_library_info>},
    {"user_armor_info", Type::VECTOR, replace<&Param::user_armor_info>},
    {"user_costume_info", Type::VECTOR, replace<&Param::user_costume_info>},
    {"quest_clear_info", Type::MAP, replace<&Param::quest_clear_info>},
    {"get_animal_info", Type::VECTOR, replace<&Param::get_animal_info>},
    {"get_plant_info", Type::VECTOR, replace<&Param::get_plant_info>},
    {"get_treasure_info", Type::VECTOR, replace<&Param::get_treasure_info>},
    {"user_animal_info", Type::MAP, replace<&Param::user_animal_info>},
    {"user_plant_info", Type::MAP, replace<&Param::user_plant_info>},
    {"word_tutorial_info", Type::VECTOR, replace<&Param::word_tutorial_info>},
    {"filter_word", Type::STRING, replace<&Param::filter_word>},
    {"replaced", Type::BOOLEAN, replace<&Param::replaced>},
    {"town_clear_info", Type::VECTOR, replaceTownClear},
    {"user_stage_info", Type::MAP, mergeUserStageInfo},
    {"world_animal_info", Type::VECTOR, mergeWorldAnimals},
    {"world_plant_info", Type::VECTOR, mergeWorldPlants},
    {"ad_lottery_info", Type::MAP, replace<&Param::ad_lottery_info>},
    {"warehouse_animal_info", Type::VECTOR, replace<&Param::warehouse_animal_info>},
    {"warehouse_plant_info", Type::VECTOR, replace<&Param::warehouse_plant_info>},
    {"harvest_check_info", Type::MAP, replace<&Param::harvest_check_info>},
    {"harvest_history_info", Type::VECTOR, replace<&Param::harvest_history_info>},
    {"harvest_result_info", Type::MAP, replace<&Param::harvest_result_info>},
    {"user_config_info", Type::MAP, replace<&Param::user_config_info>},
    {"event_info", Type::VECTOR, replace<&Param::event_info>},
    {"bingo_info", Type::VECTOR, replace<&Param::bingo_info>},
    {"bingo_panel_info", Type::VECTOR, replace<&Param::bingo_panel_info>},
    {"bingo_prize_info", Type::VECTOR, replace<&Param::bingo_prize_info>},
};

}  // namespace

PlayerManager* PlayerManager::getInstance() {
    static PlayerManager* instance = new PlayerManager();
    return instance;
}

PlayerManager::~PlayerManager() {
    delete player;
}

void PlayerManager::init() {
    // Deleting nullptr does nothing, so the first call needs no test. On a later call, pointers
    // still held to the old record or its members dangle from here on.
    delete player;
    player = new Player();
    player->init();
    player->testInit();
    LifeUpgrade::loadStored(*player);

    visitUserId = 0;
    isStb = false;
    // The new profile starts with the markers even when this device has stored versions; those go
    // only into masterDataVersion and policyDataVersion below.
    player->playerParam.user_info["master_data_version"] = kMasterDataEmpty;
    player->playerParam.user_info["policy_version"] = kPolicyDataEmpty;

    masterDataVersion = kMasterDataEmpty;
    policyDataVersion = kPolicyDataEmpty;
    const engine::UserDefault* settings = engine::UserDefault::getInstance();
    // An empty answer keeps the marker assigned above. With "12" stored the field becomes "12";
    // with nothing stored it stays "masterDataEmpty".
    if (std::string stored = settings->getStringForKey("masterDataVersion"); !stored.empty())
        masterDataVersion = std::move(stored);
    if (std::string stored = settings->getStringForKey("policyDataVersion"); !stored.empty())
        policyDataVersion = std::move(stored);

    isWorldRefresh = false;
    setUserConfigs(0, 0, 0);
    isNotificationClosed = false;
}

// Unlike init, this leaves the manager's own fields alone: data versions, visitUserId and the
// flags keep their values. It also skips testInit and the stored life upgrades, so the record
// differs from one made by init.
void PlayerManager::newPlayer() {
    delete player;
    player = new Player();
    player->init();
}

void PlayerManager::serverDataUpdate() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // The result stays in the command layer, so a call made after the command has finished still
    // finds it.
    if (api->isWorking()) return;
    // Tested before takeResultData, because taking empties the accumulated result and a reply
    // taken without a record would be lost.
    if (player == nullptr) {
        engine::log("-- serverDataUpdate: no player record yet, the result is kept --");
        return;
    }
    mergeResultData(api->takeResultData());
}

// Taken by value, since the rules swap and move parts out of it. Without a record the result is
// dropped here, whereas serverDataUpdate keeps it.
void PlayerManager::mergeResultData(VariantMap result) {
    if (player == nullptr) return;
    // The loop follows the table and not the reply, so the order of the rules holds whatever order
    // the map has. Reply keys without a rule are ignored.
    for (const MergeRule& rule : kMergeRules) {
        const auto found = result.find(rule.key);
        // A missing key or a value of another type leaves the record's member as it was, without a
        // log line: "replaced" sent as the integer 1 is skipped because the rule asks for a
        // boolean. An empty list is of the right type, so it does replace a filled one.
        if (found == result.end() || found->second.getType() != rule.type) continue;
        rule.apply(*player, found->second);
    }
}
