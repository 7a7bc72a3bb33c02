// Every command of the game API: the table holds the 80 wire commands, and a scenario sends each with
// valid fields over loopback HTTP and checks its result code and the reply keys the game reads.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "server/CommandTable.h"
#include "server/ResultCode.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

const char* const kWireCommands[] = {
    "CheckReview",
    "Login",
    "CreateUser",
    "LoginTarvessaId",
    "LoginWebId",
    "GetPlayerStatus",
    "ChangeUserName",
    "ChangeGiantName",
    "SetBirthday",
    "CheckNgWord",
    "GetMasterData",
    "GetSystemConfig",
    "GetUserConfig",
    "SetUserConfig",
    "StartQuest",
    "GetQuestResult",
    "GiveUpQuest",
    "SendContinueResult",
    "GetBonusItem",
    "SendStaminaResult",
    "ExtensionStamina",
    "GetEvent",
    "GetAndCheckBingo",
    "ResetBingo",
    "StartQuestBingo",
    "GetQuestResultBingo",
    "GiveUpQuestBingo",
    "GetItemList",
    "BuyItem",
    "SellItem",
    "UseItem",
    "UseStone",
    "BuyStone",
    "GetPurchaseItem",
    "GetPurchaseHistory",
    "GetAdItem",
    "GetCustomizeUser",
    "ChangeCustomizeUser",
    "GetCustomizeGiant",
    "ChangeCustomizeGiant",
    "GetUserWorld",
    "GetUserAnimalPlant",
    "GetLibraryList",
    "SendProtectAnimal",
    "ReleaseAnimal",
    "ReleasePlant",
    "ReplacePlant",
    "SetTownClear",
    "CheckHarvest",
    "GetHarvestHistory",
    "GetHarvestResult",
    "MoveBlock",
    "MoveAnimal",
    "MovePlant",
    "GetWarehouseList",
    "InWarehouseAnimal",
    "InWarehousePlant",
    "OutWarehouseAnimal",
    "OutWarehousePlant",
    "ReleaseAnimalFromWarehouse",
    "ReleasePlantFromWarehouse",
    "GetFriendList",
    "SendFriendRequest",
    "RemoveFriend",
    "AcceptFriendRequest",
    "RejectFriendRequest",
    "DeniedFriendRequest",
    "SearchUser",
    "GetRandomUser",
    "SetFriendAnimal",
    "AddBlackList",
    "RemoveBlackList",
    "GetPresentBoxList",
    "GetMailBoxList",
    "OpenMail",
    "SetReadMail",
    "GetLoginBonus",
    "GetTotalLoginBonus",
    "SendTutorial",
    "SetWordTutorial",
};

const std::set<std::string> kWithoutSession = {"CheckReview", "Login", "CreateUser", "LoginTarvessaId"};

TEST(CommandTableTest, HoldsTheEightyWireCommands) {
    const auto& table = CommandTable::all();
    ASSERT_EQ(table.size(), std::size(kWireCommands));
    std::set<std::string> names;
    std::set<int> apiCodes;
    for (const CommandEntry& entry : table) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(names.insert(entry.name).second) << "duplicate name";
        EXPECT_TRUE(apiCodes.insert(entry.apiCode).second) << "duplicate api code";
        EXPECT_EQ(entry.session, kWithoutSession.count(entry.name) == 0);
        EXPECT_NE(entry.handler, nullptr);
    }
    for (const char* name : kWireCommands) EXPECT_NE(CommandTable::find(name), nullptr) << name;
    EXPECT_EQ(CommandTable::find("CheckReview")->apiCode, kReviewApiCode);
    EXPECT_EQ(CommandTable::find("checkreview"), nullptr) << "names are exact";
}

class CommandCatalogueTest : public ServerTest {
protected:
    std::map<std::string, std::string> vars;

    // Replaces every {name} by its captured value.
    std::string fill(std::string text) const {
        for (const auto& [name, value] : vars) {
            const std::string mark = "{" + name + "}";
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
                text.replace(at, mark.size(), value);
        }
        return text;
    }

    static int rowId(const WireReply& reply, const char* list, const char* key, int value) {
        const rapidjson::Value* rows = reply.member(list);
        if (rows == nullptr || !rows->IsArray()) return -1;
        for (const auto& row : rows->GetArray()) {
            if (row[key].GetInt() == value) return row["id"].GetInt();
        }
        return -1;
    }
    static int userId(WireClient& c) { return c.call("GetPlayerStatus").intAt("user_info", "user_id"); }
};

TEST_F(CommandCatalogueTest, EveryCommandAnswersWithTheKeysTheGameReads) {
    ASSERT_TRUE(client().createAccount("token-C").ok());
    std::vector<std::unique_ptr<WireClient>> others;
    for (const char* token : {"token-B", "token-C2", "token-D"}) {
        others.push_back(std::make_unique<WireClient>(server().port(), kTestKey));
        ASSERT_TRUE(others.back()->createAccount(token, token).ok());
    }
    vars["me"] = std::to_string(userId(client()));
    vars["b"] = std::to_string(userId(*others[0]));
    vars["c"] = std::to_string(userId(*others[1]));
    vars["d"] = std::to_string(userId(*others[2]));
    ASSERT_TRUE(others[1]->call("SendFriendRequest", fill(R"({"user_id":{me}})")).ok());
    ASSERT_TRUE(others[2]->call("SendFriendRequest", fill(R"({"user_id":{me}})")).ok());
    WireReply friends = client().call("GetFriendList");
    vars["fromC"] = std::to_string(rowId(friends, "friend_requested_info", "user_id", std::stoi(vars["c"])));
    vars["fromD"] = std::to_string(rowId(friends, "friend_requested_info", "user_id", std::stoi(vars["d"])));
    // Two rabbits, two foxes, an apple tree and a vine in town 1, and gold to spend.
    WireReply run = client().call(
        "GetQuestResult",
        R"({"stage":1,"floor":0,"exp":0,"gold":5000,"treasure_box":"","animal_capsule":"1,1,2,2","plant_capsule":"1,2","stb":0})");
    ASSERT_TRUE(run.ok()) << run.text;
    vars["rabbitRow"] = std::to_string(rowId(run, "world_animal_info", "animal_id", 1));
    vars["foxRow"] = std::to_string(rowId(run, "world_animal_info", "animal_id", 2));
    vars["appleRow"] = std::to_string(rowId(run, "world_plant_info", "plant_id", 1));
    vars["vineRow"] = std::to_string(rowId(run, "world_plant_info", "plant_id", 2));

    struct Step {
        const char* command;
        const char* data;
        std::vector<const char*> keys;
        bool session = true;
        std::function<void(const WireReply&)> capture = nullptr;
    };
    const char* bingoResult =
        R"({"stage":1,"exp":5,"gold":5,"stb":0,"treasure_box":"","animal_capsule":"","plant_capsule":"","event_id":1,"lv":0,)"
        R"("dungeon":1,"mana":0,"magic":0,"damage":0,"recover":0,"block":0,"hard_block":0,"fire_block":0,)"
        R"("thunder_block":0,"ice_block":0,"sp_block":0,"_gold_secret_block":0})";
    const std::vector<const char*> loginKeys = {
        "info", "user_info", "user_stage_info", "word_tutorial_info", "user_config_info", "town_clear_info"};
    const std::vector<const char*> runKeys = {"quest_clear_info",  "get_animal_info",  "get_plant_info",
                                              "get_treasure_info", "user_info",        "user_stage_info",
                                              "user_item_info",    "user_animal_info", "user_plant_info",
                                              "world_animal_info", "world_plant_info"};
    const std::vector<const char*> harvestKeys = {"harvest_history_info", "harvest_check_info",
                                                  "harvest_result_info", "user_info", "world_plant_info"};
    const std::vector<const char*> bingoKeys = {"bingo_info", "bingo_panel_info", "bingo_prize_info"};
    auto takeSession = [&](const WireReply& r) {
        client().session = (*r.member("info"))["session_id"].GetString();
    };
    const Step steps[] = {
        {"CheckReview", "", {"review"}, false},
        {"Login", R"({"system_info":{"token":"token-C"}})", loginKeys, false, takeSession},
        {"CreateUser",
         R"({"user_name":"dev","giant_name":"g","user_gender":1,"year":2000,"month":5,"system_info":{"device_unique_identifier":"device-1"}})",
         loginKeys, false},
        {"LoginTarvessaId", R"({"system_info":{"tarvessa_id":"{me}"}})", loginKeys, false, takeSession},
        {"LoginWebId", R"({"web_id":"web-1"})", {"info"}},
        {"GetPlayerStatus", "", {"user_info"}},
        {"ChangeUserName", R"({"user_name":"zu2"})", {"user_info"}},
        {"ChangeGiantName", R"({"giant_name":""})", {"user_info"}},
        {"SetBirthday", R"({"year":2000,"month":1})", {"user_info"}},
        {"CheckNgWord", R"({"word":"hello"})", {"filter_word", "replaced"}},
        {"GetMasterData", R"({"master_data_name":"item"})", {"item"}},
        {"GetSystemConfig", "", {"system_config"}},
        {"GetUserConfig", "", {"user_config_info"}},
        {"SetUserConfig",
         R"({"param_bgm":1,"param_sound":2,"param_operation_help":3})",
         {"user_config_info"}},
        {"StartQuest",
         R"({"stage":1,"floor":0,"assistant_user_id":0,"pattern_no":0})",
         {"user_info", "user_stage_info"}},
        {"SendContinueResult", R"({"stage":1,"floor":0,"continue":1,"type":0})", {"user_info"}},
        {"GiveUpQuest", R"({"stage":1,"floor":0,"exp":5,"gold":0})", {"quest_clear_info", "user_info"}},
        {"GetQuestResult",
         R"({"stage":1,"floor":1,"exp":10,"gold":10,"treasure_box":"1","animal_capsule":"1","plant_capsule":"1","stb":1})",
         runKeys},
        {"GetBonusItem", R"({"bonus_item_id":2})", {"user_item_info"}},
        {"SendStaminaResult", R"({"recovery":1,"type":0})", {"user_info"}},
        {"ExtensionStamina", R"({"add_stamina_num":5,"use_stone_num":1})", {"user_info"}},
        {"GetEvent", "", {"event_info"}},
        {"GetAndCheckBingo", R"({"event_id":1})", bingoKeys},
        {"ResetBingo", R"({"event_id":1,"lv":0})", bingoKeys},
        {"StartQuestBingo",
         R"({"event_id":1,"stage":1,"dungeon":1,"assistant_user_id":0,"pattern_no":0})",
         {"user_info"}},
        {"GetQuestResultBingo", bingoResult, {"quest_clear_info", "bingo_panel_info", "user_info"}},
        {"StartQuestBingo",
         R"({"event_id":1,"stage":1,"dungeon":1,"assistant_user_id":0,"pattern_no":0})",
         {"user_info"}},
        {"GiveUpQuestBingo", R"({"stage":1,"exp":0,"gold":0})", {"quest_clear_info", "user_info"}},
        {"GetItemList", "", {"user_item_info", "shop_info"}},
        {"BuyItem", R"({"shop_id":2,"buy_count":2})", {"user_info", "user_item_info"}},
        {"SellItem",
         R"({"user_item_id":2,"sell_count":1})",
         {"user_info", "user_item_info", "sell_item_info"}},
        {"UseItem", R"({"user_item_id":2})", {"user_info", "user_item_info"}},
        {"BuyStone",
         R"({"shop_id":1001,"purchase_info":"receipt-1","signature":"sig","debug_flag":0})",
         {"user_info", "purchase_info"}},
        {"UseStone", R"({"use_type":1})", {"user_info"}},
        {"GetPurchaseItem", R"({"device_type":2})", {"purchase_item"}},
        {"GetPurchaseHistory", "", {"purchase_info"}},
        {"GetAdItem", "", {"ad_lottery_info", "user_item_info"}},
        {"GetCustomizeUser", "", {"customize_user_info", "user_costume_info"}},
        {"BuyItem", R"({"shop_id":80002,"buy_count":1})", {"user_item_info"}},
        {"ChangeCustomizeUser", R"({"avatar_id":80002,"user_gender":1})", {"customize_user_info"}},
        {"GetCustomizeGiant", "", {"customize_giant_info", "user_armor_info"}},
        {"ChangeCustomizeGiant", R"({"user_armor_id":0,"pattern_no":2})", {"customize_giant_info"}},
        {"GetUserWorld",
         R"({"town_id":0})",
         {"user_stage_info", "world_animal_info", "world_plant_info", "town_clear_info"}},
        {"GetUserWorld",
         R"({"target_id":{b},"town_id":0})",
         {"user_stage_info", "world_animal_info", "world_plant_info"}},
        {"GetUserAnimalPlant",
         R"({"type":0})",
         {"user_animal_info", "user_plant_info", "animal_library_info", "plant_library_info"}},
        {"GetLibraryList", R"({"type":1})", {"animal_library_info", "plant_library_info"}},
        {"SendProtectAnimal", R"({"pattern_no":0,"slot_no":1,"user_animal_id":1})", {"customize_giant_info"}},
        {"SetFriendAnimal", R"({"animal_id":1})", {"user_info"}},
        {"SetTownClear", R"({"stage":1})", {"town_clear_info"}},
        {"CheckHarvest", "", {"harvest_check_info", "user_info"}},
        {"GetHarvestHistory", "", harvestKeys},
        {"GetHarvestResult", R"({"stage":1})", harvestKeys},
        {"MoveAnimal", R"({"user_animal_id":{rabbitRow},"dat_stage":2})", {"world_animal_info"}},
        {"MoveBlock",
         R"({"src_town_id":1,"src_block_id":-1,"dst_town_id":2,"dst_block_id":3,"object_id":{appleRow},"object_type":2})",
         {"world_animal_info", "world_plant_info"}},
        {"MovePlant", R"({"user_plant_id":{appleRow},"dat_stage":1,"dat_block":4})", {"world_plant_info"}},
        {"InWarehousePlant", R"({"user_plant_id":{appleRow}})", {"warehouse_plant_info"}},
        {"OutWarehousePlant",
         R"({"plant_id":1,"stage":1,"block":5,"growth":0})",
         {"warehouse_plant_info", "world_plant_info"}},
        {"InWarehousePlant", R"({"user_plant_id":{vineRow}})", {"warehouse_plant_info"}},
        {"ReleasePlantFromWarehouse",
         R"({"plant_id":2,"growth":0,"num":1})",
         {"warehouse_plant_info", "user_plant_info"}},
        {"InWarehouseAnimal",
         R"({"user_animal_id":{foxRow},"count":2})",
         {"warehouse_animal_info", "world_animal_info"}},
        {"OutWarehouseAnimal",
         R"({"animal_id":2,"count":1,"stage":3})",
         {"warehouse_animal_info", "world_animal_info"}},
        {"ReleaseAnimalFromWarehouse",
         R"({"animal_id":2,"num":1})",
         {"warehouse_animal_info", "user_animal_info"}},
        {"GetWarehouseList", "", {"warehouse_animal_info", "warehouse_plant_info"}},
        {"ReleaseAnimal", R"({"animal_id":1,"num":1,"stage":2})", {"user_animal_info", "world_animal_info"}},
        {"ReleasePlant", R"({"plant_id":1,"stage":1,"block":5,"position":0})", {"user_plant_info"}},
        {"ReplacePlant",
         R"({"plant_id":2,"stage":1,"block":6,"position":1})",
         {"user_plant_info", "world_plant_info"}},
        {"GetFriendList", "", {"friend_info", "friend_request_info", "friend_requested_info", "user_info"}},
        {"AcceptFriendRequest",
         R"({"id":{fromC}})",
         {"friend_info", "friend_requested_info", "user_info"},
         true,
         [&](const WireReply& r) {
             vars["friendship"] = std::to_string((*r.member("friend_info"))[0]["id"].GetInt());
         }},
        {"RejectFriendRequest", R"({"id":{fromD}})", {"friend_requested_info"}},
        {"SendFriendRequest",
         R"({"user_id":{b}})",
         {"friend_request_info"},
         true,
         [&](const WireReply& r) {
             vars["toB"] = std::to_string((*r.member("friend_request_info"))[0]["id"].GetInt());
         }},
        {"DeniedFriendRequest", R"({"id":{toB}})", {"friend_request_info"}},
        {"RemoveFriend", R"({"id":{friendship}})", {"friend_info", "user_info"}},
        {"SearchUser", R"({"user_id":{b}})", {"search_user_info"}},
        {"GetRandomUser", R"({"user_num":10})", {"user_list"}},
        {"AddBlackList",
         R"({"oppoenent_user_id":{d}})",
         {"blacklist_info", "friend_info"},
         true,
         [&](const WireReply& r) {
             vars["blocked"] = std::to_string((*r.member("blacklist_info"))[0]["id"].GetInt());
         }},
        {"RemoveBlackList", R"({"id":{blocked}})", {"blacklist_info"}},
        {"GetPresentBoxList",
         R"({"page":1,"category":0})",
         {"mail_info", "user_info"},
         true,
         [&](const WireReply& r) { vars["mail"] = r.member("mail_info")->MemberBegin()->name.GetString(); }},
        {"GetMailBoxList", R"({"page":1})", {"mail_info", "user_info"}},
        {"SetReadMail", R"({"mail_id":{mail}})", {"mail_info"}},
        {"OpenMail",
         R"({"mail_id":0,"page":1,"category":0,"is_all":1,"stage":1,"stb":0})",
         {"mail_info", "user_info", "user_item_info"}},
        {"GetLoginBonus", "", {"bonus_info", "next_bonus_info", "user_info"}},
        {"GetTotalLoginBonus", "", {"bonus_info", "next_bonus_info", "user_info"}},
        {"SendTutorial", R"({"tutorial_step":12})", {"user_info"}},
        {"SetWordTutorial", R"({"tutorial_id":3})", {"word_tutorial_info"}},
    };

    std::set<std::string> sent;
    for (const Step& step : steps) {
        const std::string data = fill(step.data);
        SCOPED_TRACE(std::string(step.command) + " " + data);
        WireReply reply = step.session ? client().call(step.command, data)
                                       : client().callWithoutSession(step.command, data);
        ASSERT_TRUE(reply.ok()) << reply.text;
        EXPECT_EQ(reply.apiCode, CommandTable::find(step.command)->apiCode);
        for (const char* key : step.keys) EXPECT_NE(reply.member(key), nullptr) << "missing " << key;
        if (step.capture) step.capture(reply);
        sent.insert(step.command);
    }
    for (const char* name : kWireCommands)
        EXPECT_EQ(sent.count(name), 1u) << name << " is not in the scenario";

    // A visited world shows that user's towns, not the visitor's profile.
    WireReply visit = client().call("GetUserWorld", fill(R"({"target_id":{b},"town_id":0})"));
    EXPECT_EQ(visit.member("user_info"), nullptr);
    EXPECT_EQ(visit.member("world_animal_info")->Size(), 0u);
}

TEST_F(CommandCatalogueTest, SessionCommandsRefuseARequestWithoutSession) {
    ASSERT_TRUE(client().createAccount("token-N").ok());
    for (const CommandEntry& entry : CommandTable::all()) {
        if (!entry.session) continue;
        SCOPED_TRACE(entry.name);
        WireReply reply = client().callWithoutSession(entry.name, "{}");
        EXPECT_EQ(reply.resultCode, kSessionError);
        EXPECT_EQ(reply.apiCode, entry.apiCode);
    }
}

}  // namespace
}  // namespace loopback::testing
