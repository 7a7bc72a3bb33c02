/*
 * Pairs client calls with the request each one must produce, as a read-only table that tests loop
 * over. A test takes a row, passes its ServerApiCalls to the row's call, then compares the request
 * that reached the server with the row's command, data and session. The rows hold no client and
 * share no state of their own, so the same table serves a client made anew for each test. What a
 * row does depend on is the state of the client it is given, such as the stored settings that the
 * token and device logins read.
 */
#pragma once
// Every command operation of the client as a row: how to call it, the command it must reach and the "data"
// object it must carry, with arguments that differ from row to row and within a row, so a field taken from
// the wrong argument shows. Rows that log in expect the stored settings "token" = "tok-1" and
// "UUID" = "dev-1". Shared by the tests that check the wire against a scripted and the loopback server.
#include <functional>
#include <vector>

#include "net/ServerApiCalls.h"

namespace nettest {

// One expected request. The rows fill this struct by position, without field names, so a new field
// belongs at the end with a default value; put in the middle, it would shift the initialisers of
// the existing rows. The text fields are plain pointers to string literals, which live as long as
// the program, so copying a row is cheap and leaves nothing to free.
struct CommandRow {
    // The operation without its prefix ("/1", "/2" tell overloads apart), then what the row varies.
    const char* operation;
    // Runs the operation with the row's fixed arguments on the client passed in, and hands back
    // the operation's own bool unchanged. Taking the client as a parameter keeps the table free of
    // pointers to an instance that ClientFixture destroys after each test.
    std::function<bool(ServerApiCalls&)> call;
    // Often the operation's name, but not always, so it can't be derived from it:
    // RemoveFriendRequest reaches RemoveFriend, GiveUpResult reaches GiveUpQuest and
    // UpdateTutorial reaches SendTutorial. Letter case can differ too, as in CheckNGWord and
    // CheckNgWord. It is no unique key either, since Login_token and Login_uuid both reach Login
    // and differ only in their data.
    const char* command;  // the last path segment
    // Test for nullptr before making a std::string of it or parsing it, as neither accepts a null
    // pointer. Compare it as parsed JSON and not as text, because member order carries no meaning;
    // canonical() in ClientFixture.h sorts the members for this. Types do count: "tarvessa_id" is
    // the string "10000001", while "user_id" is the number 1002.
    const char* data;     // the expected "data" object, or nullptr for none
    // Left out in most rows, which then expect a session. It is false for CheckReview, the token,
    // device and Tarvessa logins and CreateUser_token; LoginWebID keeps the default, so that login
    // is expected to carry a session already. As it comes after data, a row that sets it must also
    // write out data, even when that is nullptr, as CheckReview does.
    bool session = true;  // "session_id" expected
};

// Counts the fields up from 1 to 14, so no two fields of the struct share a value and two of them
// swapped on the way to the wire show up. The GetQuestResultBingo row repeats these numbers in its
// data, for example mana 4 and sp_block 13, so a change here needs the same change there.
inline ServerApiCalls::QuestResultBingoData bingoData() {
    // Declared without braces, so a plain number member that has no initialiser of its own starts
    // out indeterminate. A field added to the struct therefore needs a value below, as well as a
    // member in the row's data.
    ServerApiCalls::QuestResultBingoData d;
    d.event_id = 1;
    d.lv = 2;
    d.dungeon = 3;
    d.mana = 4;
    d.magic = 5;
    d.damage = 6;
    d.recover = 7;
    d.block = 8;
    d.hard_block = 9;
    d.fire_block = 10;
    d.thunder_block = 11;
    d.ice_block = 12;
    d.sp_block = 13;
    d._gold_secret_block = 14;
    return d;
}

// Builds the table on the first call and returns the same one afterwards; the language makes that
// first construction happen once even if threads race for it. Building it sends nothing, as the
// lambdas only run when a test invokes a row's call.
inline const std::vector<CommandRow>& commandRows() {
    using A = ServerApiCalls;
    // Some rows pin down a special case. An empty user name goes out as "zu", while a single
    // space, or an empty giant name, is sent as given. GetUserWorld leaves out "target_id" when
    // the target is 0: (57, 2) gives both ids, (0, 3) only "town_id" 3. CreateUser_token passes
    // 2006 and 12, but only its last argument, 0, appears in the data, as "user_gender".
    static const std::vector<CommandRow> table = {
        // Account and login.
        {"CheckReview", [](A& a) { return a.serverApi_CheckReview(); }, "CheckReview", nullptr, false},
        {"Login_token", [](A& a) { return a.serverApi_Login_token(); }, "Login",
         R"({"system_info":{"token":"tok-1"}})", false},
        {"CreateUser_token",
         [](A& a) { return a.serverApi_CreateUser_token("ゆうしゃ", "巨人", 2006, 12, 0); }, "CreateUser",
         R"({"user_name":"ゆうしゃ","giant_name":"巨人","user_gender":0,"system_info":{"token":"tok-1"}})",
         false},
        {"Login_uuid", [](A& a) { return a.serverApi_Login_uuid(); }, "Login",
         R"({"system_info":{"device_unique_identifier":"dev-1"}})", false},
        {"LoginTarvessaId", [](A& a) { return a.serverApi_LoginTarvessaId("10000001"); }, "LoginTarvessaId",
         R"({"system_info":{"tarvessa_id":"10000001"}})", false},
        {"LoginWebID", [](A& a) { return a.serverApi_LoginWebID("web-9"); }, "LoginWebId",
         R"({"web_id":"web-9"})"},
        // Profile, settings and master data.
        {"GetPlayerStatus", [](A& a) { return a.serverApi_GetPlayerStatus(); }, "GetPlayerStatus", nullptr},
        {"ChangeUserName", [](A& a) { return a.serverApi_ChangeUserName("ゆう"); }, "ChangeUserName",
         R"({"user_name":"ゆう"})"},
        {"ChangeUserName empty", [](A& a) { return a.serverApi_ChangeUserName(""); }, "ChangeUserName",
         R"({"user_name":"zu"})"},
        {"ChangeUserName space", [](A& a) { return a.serverApi_ChangeUserName(" "); }, "ChangeUserName",
         R"({"user_name":" "})"},
        {"ChangeGiantName empty", [](A& a) { return a.serverApi_ChangeGiantName(""); }, "ChangeGiantName",
         R"({"giant_name":""})"},
        {"SetBirthday", [](A& a) { return a.serverApi_SetBirthday(2000, 1); }, "SetBirthday",
         R"({"year":2000,"month":1})"},
        {"CheckNGWord", [](A& a) { return a.serverApi_CheckNGWord("ことば"); }, "CheckNgWord",
         R"({"word":"ことば"})"},
        {"GetMasterData", [](A& a) { return a.serverApi_GetMasterData("item"); }, "GetMasterData",
         R"({"master_data_name":"item"})"},
        {"GetSystemConfig", [](A& a) { return a.serverApi_GetSystemConfig(); }, "GetSystemConfig", nullptr},
        {"GetUserConfig", [](A& a) { return a.serverApi_GetUserConfig(); }, "GetUserConfig", nullptr},
        {"SetUserConfig", [](A& a) { return a.serverApi_SetUserConfig(3, 4, 1); }, "SetUserConfig",
         R"({"param_bgm":3,"param_sound":4,"param_operation_help":1})"},
        // Quest, continue, recovery and bingo.
        {"StartQuest", [](A& a) { return a.serverApi_StartQuest(3, 2, 0, 1); }, "StartQuest",
         R"({"stage":3,"floor":2,"assistant_user_id":0,"pattern_no":1})"},
        {"GetQuestResult",
         [](A& a) {
             // Each list becomes one comma-joined string and not a JSON array: {3, 5, 9} gives
             // "3,5,9" and {7} gives "7". The empty third list is still sent, as "plant_capsule"
             // with an empty string. The final true travels as the number 1 in "stb".
             return a.serverApi_GetQuestResult(3, 2, 150, 80, {3, 5, 9}, {7}, {}, true);
         },
         "GetQuestResult",
         R"({"stage":3,"floor":2,"exp":150,"gold":80,"stb":1,"treasure_box":"3,5,9","animal_capsule":"7",)"
         R"("plant_capsule":""})"},
        {"GetQuestResult lists",
         [](A& a) {
             // The counterpart of the row above: duplicates stay, so {4, 4} gives "4,4", and zeros
             // are sent as members and not dropped. Here the first list is the empty one, and
             // false becomes "stb" 0.
             return a.serverApi_GetQuestResult(1, 0, 0, 0, {}, {4, 4}, {2, 6}, false);
         },
         "GetQuestResult",
         R"({"stage":1,"floor":0,"exp":0,"gold":0,"stb":0,"treasure_box":"","animal_capsule":"4,4",)"
         R"("plant_capsule":"2,6"})"},
        {"GiveUpResult", [](A& a) { return a.serverApi_GiveUpResult(4, 1, 30, 0); }, "GiveUpQuest",
         R"({"stage":4,"floor":1,"exp":30,"gold":0})"},
        {"SendContinueResult", [](A& a) { return a.serverApi_SendContinueResult(4, 1, true, 1); },
         "SendContinueResult", R"({"stage":4,"floor":1,"continue":1,"type":1})"},
        {"SendContinueResult declined", [](A& a) { return a.serverApi_SendContinueResult(4, 1, false, 0); },
         "SendContinueResult", R"({"stage":4,"floor":1,"continue":0,"type":0})"},
        {"GetBonusItem", [](A& a) { return a.serverApi_GetBonusItem(1); }, "GetBonusItem",
         R"({"bonus_item_id":1})"},
        {"SendStaminaResult", [](A& a) { return a.serverApi_SendStaminaResult(1, 0); }, "SendStaminaResult",
         R"({"recovery":1,"type":0})"},
        {"ExtensionStamina", [](A& a) { return a.serverApi_ExtensionStamina(5, 2); }, "ExtensionStamina",
         R"({"add_stamina_num":5,"use_stone_num":2})"},
        {"GetEvent", [](A& a) { return a.serverApi_GetEvent(); }, "GetEvent", nullptr},
        {"GetCheckBingo", [](A& a) { return a.serverApi_GetCheckBingo(1); }, "GetAndCheckBingo",
         R"({"event_id":1})"},
        {"ResetBingo", [](A& a) { return a.serverApi_ResetBingo(1, 3); }, "ResetBingo",
         R"({"event_id":1,"lv":3})"},
        {"StartQuestBingo", [](A& a) { return a.serverApi_StartQuestBingo(1, 14, 2, 0, 2); },
         "StartQuestBingo", R"({"event_id":1,"stage":14,"dungeon":2,"assistant_user_id":0,"pattern_no":2})"},
        {"GetQuestResultBingo",
         [](A& a) {
             // The arguments are stage, exp and gold, with no floor, then the three lists and the
             // flag. The struct's fields are expected flat beside them and not in a nested object,
             // so "stage" 14 comes from the first argument and "dungeon" 3 from bingoData().
             return a.serverApi_GetQuestResultBingo(14, 60, 20, {1, 2}, {}, {3}, true, bingoData());
         },
         "GetQuestResultBingo",
         R"({"stage":14,"exp":60,"gold":20,"stb":1,"treasure_box":"1,2","animal_capsule":"","plant_capsule":"3",)"
         R"("event_id":1,"lv":2,"dungeon":3,"mana":4,"magic":5,"damage":6,"recover":7,"block":8,"hard_block":9,)"
         R"("fire_block":10,"thunder_block":11,"ice_block":12,"sp_block":13,"_gold_secret_block":14})"},
        {"GiveUpQuestBingo", [](A& a) { return a.serverApi_GiveUpQuestBingo(14, 5, 0); }, "GiveUpQuestBingo",
         R"({"stage":14,"exp":5,"gold":0})"},
        // Items, shop, diamonds and customisation.
        {"GetItemList", [](A& a) { return a.serverApi_GetItemList(); }, "GetItemList", nullptr},
        {"BuyItem", [](A& a) { return a.serverApi_BuyItem(21, 3); }, "BuyItem",
         R"({"shop_id":21,"buy_count":3})"},
        {"SellItem", [](A& a) { return a.serverApi_SellItem(22, 4); }, "SellItem",
         R"({"user_item_id":22,"sell_count":4})"},
        {"UseItem", [](A& a) { return a.serverApi_UseItem(23); }, "UseItem", R"({"user_item_id":23})"},
        {"UseStone", [](A& a) { return a.serverApi_UseStone(4); }, "UseStone", R"({"use_type":4})"},
        {"BuyStone_Android",
         [](A& a) {
             // The 3 passed in is expected as "shop_id" 1003, whereas the iOS row below sends its
             // 3 unchanged to the same command. The purchase text is itself JSON but must travel
             // as a string, so its quotes gain a backslash and its two backslashes become four.
             // Parsing the request then gives back the exact original text, which matters because
             // a purchase signature is checked against those very bytes.
             return a.serverApi_BuyStone_Android(3, R"({"orderId":"GPA.1","path":"a\\b"})", "sig==");
         },
         "BuyStone",
         R"({"shop_id":1003,"purchase_info":"{\"orderId\":\"GPA.1\",\"path\":\"a\\\\b\"}","signature":"sig==",)"
         R"("debug_flag":0})"},
        {"BuyStone_Ios", [](A& a) { return a.serverApi_BuyStone_Ios(3, "rcpt\"1"); }, "BuyStone",
         R"({"shop_id":3,"receipt":"rcpt\"1","debug_flag":0})"},
        {"GetPurchaseItem", [](A& a) { return a.serverApi_GetPurchaseItem(); }, "GetPurchaseItem",
         R"({"device_type":2})"},
        {"GetPurchaseHistory", [](A& a) { return a.serverApi_GetPurchaseHistory(); }, "GetPurchaseHistory",
         nullptr},
        {"GetAdItem", [](A& a) { return a.serverApi_GetAdItem(); }, "GetAdItem", nullptr},
        {"GetCustomizeUser", [](A& a) { return a.serverApi_GetCustomizeUser(); }, "GetCustomizeUser",
         nullptr},
        {"ChangeCustomizeUser", [](A& a) { return a.serverApi_ChangeCustomizeUser(31, 1); },
         "ChangeCustomizeUser", R"({"avatar_id":31,"user_gender":1})"},
        {"GetCustomizeGiant", [](A& a) { return a.serverApi_GetCustomizeGiant(); }, "GetCustomizeGiant",
         nullptr},
        {"ChangeCustomizeGiant", [](A& a) { return a.serverApi_ChangeCustomizeGiant(12, 2); },
         "ChangeCustomizeGiant", R"({"user_armor_id":12,"pattern_no":2})"},
        // World, towns, animals, plants and harvest.
        {"GetUserWorld/1 own", [](A& a) { return a.serverApi_GetUserWorld(0); }, "GetUserWorld",
         R"({"town_id":0})"},
        {"GetUserWorld/1 target", [](A& a) { return a.serverApi_GetUserWorld(57); }, "GetUserWorld",
         R"({"target_id":57,"town_id":0})"},
        {"GetUserWorld/2 target town", [](A& a) { return a.serverApi_GetUserWorld(57, 2); }, "GetUserWorld",
         R"({"target_id":57,"town_id":2})"},
        {"GetUserWorld/2 own town", [](A& a) { return a.serverApi_GetUserWorld(0, 3); }, "GetUserWorld",
         R"({"town_id":3})"},
        {"GetUserAnimalPlant", [](A& a) { return a.serverApi_GetUserAnimalPlant(2); }, "GetUserAnimalPlant",
         R"({"type":2})"},
        {"GetLibraryList", [](A& a) { return a.serverApi_GetLibraryList(1); }, "GetLibraryList",
         R"({"type":1})"},
        {"SendProtectAnimal", [](A& a) { return a.serverApi_SendProtectAnimal(1, 2, 300); },
         "SendProtectAnimal", R"({"pattern_no":1,"slot_no":2,"user_animal_id":300})"},
        {"ReleaseAnimal", [](A& a) { return a.serverApi_ReleaseAnimal(7, 2, 3); }, "ReleaseAnimal",
         R"({"animal_id":7,"num":2,"stage":3})"},
        {"ReleasePlant", [](A& a) { return a.serverApi_ReleasePlant(8, 2, 5, 1); }, "ReleasePlant",
         R"({"plant_id":8,"stage":2,"block":5,"position":1})"},
        {"ReplacePlant", [](A& a) { return a.serverApi_ReplacePlant(9, 3, 6, 2); }, "ReplacePlant",
         R"({"plant_id":9,"stage":3,"block":6,"position":2})"},
        {"SetTownClear", [](A& a) { return a.serverApi_SetTownClear(4); }, "SetTownClear", R"({"stage":4})"},
        {"CheckHarvest", [](A& a) { return a.serverApi_CheckHarvest(); }, "CheckHarvest", nullptr},
        {"GetHarvestHistory", [](A& a) { return a.serverApi_GetHarvestHistory(); }, "GetHarvestHistory",
         nullptr},
        {"GetHarvestResult", [](A& a) { return a.serverApi_GetHarvestResult(5); }, "GetHarvestResult",
         R"({"stage":5})"},
        {"MoveBlock", [](A& a) { return a.serverApi_MoveBlock(1, 2, 3, 4, 5, 6); }, "MoveBlock",
         R"({"src_town_id":1,"src_block_id":2,"dst_town_id":3,"dst_block_id":4,"object_id":5,"object_type":6})"},
        {"MoveAnimal", [](A& a) { return a.serverApi_MoveAnimal(40, 2); }, "MoveAnimal",
         R"({"user_animal_id":40,"dat_stage":2})"},
        {"MovePlant", [](A& a) { return a.serverApi_MovePlant(41, 3, 7); }, "MovePlant",
         R"({"user_plant_id":41,"dat_stage":3,"dat_block":7})"},
        {"GetWarehouseList", [](A& a) { return a.serverApi_GetWarehouseList(); }, "GetWarehouseList",
         nullptr},
        {"InWarehouseAnimal", [](A& a) { return a.serverApi_InWarehouseAnimal(42, 3); }, "InWarehouseAnimal",
         R"({"user_animal_id":42,"count":3})"},
        {"InWarehousePlant", [](A& a) { return a.serverApi_InWarehousePlant(43); }, "InWarehousePlant",
         R"({"user_plant_id":43})"},
        {"OutWarehouseAnimal", [](A& a) { return a.serverApi_OutWarehouseAnimal(6, 2, 1); },
         "OutWarehouseAnimal", R"({"animal_id":6,"count":2,"stage":1})"},
        {"OutWarehousePlant", [](A& a) { return a.serverApi_OutWarehousePlant(5, 2, 4, 3); },
         "OutWarehousePlant", R"({"plant_id":5,"stage":2,"block":4,"growth":3})"},
        {"ReleaseAnimalFromWarehouse", [](A& a) { return a.serverApi_ReleaseAnimalFromWarehouse(6, 4); },
         "ReleaseAnimalFromWarehouse", R"({"animal_id":6,"num":4})"},
        {"ReleasePlantFromWarehouse", [](A& a) { return a.serverApi_ReleasePlantFromWarehouse(8, 3, 1); },
         "ReleasePlantFromWarehouse", R"({"plant_id":8,"growth":3,"num":1})"},
        // Friends, mail, login bonus and tutorial.
        {"GetFriendList", [](A& a) { return a.serverApi_GetFriendList(); }, "GetFriendList", nullptr},
        {"SendFriendRequest", [](A& a) { return a.serverApi_SendFriendRequest(1002); }, "SendFriendRequest",
         R"({"user_id":1002})"},
        {"RemoveFriendRequest", [](A& a) { return a.serverApi_RemoveFriendRequest(7); }, "RemoveFriend",
         R"({"id":7})"},
        {"AcceptFriendRequest", [](A& a) { return a.serverApi_AcceptFriendRequest(8); },
         "AcceptFriendRequest", R"({"id":8})"},
        {"RejectFriendRequest", [](A& a) { return a.serverApi_RejectFriendRequest(9); },
         "RejectFriendRequest", R"({"id":9})"},
        {"DeniedFriendRequest", [](A& a) { return a.serverApi_DeniedFriendRequest(10); },
         "DeniedFriendRequest", R"({"id":10})"},
        {"SearchUser", [](A& a) { return a.serverApi_SearchUser(1003); }, "SearchUser",
         R"({"user_id":1003})"},
        {"GetRandomUser", [](A& a) { return a.serverApi_GetRandomUser(10); }, "GetRandomUser",
         R"({"user_num":10})"},
        {"SetFriendAnimal", [](A& a) { return a.serverApi_SetFriendAnimal(0); }, "SetFriendAnimal",
         R"({"animal_id":0})"},
        {"AddBlacklist", [](A& a) { return a.serverApi_AddBlacklist(42); }, "AddBlackList",
         R"({"oppoenent_user_id":42})"},
        {"RemoveBlacklist", [](A& a) { return a.serverApi_RemoveBlacklist(43); }, "RemoveBlackList",
         R"({"id":43})"},
        {"GetPresentBoxList", [](A& a) { return a.serverApi_GetPresentBoxList(2, 0); }, "GetPresentBoxList",
         R"({"page":2,"category":0})"},
        {"GetMailBoxList", [](A& a) { return a.serverApi_GetMailBoxList(3); }, "GetMailBoxList",
         R"({"page":3})"},
        {"OpenMail one", [](A& a) { return a.serverApi_OpenMail(55, 1, 0, 0, 4, 1); }, "OpenMail",
         R"({"mail_id":55,"page":1,"category":0,"is_all":0,"stage":4,"stb":1})"},
        {"OpenMail all", [](A& a) { return a.serverApi_OpenMail(0, 2, 3, 1, 5, 0); }, "OpenMail",
         R"({"mail_id":0,"page":2,"category":3,"is_all":1,"stage":5,"stb":0})"},
        {"SetReadMail", [](A& a) { return a.serverApi_SetReadMail(56); }, "SetReadMail", R"({"mail_id":56})"},
        {"GetLoginBonus", [](A& a) { return a.serverApi_GetLoginBonus(); }, "GetLoginBonus", nullptr},
        {"GetTotalLoginBonus", [](A& a) { return a.serverApi_GetTotalLoginBonus(); }, "GetTotalLoginBonus",
         nullptr},
        {"UpdateTutorial", [](A& a) { return a.serverApi_UpdateTutorial(6); }, "SendTutorial",
         R"({"tutorial_step":6})"},
        {"SetWordTutorial", [](A& a) { return a.serverApi_SetWordTutorial(11); }, "SetWordTutorial",
         R"({"tutorial_id":11})"},
    };
    // Returned by reference, so looping over the rows copies nothing. The vector is const and
    // lives until the program ends, so a test may keep a pointer to a row.
    return table;
}

}  // namespace nettest
