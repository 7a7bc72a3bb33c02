/*
 * States which members the reply to each game command must carry, and checks a parsed reply
 * against one such member. Small groups of members are joined into a row per command when the
 * table is first asked for. A path names the way to a value: a dot goes into a map, [] stands for
 * every row of a list and {} for every value of a map. The checker follows the path, counts the
 * values of the right kind and adds a message for each place that does not fit. The reader kept
 * with each member serves only to make that message useful.
 */
#include "server/commands/ReplyMembers.h"

#include <initializer_list>
#include <string_view>

namespace loopback::testing {

namespace {

using Members = std::vector<ReplyMember>;

// Puts the groups one after another and keeps duplicates. A path that occurs in two joined groups
// would be checked twice and its failure reported twice, so groups joined for one command should
// not overlap.
Members join(std::initializer_list<Members> groups) {
    Members out;
    for (const Members& group : groups) out.insert(out.end(), group.begin(), group.end());
    return out;
}

// The profile is merged key by key, and the header, the loading scenes and the screens read it from
// whichever reply brought it last; so every reply that carries "user_info" carries all of it.
const Members kProfile = {
    {"user_info.user_id", Kind::Int, "UserInfoScene"},
    {"user_info.name", Kind::Text, "UserInfoScene"},
    {"user_info.giant_name", Kind::Text, "PlayerManager::updateGurdianDataFromPlayer"},
    {"user_info.level", Kind::Int, "WorldHeaderFooter"},
    {"user_info.experience", Kind::Int, "PlayerManager::getPlayerExpGage"},
    {"user_info.coin", Kind::Int, "ItemCountSelectLayer"},
    {"user_info.money", Kind::Int, "ItemCountSelectLayer"},
    {"user_info.stamina", Kind::Int, "PlayerManager::getPlayerStaminaGage"},
    {"user_info.max_stamina", Kind::Int, "PlayerManager::getPlayerStaminaGage"},
    {"user_info.mana", Kind::Int, "PlayerManager::getPlayerManaGage"},
    {"user_info.max_mana", Kind::Int, "PlayerManager::getPlayerManaGage"},
    {"user_info.dungeon_mana", Kind::Int, "PlayerManager::updateGurdianDataFromPlayer"},
    {"user_info.free_stone", Kind::Int, "WorldHeaderFooter"},
    {"user_info.payment_stone", Kind::Int, "WorldHeaderFooter"},
    {"user_info.now_money", Kind::Int, "ShopDiamondLayer::checkIapLimitMoney"},
    {"user_info.year", Kind::Int, "PlayerManager::getPlayerAge"},
    {"user_info.month", Kind::Int, "PlayerManager::getPlayerAge"},
    {"user_info.friend_max", Kind::Int, "WorldLoadScene"},
    {"user_info.friend_count", Kind::Int, "FriendRequestLayer"},
    {"user_info.friend_animal_id", Kind::Int, "LibraryDetailScene"},
    {"user_info.tutorial_step", Kind::Int, "TitleScene"},
    {"user_info.max_present_count", Kind::Int, "WorldMapScene"},
    {"user_info.is_harvest", Kind::Bool, "WorldMapScene::initHarvestCheck"},
    {"user_info.first_login", Kind::Bool, "WorldLoadScene"},
    {"user_info.master_data_version", Kind::Text, "PlayerManager::checkUpdateMasterData"},
    {"user_info.policy_version", Kind::Text, "PlayerManager::checkUpdatePolicyData"},
};

// For replies that open a session and say whether the user is new. LoginWebId is checked for the
// session id alone and therefore lists that member itself.
const Members kSession = {
    {"info.session_id", Kind::Text, "ServerApiCalls::inputResponseDatas"},
    {"info.is_new_user", Kind::Bool, "PlayerManager::checkIsNewUser"},
};

const Members kStage = {
    {"user_stage_info.clear_stage", Kind::Int, "PlayerManager::updateWorldMap"},
    {"user_stage_info.clear_floor", Kind::Int, "PlayerManager::updateWorldMap"},
    {"user_stage_info.last_play_stage", Kind::Int, "PlayerManager::getLastClearStage"},
};

// Demands rows, not just the list. Every command using this group must show at least one row
// somewhere in the scripted session, which is why a guide is marked as seen before the logins.
const Members kWordTutorials = {
    {"word_tutorial_info[].tutorial_id", Kind::Int, "PlayerManager::updateWordTutorialData"}};
// Here clear is a boolean, while bingo_panel_info[].clear is an integer. The kinds are not
// interchangeable: 1 fails as a boolean and true fails as an integer.
const Members kTownClear = {
    {"town_clear_info[].stage", Kind::Int, "PlayerManager::getIsTownClear"},
    {"town_clear_info[].clear", Kind::Bool, "PlayerManager::getIsTownClear"},
};
// Checks that a map is there and nothing about its keys, so a renamed setting would not be noticed
// by this entry.
const Members kUserConfig = {{"user_config_info", Kind::Map, "PlayerManager::serverDataUpdate"}};

const Members kItems = {
    {"user_item_info[].item_id", Kind::Int, "PlayerManager::updateUserItemData"},
    {"user_item_info[].count", Kind::Int, "PlayerManager::updateUserItemData"},
};
// Held animals and plants come as maps, hence the {} in the path, whereas items come as a list.
// Sending either in the other's form fails before any row is looked at.
const Members kHeldAnimals = {
    {"user_animal_info{}.id", Kind::Int, "PlayerManager::updateUserAnimalData"},
    {"user_animal_info{}.count", Kind::Int, "PlayerManager::updateUserAnimalData"},
};
const Members kHeldPlants = {
    {"user_plant_info{}.id", Kind::Int, "Player::getPlantNum"},
    {"user_plant_info{}.count", Kind::Int, "Player::getPlantNum"},
};
// The id belongs to the row and animal_id to the animal. The test finds its rabbits by animal_id 1
// and then sends the id of that row to MoveAnimal.
const Members kWorldAnimals = {
    {"world_animal_info[].id", Kind::Int, "Player::setServerResult_world_animal_info"},
    {"world_animal_info[].stage", Kind::Int, "PlayerManager::updateWorldMap"},
    {"world_animal_info[].animal_id", Kind::Int, "PlayerManager::updateWorldMap"},
    {"world_animal_info[].count", Kind::Int, "PlayerManager::updateWorldMap"},
};
// The fruit member is checked as a whole list, so a plant without fruit passes with an empty one,
// but leaving the member out fails.
const Members kWorldPlants = {
    {"world_plant_info[].id", Kind::Int, "Player::setServerResult_world_plant_info"},
    {"world_plant_info[].stage", Kind::Int, "PlayerManager::updateWorldMap"},
    {"world_plant_info[].block_no", Kind::Int, "WorldMapScene"},
    {"world_plant_info[].position", Kind::Int, "WorldMapScene"},
    {"world_plant_info[].plant_id", Kind::Int, "WorldMapScene"},
    {"world_plant_info[].growth", Kind::Int, "WorldMapScene"},
    {"world_plant_info[].fruit", Kind::List, "Player::setTownFruits"},
    {"world_plant_info[].next", Kind::Int, "WorldMapScene"},
};

// Giving up a quest is checked against this group too, so its reply needs the full level and
// experience figures just as a finished run does.
const Members kQuestClear = {
    {"quest_clear_info.now_exp", Kind::Int, "PlayerManager::updateResultData"},
    {"quest_clear_info.level", Kind::Int, "PlayerManager::updateResultData"},
    {"quest_clear_info.up_level", Kind::Int, "PlayerManager::updateResultData"},
    {"quest_clear_info.new_stamina", Kind::Int, "PlayerManager::updateResultData"},
    {"quest_clear_info.new_mana", Kind::Int, "PlayerManager::updateResultData"},
    {"quest_clear_info.next_exp", Kind::Int, "GameResultScene"},
};
// To satisfy all three lists, a command's runs must between them find an animal, a plant and a
// treasure; the scripted results carry one of each.
const Members kFinds = {
    {"get_animal_info[].type", Kind::Int, "GameResultScene::setResultCapsulesData"},
    {"get_animal_info[].new", Kind::Bool, "GameResultScene::setResultCapsulesData"},
    {"get_animal_info[].get", Kind::Int, "PlayerManager::updateOverFlowTownObj"},
    {"get_plant_info[].type", Kind::Int, "GameResultScene::setResultCapsulesData"},
    {"get_plant_info[].new", Kind::Bool, "GameResultScene::setResultCapsulesData"},
    {"get_plant_info[].get", Kind::Int, "PlayerManager::updateOverFlowTownObj"},
    {"get_treasure_info[].type", Kind::Int, "GameResultScene::setResultCapsulesData"},
    {"get_treasure_info[].new", Kind::Bool, "GameResultScene::setResultCapsulesData"},
};
// Has to stand below the groups it joins. Constants like these are initialised in the order they
// are defined in the file, and a group defined further down would not be built yet when it is
// copied here.
const Members kRun = join(
    {kQuestClear, kFinds, kProfile, kStage, kItems, kHeldAnimals, kHeldPlants, kWorldAnimals, kWorldPlants});

// The first entry accepts an empty list. Panels and prizes are checked by row, so they must be
// present in a reply to each bingo command that uses this group, including the one after a reset.
const Members kBingo = {
    {"bingo_info", Kind::List, "PlayerManager::serverDataUpdate"},
    {"bingo_panel_info[].lv", Kind::Int, "PlayerManager::getBingoSheet"},
    {"bingo_panel_info[].clear", Kind::Int, "PlayerManager::getBingoSheet"},
    {"bingo_prize_info[].lv", Kind::Int, "PlayerManager::getBingoPrize"},
    {"bingo_prize_info[].no", Kind::Int, "BingoManager::getBingoPrizeList"},
    {"bingo_prize_info[].type", Kind::Int, "BingoManager::getBingoPrizeList"},
    {"bingo_prize_info[].num", Kind::Int, "BingoManager::getBingoPrizeList"},
};

// Both harvest commands answer with the whole group. CheckHarvest carries just the flag and
// repeats that single entry in its row, because using this group there would demand prices as
// well.
const Members kHarvest = {
    {"harvest_check_info.is_harvest", Kind::Bool, "WorldLoadScene"},
    {"harvest_history_info[].price", Kind::Int, "Player::getHarvestHistoryPrice"},
    {"harvest_history_info[].stage", Kind::Int, "Player::getHarvestHistoryPrice"},
    {"harvest_result_info.price", Kind::Int, "WorldMapScene"},
    {"harvest_result_info.before_money", Kind::Int, "WorldMapScene"},
    {"harvest_result_info.after_money", Kind::Int, "WorldMapScene"},
};

// The three animal slots are separate integer members. A slot without an animal must still be sent
// as a number, since a null or a left-out member fails the check.
const Members kGuardianUnits = {
    {"customize_giant_info[].pattern_no", Kind::Int, "PlayerManager::updateGurdianDataFromPlayer"},
    {"customize_giant_info[].user_armor_id", Kind::Int, "PlayerManager::updateGurdianDataFromPlayer"},
    {"customize_giant_info[].user_animal_id1", Kind::Int, "PlayerManager::updateGurdianDataFromPlayer"},
    {"customize_giant_info[].user_animal_id2", Kind::Int, "PlayerManager::updateGurdianDataFromPlayer"},
    {"customize_giant_info[].user_animal_id3", Kind::Int, "PlayerManager::updateGurdianDataFromPlayer"},
};
const Members kAvatar = {
    {"customize_user_info.user_costume_id", Kind::Int, "PlayerManager::updateCharcterDataFromPlayer"},
    {"customize_user_info.user_gender", Kind::Int, "PlayerManager::updateCharcterDataFromPlayer"},
};
// Whole lists are checked here, so both must be present but may be empty.
const Members kLibrary = {
    {"animal_library_info", Kind::List, "PlayerManager::serverDataUpdate"},
    {"plant_library_info", Kind::List, "PlayerManager::serverDataUpdate"},
};
// Rows are not demanded because the warehouse can be empty when it is read. The scripted session
// stores two foxes, takes one out and releases the other before it asks for the list.
const Members kStoredAnimals = {{"warehouse_animal_info", Kind::List, "PlayerManager::serverDataUpdate"}};
const Members kStoredPlants = {{"warehouse_plant_info", Kind::List, "PlayerManager::serverDataUpdate"}};

// Friends, sent requests and received requests: one row shape for all three lists.
Members relationRows(const char* list) {
    Members out;
    // Each literal decays to a pointer when its pair is deduced, so all pairs have the same type
    // although the names differ in length. The loop over a braced list needs that.
    for (const auto& [column, kind] :
         {std::pair{"id", Kind::Int}, std::pair{"user_id", Kind::Int}, std::pair{"user_level", Kind::Int},
          std::pair{"user_name", Kind::Text}, std::pair{"friend_animal_id", Kind::Int},
          std::pair{"friend_animal_count", Kind::Int}}) {
        // For list "friend_info" and column "id" this gives the path friend_info[].id. One shape
        // for all three lists means that a column added here is demanded of sent and received
        // requests too.
        out.push_back({std::string(list) + "[]." + column, kind, "FriendListScene::setFriendList"});
    }
    return out;
}

// The box is a map, and the test sends the key of an entry as its mail_id. Reward members are
// demanded of every mail, so one without a reward carries them as numbers, and is_already_read is
// an integer, not a boolean.
const Members kMail = {
    {"mail_info{}.id", Kind::Int, "MailBoxScene"},
    {"mail_info{}.title", Kind::Text, "MailBoxScene"},
    {"mail_info{}.message", Kind::Text, "MailBoxScene"},
    {"mail_info{}.item_id", Kind::Int, "MailBoxScene"},
    {"mail_info{}.animal_id", Kind::Int, "MailBoxScene"},
    {"mail_info{}.plant_id", Kind::Int, "MailBoxScene"},
    {"mail_info{}.free_gem_count", Kind::Int, "MailBoxScene"},
    {"mail_info{}.money_count", Kind::Int, "MailBoxScene"},
    {"mail_info{}.count", Kind::Int, "MailBoxScene"},
    {"mail_info{}.time", Kind::Int, "MailBoxScene"},
    {"mail_info{}.is_already_read", Kind::Int, "MailBoxScene"},
    {"mail_info{}.creation_date", Kind::Text, "MailBoxScene"},
};

// A bonus row must carry all five columns as integers, whichever of them holds the bonus. The
// reader is a parameter because the daily and the total bonus share the row shape but are read in
// different places.
Members bonusRows(const char* list, const char* reader) {
    Members out;
    for (const char* column : {"item_id", "animal_id", "plant_id", "free_gem_count", "money_count"})
        out.push_back({std::string(list) + "[]." + column, Kind::Int, reader});
    return out;
}

// Builds the rows by copying the groups, so the local ones may go away when it returns. The order
// of rows has no meaning, but a command may have just one: the tests report a second row as a
// duplicate.
std::vector<CommandReads> buildTable() {
    // Login and LoginTarvessaId share this group, so a member added here is demanded of both
    // replies.
    const Members login = join({kSession, kProfile, kStage, kWordTutorials, kUserConfig, kTownClear});
    // A new account has no guides seen and no town cleared yet: those lists are read, their rows cannot show.
    const Members created =
        join({kSession,
              kProfile,
              kStage,
              kUserConfig,
              {{"word_tutorial_info", Kind::List, "PlayerManager::updateWordTutorialData"},
               {"town_clear_info", Kind::List, "PlayerManager::getIsTownClear"}}});
    // Each friend command below joins those of the three lists that its reply is checked for.
    // SendFriendRequest, for example, is checked for sent requests and not for friends.
    const Members friends = relationRows("friend_info");
    const Members sent = relationRows("friend_request_info");
    const Members received = relationRows("friend_requested_info");
    // Checked as a list without looking at its rows, because removing the last entry leaves it
    // empty, as happens in the scripted session.
    const Members blacklist = {{"blacklist_info", Kind::List, "PlayerManager::serverDataUpdate"}};
    // Rows are demanded, so a purchase must have been made before the history is read; the
    // scripted session buys stones first.
    const Members purchases = {{"purchase_info[].add_num", Kind::Int, "HistoryScene::inputHistoryData"},
                               {"purchase_info[].date", Kind::Text, "HistoryScene::inputHistoryData"}};
    // Leaves the profile out on purpose: GetUserWorld can also show another player's towns, and
    // the test checks that such a reply has no user_info.
    const Members world = join({kStage, kWorldAnimals, kWorldPlants, kTownClear});
    // A new command needs its row here and a step in the scripted session, or the tests report it.
    // An empty list of members is allowed where nothing is read. The member checked for
    // GetMasterData is named after the table that the step asks for, so "item" has to change in
    // both places.
    return {
        // Accounts and login.
        {"CheckReview", {{"review", Kind::Bool, "ServerApiCalls::inputResponseDatas"}}},
        {"Login", login},
        {"CreateUser", created},
        {"LoginTarvessaId", login},
        {"LoginWebId", {{"info.session_id", Kind::Text, "ServerApiCalls::inputResponseDatas"}}},
        // Profile, settings and master data.
        {"GetPlayerStatus", kProfile},
        {"ChangeUserName", kProfile},
        {"ChangeGiantName", kProfile},
        {"SetBirthday", kProfile},
        {"CheckNgWord",
         {{"filter_word", Kind::Text, "Player::getNgWordCheckResultisStay"},
          {"replaced", Kind::Bool, "TextInputBox"}}},
        {"GetMasterData", {{"item", Kind::List, "MasterDataManager::saveMasterData"}}},
        {"GetSystemConfig", {}},  // "system_config" is not taken into the player record
        {"GetUserConfig", kUserConfig},
        {"SetUserConfig", kUserConfig},
        // Quests, continue, recovery and bingo.
        {"StartQuest", join({kProfile, kStage})},
        {"GetQuestResult", kRun},
        {"GiveUpQuest", join({kQuestClear, kProfile})},
        {"SendContinueResult", kProfile},
        {"GetBonusItem", kItems},
        {"SendStaminaResult", kProfile},
        {"ExtensionStamina", kProfile},
        {"GetEvent",
         {{"event_info[].id", Kind::Int, "PlayerManager::getEventId"},
          {"event_info[].type", Kind::Int, "PlayerManager::isBeingEvent"},
          {"event_info[].name", Kind::Text, "PlayerManager::getEventName"}}},
        {"GetAndCheckBingo", kBingo},
        {"ResetBingo", kBingo},
        {"StartQuestBingo", join({kProfile, kStage})},
        {"GetQuestResultBingo", join({kRun, kBingo})},
        {"GiveUpQuestBingo", join({kQuestClear, kProfile})},
        // Items, shop, diamonds and customisation.
        {"GetItemList", join({kItems, {{"shop_info", Kind::List, "PlayerManager::serverDataUpdate"}}})},
        {"BuyItem", join({kProfile, kItems})},
        {"SellItem",
         join({kProfile, kItems, {{"sell_item_info", Kind::List, "PlayerManager::serverDataUpdate"}}})},
        {"UseItem", join({kProfile, kItems})},
        {"UseStone", kProfile},
        {"BuyStone", join({kProfile, purchases})},
        {"GetPurchaseItem", {{"purchase_item", Kind::List, "PlayerManager::serverDataUpdate"}}},
        {"GetPurchaseHistory", purchases},
        {"GetAdItem",
         join({kItems, {{"ad_lottery_info.item_id", Kind::Int, "PlayerManager::getAdMobLotteryItem"}}})},
        {"GetCustomizeUser",
         join({kAvatar, {{"user_costume_info", Kind::List, "PlayerManager::serverDataUpdate"}}})},
        {"ChangeCustomizeUser", kAvatar},
        {"GetCustomizeGiant",
         join({kGuardianUnits, {{"user_armor_info", Kind::List, "PlayerManager::serverDataUpdate"}}})},
        {"ChangeCustomizeGiant", kGuardianUnits},
        // World, towns, animals, plants, harvest and warehouse.
        {"GetUserWorld", world},
        {"GetUserAnimalPlant", join({kHeldAnimals, kHeldPlants, kLibrary})},
        {"GetLibraryList", kLibrary},
        {"SendProtectAnimal", kGuardianUnits},
        {"ReleaseAnimal", join({kHeldAnimals, kWorldAnimals})},
        {"ReleasePlant", kHeldPlants},
        {"ReplacePlant", join({kHeldPlants, kWorldPlants})},
        {"SetTownClear", kTownClear},
        {"CheckHarvest", join({{{"harvest_check_info.is_harvest", Kind::Bool, "WorldLoadScene"}}, kProfile})},
        {"GetHarvestHistory", join({kHarvest, kProfile, kWorldPlants})},
        {"GetHarvestResult", join({kHarvest, kProfile, kWorldPlants})},
        {"MoveBlock", join({kWorldAnimals, kWorldPlants})},
        {"MoveAnimal", kWorldAnimals},
        {"MovePlant", kWorldPlants},
        {"GetWarehouseList", join({kStoredAnimals, kStoredPlants})},
        {"InWarehouseAnimal", join({kStoredAnimals, kWorldAnimals})},
        {"InWarehousePlant", kStoredPlants},
        {"OutWarehouseAnimal", join({kStoredAnimals, kWorldAnimals})},
        {"OutWarehousePlant", join({kStoredPlants, kWorldPlants})},
        {"ReleaseAnimalFromWarehouse", join({kStoredAnimals, kHeldAnimals})},
        {"ReleasePlantFromWarehouse", join({kStoredPlants, kHeldPlants})},
        // Friends, mail, login bonus and tutorial.
        {"GetFriendList", join({friends, sent, received, kProfile})},
        {"SendFriendRequest", sent},
        {"RemoveFriend", join({friends, kProfile})},
        {"AcceptFriendRequest", join({friends, received, kProfile})},
        {"RejectFriendRequest", received},
        {"DeniedFriendRequest", sent},
        {"SearchUser",
         {{"search_user_info.user_id", Kind::Int, "SearchPopLayer::showFound"},
          {"search_user_info.animal_id", Kind::Int, "SearchPopLayer::showFound"},
          {"search_user_info.level", Kind::Int, "SearchPopLayer::showFound"},
          {"search_user_info.name", Kind::Text, "SearchPopLayer::showFound"}}},
        {"GetRandomUser", join({friends,
                                {{"user_list[].user_id", Kind::Int, "GameResultScene"},
                                 {"user_list[].friend_animal_id", Kind::Int, "SupportSelectLayer"},
                                 {"user_list[].animal_count", Kind::Int, "SupportSelectLayer"},
                                 {"user_list[].animal_level", Kind::Int, "DungeonSettingLayer"},
                                 {"user_list[].level", Kind::Int, "SupportSelectLayer"},
                                 {"user_list[].name", Kind::Text, "SupportSelectLayer"}}})},
        {"SetFriendAnimal", kProfile},
        {"AddBlackList", join({blacklist, friends})},
        {"RemoveBlackList", blacklist},
        {"GetPresentBoxList", join({kMail, kProfile})},
        {"GetMailBoxList", join({kMail, kProfile})},
        {"OpenMail", join({kMail, kProfile, kItems})},
        {"SetReadMail", kMail},
        {"GetLoginBonus", join({bonusRows("bonus_info", "Player::loginBonusInput"),
                                bonusRows("next_bonus_info", "Player::loginBonusInput"), kProfile})},
        {"GetTotalLoginBonus",
         join({bonusRows("bonus_info", "Player::getLoginBonusType"),
               bonusRows("next_bonus_info", "Player::totalLoginBonusInput"), kProfile})},
        {"SendTutorial", kProfile},
        {"SetWordTutorial", kWordTutorials},
    };
}

// The words complete the message "is not ...", as in "is not a list". A new Kind needs a case here
// and in isKind; without one it would be shown as a question mark.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Int:
            return "an integer";
        case Kind::Text:
            return "a text";
        case Kind::Bool:
            return "a boolean";
        case Kind::Map:
            return "a map";
        case Kind::List:
            return "a list";
    }
    return "?";
}

// The match is strict, with no conversion. RapidJSON's IsInt is true just for whole numbers that
// fit a 32-bit int, so 5 passes while 5.0, "5" and 3000000000 do not. Null matches no kind, and a
// kind without a case fails every value.
bool isKind(const rapidjson::Value& v, Kind kind) {
    switch (kind) {
        case Kind::Int:
            return v.IsInt();
        case Kind::Text:
            return v.IsString();
        case Kind::Bool:
            return v.IsBool();
        case Kind::Map:
            return v.IsObject();
        case Kind::List:
            return v.IsArray();
    }
    return false;
}

// Handles the first segment of rest on the value v and calls itself for what follows. For
// f[].user_name the first call takes f[] and visits each row; the call for row 1 gets rest
// "user_name" and at "f[1]". Here at is the place reached so far, with its row numbers, while m
// keeps the full path for messages. The result is the number of values that had the right kind.
size_t walk(const rapidjson::Value& v, std::string_view rest, const std::string& at, const ReplyMember& m,
            std::vector<std::string>& failures) {
    // Adds the message and returns 0, so that a caller can report and leave in one statement. A
    // missing name in the second row reads "f[].user_name: f[1].user_name is missing (read by r)".
    auto fail = [&](const std::string& where, const std::string& what) {
        failures.push_back(std::string(m.path) + ": " + where + " " + what + " (read by " + m.reader + ")");
        return size_t{0};
    };
    // Without a dot, find gives npos, and substr then takes all of rest as the last segment.
    const size_t dot = rest.find('.');
    std::string_view segment = rest.substr(0, dot);
    // The npos case must be handled apart: npos + 1 wraps round to 0, so the tail would be the
    // whole of rest again and the walk would not come to its last segment.
    const std::string_view tail = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    char each = 0;  // '[' for every row of a list, '{' for every value of a map
    // More than two characters are required so that a name is left once the marker is cut off. The
    // second character from the end tells the two apart: it is [ for a list and { for a map.
    if (segment.size() > 2 && (segment.ends_with("[]") || segment.ends_with("{}"))) {
        each = segment[segment.size() - 2];
        segment.remove_suffix(2);
    }
    // Copied into a string because the lookup below takes a zero-terminated name, while the
    // segment is a view into the middle of the path.
    const std::string name(segment);
    const std::string here = at.empty() ? name : at + "." + name;
    // Must come before the lookup, which RapidJSON allows on objects only. A row that is a plain
    // number where a map is expected ends here with a message.
    if (!v.IsObject()) return fail(at.empty() ? "the result" : at, "is not a map");
    // FindMember gives an end position for a missing name. The index operator would assert
    // instead, and the test would stop without saying which reader misses what.
    const auto found = v.FindMember(name.c_str());
    if (found == v.MemberEnd()) return fail(here, "is missing");
    const rapidjson::Value& child = found->value;
    // Treats one value reached by this segment. At the end of the path its kind decides between 1
    // and a failure; otherwise the walk goes on inside it, with where as the new place.
    auto leaf = [&](const rapidjson::Value& value, const std::string& where) {
        if (tail.empty())
            return isKind(value, m.kind) ? size_t{1} : fail(where, std::string("is not ") + kindName(m.kind));
        return walk(value, tail, where, m, failures);
    };
    // A segment without a marker stands for one value. That is why a path ending in a plain name
    // counts an empty list as 1 when its kind is List.
    if (each == 0) return leaf(child, here);
    // A bad row does not end the loop below, so each of them gets its own message and the good
    // ones are still counted. An empty list or map returns 0 without a failure, and it is left to
    // the caller to notice that nothing was shown.
    size_t seen = 0;
    if (each == '[') {
        if (!child.IsArray()) return fail(here, "is not a list");
        for (rapidjson::SizeType i = 0; i < child.Size(); ++i)
            seen += leaf(child[i], here + "[" + std::to_string(i) + "]");
    } else {
        // A list sent in place of a map is refused here even when it is empty. For a map, the
        // place in the message shows the key in braces, such as m{8}.id.
        if (!child.IsObject()) return fail(here, "is not a map");
        for (const auto& entry : child.GetObject())
            seen += leaf(entry.value, here + "{" + entry.name.GetString() + "}");
    }
    return seen;
}

}  // namespace

// The table is built on the first call and the same object is returned from then on, so callers
// may keep pointers to its rows. Building it this late also means that the groups above are ready
// by the time a test asks for it.
const std::vector<CommandReads>& replyMemberTable() {
    static const std::vector<CommandReads> table = buildTable();
    return table;
}

// Starts the walk at the top of the reply, where the place is still empty. New messages are added
// behind those already in failures, so one vector can collect the failures of all members of a
// command. The returned count and the messages are independent: 0 with no message means that a
// list or map was empty.
size_t checkMember(const rapidjson::Value& result, const ReplyMember& member,
                   std::vector<std::string>& failures) {
    return walk(result, member.path, "", member, failures);
}

}  // namespace loopback::testing
