// Every command of the game API: the table holds the 80 wire commands, and a scripted session sends each
// with valid fields over loopback HTTP and checks its reply against the members the client reads from it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "server/CommandTable.h"
#include "server/ResultCode.h"
#include "server/commands/ReplyMembers.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

// Written out by hand rather than taken from CommandTable, so a command dropped or renamed there
// shows up as a difference. Keep the names distinct: the size comparison in the first test counts
// entries, and a name listed twice here would leave room for a foreign name in the table.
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

// Commands whose table entry must have session set to false; every other entry must have it true.
// LoginWebId is not among them, so it is sent inside a session although its name looks like the
// other logins.
const std::set<std::string> kWithoutSession = {"CheckReview", "Login", "CreateUser", "LoginTarvessaId"};

// Equal sizes, unique table names and a successful lookup of each listed name together show that
// table and list hold the same commands. No single one of these checks would do so alone.
TEST(CommandTableTest, HoldsTheEightyWireCommands) {
    const auto& table = CommandTable::all();
    ASSERT_EQ(table.size(), std::size(kWireCommands));
    std::set<std::string> names;
    std::set<int> apiCodes;
    for (const CommandEntry& entry : table) {
        SCOPED_TRACE(entry.name);
        // The second part of what insert returns is false when the value was already in the set,
        // so the second of two equal entries is the one reported.
        EXPECT_TRUE(names.insert(entry.name).second) << "duplicate name";
        EXPECT_TRUE(apiCodes.insert(entry.apiCode).second) << "duplicate api code";
        // A count of 0 means the name is not in kWithoutSession, which must go with session being
        // true. Both directions are covered: a login that asks for a session fails, and so does a
        // game command that does not.
        EXPECT_EQ(entry.session, kWithoutSession.count(entry.name) == 0);
        EXPECT_NE(entry.handler, nullptr);
    }
    for (const char* name : kWireCommands) EXPECT_NE(CommandTable::find(name), nullptr) << name;
    EXPECT_EQ(CommandTable::find("CheckReview")->apiCode, kReviewApiCode);
    EXPECT_EQ(CommandTable::find("checkreview"), nullptr) << "names are exact";
}

// Holds the ids that the scripted session learns while it runs. Setup code and step captures write
// them to vars, and fill puts them into the request text of later steps. GoogleTest makes a new
// fixture object for each test, so vars starts out empty.
class CommandCatalogueTest : public ServerTest {
protected:
    std::map<std::string, std::string> vars;

    // Replaces every {name} by its captured value.
    std::string fill(std::string text) const {
        // Works on its own copy of the text. With b = 7, {"user_id":{b}} becomes {"user_id":7}:
        // the mark includes both braces, so the braces of the JSON stay and {blocked} is not taken
        // for {b}. A name without a value is left in the text as it stands.
        for (const auto& [name, value] : vars) {
            const std::string mark = "{" + name + "}";
            // The search starts again from the front after each replacement, so a value must not
            // contain its own mark or the loop would not end. The values stored here are ids,
            // which hold no braces.
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
                text.replace(at, mark.size(), value);
        }
        return text;
    }

    // Finds the first row whose key column equals value and returns its "id" column, the number by
    // which later requests address that row. The result is -1 when the list is absent, is not an
    // array or has no such row.
    static int rowId(const WireReply& reply, const char* list, const char* key, int value) {
        const rapidjson::Value* rows = reply.member(list);
        if (rows == nullptr || !rows->IsArray()) return -1;
        for (const auto& row : rows->GetArray()) {
            // Both columns must be present as integers in the rows looked at, since RapidJSON
            // asserts on a missing member or a wrong type instead of returning a default.
            if (row[key].GetInt() == value) return row["id"].GetInt();
        }
        return -1;
    }
    // GetPlayerStatus needs a session, so the client must have created its account or logged in
    // before this is called.
    static int userId(WireClient& c) { return c.call("GetPlayerStatus").intAt("user_info", "user_id"); }
};

// Checks the pairing both ways: each row must name a known command once, and each command must
// have its row. The scripted session relies on this, as it looks up the row of every command it
// sends.
TEST(ReplyMemberTableTest, HoldsOneRowPerCommand) {
    std::set<std::string> rows;
    for (const CommandReads& row : replyMemberTable()) {
        EXPECT_TRUE(rows.insert(row.command).second) << "two rows for " << row.command;
        EXPECT_NE(CommandTable::find(row.command), nullptr) << row.command << " is no command";
        for (const ReplyMember& m : row.members) {
            EXPECT_NE(std::string(m.reader), "") << row.command << " " << m.path << " names no reader";
            EXPECT_FALSE(m.path.empty()) << row.command;
        }
    }
    // A command without members to check still needs a row with an empty list, as GetSystemConfig
    // has. That keeps "nothing is read" apart from "somebody forgot the row".
    for (const CommandEntry& entry : CommandTable::all())
        EXPECT_EQ(rows.count(entry.name), 1u) << entry.name << " has no row of the members its readers read";
}

// The checker itself: a member that is missing or of another type fails and names its reader; rows are
// checked one by one; an empty list is not counted as seen.
TEST(ReplyMemberTableTest, CheckerFindsMissingAndMistypedMembers) {
    // Here failures is the number of messages expected and seen is the expected return value of
    // checkMember. They are separate because one list can give both: a good row counts as seen
    // while a bad row adds a message.
    struct Case {
        const char* name;
        const char* result;
        ReplyMember member;
        size_t failures;
        size_t seen;
    };
    // In "every row", the first row has user_name and counts 1, while the second has only name and
    // adds one failure. "empty list" and "whole list" use the same JSON but differ in the path:
    // f[].user_name asks for rows and sees 0, f asks for the list itself and sees 1.
    const Case cases[] = {
        {"present",
         R"({"user_info":{"first_login":true}})",
         {"user_info.first_login", Kind::Bool, "r"},
         0,
         1},
        {"missing", R"({"user_info":{}})", {"user_info.first_login", Kind::Bool, "r"}, 1, 0},
        {"mistyped", R"({"user_info":{"first_login":1}})", {"user_info.first_login", Kind::Bool, "r"}, 1, 0},
        {"parent missing", R"({})", {"user_info.first_login", Kind::Bool, "r"}, 1, 0},
        {"every row", R"({"f":[{"user_name":"a"},{"name":"b"}]})", {"f[].user_name", Kind::Text, "r"}, 1, 1},
        {"empty list", R"({"f":[]})", {"f[].user_name", Kind::Text, "r"}, 0, 0},
        {"list that is a map", R"({"f":{}})", {"f[].user_name", Kind::Text, "r"}, 1, 0},
        {"map values", R"({"m":{"7":{"id":7},"8":{"id":"8"}}})", {"m{}.id", Kind::Int, "r"}, 1, 1},
        {"whole list", R"({"f":[]})", {"f", Kind::List, "r"}, 0, 1},
        {"text for a number", R"({"n":"5"})", {"n", Kind::Int, "r"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document result;
        result.Parse(c.result);
        std::vector<std::string> failures;
        EXPECT_EQ(checkMember(result, c.member, failures), c.seen);
        EXPECT_EQ(failures.size(), c.failures);
        // Ties the test to the wording of the failure message, whose end must name the reader
        // given in the member, here r.
        for (const std::string& f : failures) EXPECT_NE(f.find("(read by r)"), std::string::npos) << f;
    }
}

// Five players: each friend list must still hold a row after an accept, a removal or a withdrawal, so
// that its rows are checked on every command that returns it.
TEST_F(CommandCatalogueTest, EveryCommandCarriesTheMembersItsReadersRead) {
    // The Login step further down sends this same token. The steps after it go on using row ids
    // captured for this account, so the two strings have to stay equal.
    ASSERT_TRUE(client().createAccount("token-C").ok());
    std::vector<std::unique_ptr<WireClient>> others;
    // The order of the tokens matters: index 0 becomes b, 1 becomes c, 2 becomes d and 3 becomes e
    // in vars, and the friend requests below go by index as well.
    for (const char* token : {"token-B", "token-C2", "token-D", "token-E"}) {
        others.push_back(std::make_unique<WireClient>(server().port(), kTestKey));
        ASSERT_TRUE(others.back()->createAccount(token, token).ok());
    }
    vars["me"] = std::to_string(userId(client()));
    vars["b"] = std::to_string(userId(*others[0]));
    vars["c"] = std::to_string(userId(*others[1]));
    vars["d"] = std::to_string(userId(*others[2]));
    vars["e"] = std::to_string(userId(*others[3]));
    // Partner animals, so that search and random-user rows have an animal to show.
    for (auto& other : others) {
        ASSERT_TRUE(
            other->call("StartQuest", R"({"stage":1,"floor":0,"assistant_user_id":0,"pattern_no":0})").ok());
        WireReply found = other->call(
            "GetQuestResult",
            R"({"stage":1,"floor":0,"exp":0,"gold":0,"treasure_box":"","animal_capsule":"1","plant_capsule":"","stb":0})");
        ASSERT_TRUE(found.ok()) << found.text;
        // The animal id is taken from the reply to the run instead of being written in, so the
        // partner animal is one that this player has just been given.
        const int animal = (*found.member("get_animal_info"))[0]["type"].GetInt();
        ASSERT_TRUE(other->call("SetFriendAnimal", R"({"animal_id":)" + std::to_string(animal) + "}").ok());
    }
    // Indexes 0 to 2 are B, C2 and D, who each ask the main player. The steps accept B, reject D
    // and then accept C2, so a received request is still there when the first accept and the
    // reject reply.
    for (size_t n = 0; n < 3; ++n)
        ASSERT_TRUE(others[n]->call("SendFriendRequest", fill(R"({"user_id":{me}})")).ok()) << n;
    // No step answers or withdraws this request to E, so the list of sent requests keeps a row
    // after the one to D is withdrawn.
    ASSERT_TRUE(client().call("SendFriendRequest", fill(R"({"user_id":{e}})")).ok());
    WireReply friends = client().call("GetFriendList");
    // Accepting and rejecting go by the id of the request row, not by the user id, so the row is
    // looked up by its sender.
    vars["fromB"] = std::to_string(rowId(friends, "friend_requested_info", "user_id", std::stoi(vars["b"])));
    vars["fromC"] = std::to_string(rowId(friends, "friend_requested_info", "user_id", std::stoi(vars["c"])));
    vars["fromD"] = std::to_string(rowId(friends, "friend_requested_info", "user_id", std::stoi(vars["d"])));
    // Two rabbits, two foxes, an apple tree and a vine in town 1, and gold to spend.
    ASSERT_TRUE(
        client().call("StartQuest", R"({"stage":1,"floor":0,"assistant_user_id":0,"pattern_no":0})").ok());
    WireReply run = client().call(
        "GetQuestResult",
        R"({"stage":1,"floor":0,"exp":0,"gold":5000,"treasure_box":"","animal_capsule":"1,1,2,2","plant_capsule":"1,2","stb":0})");
    ASSERT_TRUE(run.ok()) << run.text;
    // One row stands for all animals of a kind in a town, so a single id is enough for both
    // rabbits. MoveAnimal, the warehouse steps and the plant moves send these row ids.
    vars["rabbitRow"] = std::to_string(rowId(run, "world_animal_info", "animal_id", 1));
    vars["foxRow"] = std::to_string(rowId(run, "world_animal_info", "animal_id", 2));
    vars["appleRow"] = std::to_string(rowId(run, "world_plant_info", "plant_id", 1));
    vars["vineRow"] = std::to_string(rowId(run, "world_plant_info", "plant_id", 2));
    // A message beside the welcome present, so that the box is not empty once the present is taken; and
    // four login days behind, so that today's login completes a round of the total-login bonus.
    const int me = std::stoi(vars["me"]);
    server().withAccounts([&](AccountStore& store) {
        Account* account = store.find(me);
        // Only id, title and message are set. The mail rows are checked for all their reward
        // members too, so the reply must carry those as integers for a plain message as well.
        Mail note;
        note.id = store.newRowId();
        note.title = "おしらせ";
        note.message = "メンテナンスのお知らせ";
        account->mails.push_back(note);
        account->loginDays = 4;
        return 0;
    });

    // One request of the script. The data may hold {name} marks. With session false it goes out
    // through callWithoutSession, and capture, if set, gets the reply after it has been checked.
    struct Step {
        const char* command;
        const char* data;
        bool session = true;
        std::function<void(const WireReply&)> capture = nullptr;
    };
    // Treasure, animal and plant are all given here because the reply is checked for rows in each
    // list of finds, and empty lists would leave those members unseen.
    const char* bingoResult =
        R"({"stage":1,"exp":5,"gold":5,"stb":0,"treasure_box":"1","animal_capsule":"1","plant_capsule":"1","event_id":1,"lv":0,)"
        R"("dungeon":1,"mana":0,"magic":0,"damage":0,"recover":0,"block":0,"hard_block":0,"fire_block":0,)"
        R"("thunder_block":0,"ice_block":0,"sp_block":0,"_gold_secret_block":0})";
    // A run that finds nothing. Its empty lists of finds do no harm, since a later GetQuestResult
    // step brings one treasure, one animal and one plant, and the counts of both replies are added
    // up.
    const char* growFruit =
        R"({"stage":1,"floor":0,"exp":0,"gold":0,"treasure_box":"","animal_capsule":"","plant_capsule":"","stb":0})";
    // Moves the client to the session that a login reply has opened, so the following commands are
    // sent under it. CreateUser has no such capture: it makes another account, and taking over its
    // session would cut the later steps off from the rows prepared above.
    auto takeSession = [&](const WireReply& r) {
        client().session = (*r.member("info"))["session_id"].GetString();
    };
    // The order is part of the test. SetWordTutorial and SetTownClear come before the logins so
    // that the login replies have rows to show. A start precedes each quest result or give-up,
    // buying precedes selling and using, and storing precedes taking out. A step that uses a mark
    // must follow the step that captures it. Before moving or removing a step, check which lists
    // it fills for later replies.
    const Step steps[] = {
        {"SetWordTutorial", R"({"tutorial_id":3})"},
        {"SetTownClear", R"({"stage":1})"},
        {"CheckReview", "", false},
        {"Login", R"({"system_info":{"token":"token-C"}})", false, takeSession},
        {"CreateUser",
         R"({"user_name":"dev","giant_name":"g","user_gender":1,"year":2000,"month":5,"system_info":{"device_unique_identifier":"device-1"}})",
         false},
        {"LoginTarvessaId", R"({"system_info":{"tarvessa_id":"{me}"}})", false, takeSession},
        {"LoginWebId", R"({"web_id":"web-1"})"},
        {"GetPlayerStatus", ""},
        {"ChangeUserName", R"({"user_name":"zu2"})"},
        {"ChangeGiantName", R"({"giant_name":"g2"})"},
        {"SetBirthday", R"({"year":2000,"month":1})"},
        {"CheckNgWord", R"({"word":"hello"})"},
        {"GetMasterData", R"({"master_data_name":"item"})"},
        {"GetSystemConfig", ""},
        {"GetUserConfig", ""},
        {"SetUserConfig", R"({"param_bgm":1,"param_sound":2,"param_operation_help":3})"},
        {"GetLoginBonus", ""},
        {"GetTotalLoginBonus", ""},
        {"CheckHarvest", ""},
        {"GetHarvestResult", R"({"stage":1})"},
        {"StartQuest", R"({"stage":1,"floor":0,"assistant_user_id":0,"pattern_no":0})"},
        {"GetQuestResult", growFruit},
        {"GetHarvestHistory", ""},
        {"StartQuest", R"({"stage":1,"floor":0,"assistant_user_id":0,"pattern_no":0})"},
        {"SendContinueResult", R"({"stage":1,"floor":0,"continue":1,"type":0})"},
        {"GiveUpQuest", R"({"stage":1,"floor":0,"exp":5,"gold":0})"},
        {"StartQuest", R"({"stage":1,"floor":1,"assistant_user_id":0,"pattern_no":0})"},
        {"GetQuestResult",
         R"({"stage":1,"floor":1,"exp":10,"gold":10,"treasure_box":"1","animal_capsule":"1","plant_capsule":"1","stb":1})"},
        {"GetBonusItem", R"({"bonus_item_id":2})"},
        {"BuyItem", R"({"shop_id":12,"buy_count":1})"},
        {"UseItem", R"({"user_item_id":12})"},
        {"SendStaminaResult", R"({"recovery":1,"type":0})"},
        {"ExtensionStamina", R"({"add_stamina_num":50,"use_stone_num":1})"},
        {"GetEvent", ""},
        {"GetAndCheckBingo", R"({"event_id":1})"},
        {"ResetBingo", R"({"event_id":1,"lv":0})"},
        {"StartQuestBingo", R"({"event_id":1,"stage":1,"dungeon":1,"assistant_user_id":0,"pattern_no":0})"},
        {"GetQuestResultBingo", bingoResult},
        {"StartQuestBingo", R"({"event_id":1,"stage":1,"dungeon":1,"assistant_user_id":0,"pattern_no":0})"},
        {"GiveUpQuestBingo", R"({"stage":1,"exp":0,"gold":0})"},
        {"GetItemList", ""},
        {"BuyItem", R"({"shop_id":2,"buy_count":2})"},
        {"SellItem", R"({"user_item_id":2,"sell_count":1})"},
        {"UseItem", R"({"user_item_id":2})"},
        {"BuyStone", R"({"shop_id":1001,"purchase_info":"receipt-1","signature":"sig","debug_flag":0})"},
        {"UseStone", R"({"use_type":1})"},
        {"GetPurchaseItem", R"({"device_type":2})"},
        {"GetPurchaseHistory", ""},
        {"GetAdItem", ""},
        {"GetCustomizeUser", ""},
        {"BuyItem", R"({"shop_id":80002,"buy_count":1})"},
        {"ChangeCustomizeUser", R"({"avatar_id":80002,"user_gender":1})"},
        {"GetCustomizeGiant", ""},
        {"ChangeCustomizeGiant", R"({"user_armor_id":0,"pattern_no":2})"},
        {"GetUserWorld", R"({"town_id":0})"},
        {"GetUserWorld", R"({"target_id":{b},"town_id":0})"},
        {"GetUserAnimalPlant", R"({"type":0})"},
        {"GetLibraryList", R"({"type":1})"},
        {"SendProtectAnimal", R"({"pattern_no":0,"slot_no":1,"user_animal_id":1})"},
        {"SetFriendAnimal", R"({"animal_id":1})"},
        {"MoveAnimal", R"({"user_animal_id":{rabbitRow},"dat_stage":2})"},
        {"MoveBlock",
         R"({"src_town_id":1,"src_block_id":-1,"dst_town_id":2,"dst_block_id":3,"object_id":{appleRow},"object_type":2})"},
        {"MovePlant", R"({"user_plant_id":{appleRow},"dat_stage":1,"dat_block":4})"},
        {"InWarehousePlant", R"({"user_plant_id":{appleRow}})"},
        {"OutWarehousePlant", R"({"plant_id":1,"stage":1,"block":5,"growth":0})"},
        {"InWarehousePlant", R"({"user_plant_id":{vineRow}})"},
        {"ReleasePlantFromWarehouse", R"({"plant_id":2,"growth":0,"num":1})"},
        {"InWarehouseAnimal", R"({"user_animal_id":{foxRow},"count":2})"},
        {"OutWarehouseAnimal", R"({"animal_id":2,"count":1,"stage":3})"},
        {"ReleaseAnimalFromWarehouse", R"({"animal_id":2,"num":1})"},
        {"GetWarehouseList", ""},
        {"ReleaseAnimal", R"({"animal_id":1,"num":1,"stage":2})"},
        {"ReplacePlant", R"({"plant_id":2,"stage":1,"block":6,"position":1})"},
        {"ReleasePlant", R"({"plant_id":1,"stage":1,"block":5,"position":0})"},
        {"AcceptFriendRequest", R"({"id":{fromB}})"},
        {"GetFriendList", ""},
        {"RejectFriendRequest", R"({"id":{fromD}})"},
        {"AcceptFriendRequest", R"({"id":{fromC}})", true,
         [&](const WireReply& r) {
             // The id of the friendship is read from the friend list of the reply; fromC is the id
             // of the request and is not reused for it. RemoveFriend, the next step, needs the
             // value.
             vars["withC"] = std::to_string(rowId(r, "friend_info", "user_id", std::stoi(vars["c"])));
         }},
        {"RemoveFriend", R"({"id":{withC}})"},
        {"SendFriendRequest", R"({"user_id":{c}})"},
        {"SendFriendRequest", R"({"user_id":{d}})", true,
         [&](const WireReply& r) {
             vars["toD"] = std::to_string(rowId(r, "friend_request_info", "user_id", std::stoi(vars["d"])));
         }},
        {"DeniedFriendRequest", R"({"id":{toD}})"},
        {"SearchUser", R"({"user_id":{b}})"},
        {"GetRandomUser", R"({"user_num":10})"},
        {"AddBlackList", R"({"oppoenent_user_id":{d}})", true,
         [&](const WireReply& r) {
             // This is the first AddBlackList of the session, so row 0 is the entry just made, the
             // one RemoveBlackList then takes out.
             vars["blocked"] = std::to_string((*r.member("blacklist_info"))[0]["id"].GetInt());
         }},
        {"RemoveBlackList", R"({"id":{blocked}})"},
        {"GetPresentBoxList", R"({"page":1,"category":0})", true,
         [&](const WireReply& r) { vars["mail"] = r.member("mail_info")->MemberBegin()->name.GetString(); }},
        {"GetMailBoxList", R"({"page":1})"},
        {"SetReadMail", R"({"mail_id":{mail}})"},
        {"OpenMail", R"({"mail_id":0,"page":1,"category":0,"is_all":1,"stage":1,"stb":0})"},
        {"SendTutorial", R"({"tutorial_step":12})"},
    };

    // The pointers stay valid because replyMemberTable returns a reference to one static vector
    // that is not changed after it is built.
    std::map<std::string, const CommandReads*> table;
    for (const CommandReads& row : replyMemberTable()) table[row.command] = &row;
    // Per command and member: how many replies showed it (rows of an empty list show nothing).
    std::map<std::string, std::map<std::string, size_t>> seen;
    for (const Step& step : steps) {
        // Filled in just before sending, not when the list of steps is built, so that values
        // captured by earlier steps are in place.
        const std::string data = fill(step.data);
        SCOPED_TRACE(std::string(step.command) + " " + data);
        WireReply reply = step.session ? client().call(step.command, data)
                                       : client().callWithoutSession(step.command, data);
        // Stops the test at the first refused step, since later steps build on its effects and the
        // captures read members that an error reply need not have.
        ASSERT_TRUE(reply.ok()) << reply.text;
        EXPECT_EQ(reply.apiCode, CommandTable::find(step.command)->apiCode);
        // Must stop the test: the lookup below would otherwise insert a null pointer for an
        // unknown command and follow it.
        ASSERT_EQ(table.count(step.command), 1u);
        std::vector<std::string> failures;
        // Creates the entry even when the command has no members to check, which is how
        // GetSystemConfig counts as sent in the loop at the end.
        std::map<std::string, size_t>& shown = seen[step.command];
        // Counts add up over all steps of a command. If the first AcceptFriendRequest shows a
        // waiting request and the second leaves none, the member still counts as shown.
        for (const ReplyMember& m : table[step.command]->members)
            shown[m.path] += checkMember(reply.result(), m, failures);
        for (const std::string& failure : failures) ADD_FAILURE() << failure;
        if (step.capture) step.capture(reply);
    }
    // Looks for what the step loop cannot notice. A list that stays empty gives no failure there,
    // so a member that no reply showed would pass unchecked; here its count of 0 fails.
    for (const CommandReads& row : replyMemberTable()) {
        SCOPED_TRACE(row.command);
        EXPECT_EQ(seen.count(row.command), 1u) << "not in the session";
        for (const ReplyMember& m : row.members)
            EXPECT_GT(seen[row.command][m.path], 0u) << m.path << " (read by " << m.reader << ") never shown";
    }

    // A visited world shows that user's towns, not the visitor's profile.
    WireReply visit = client().call("GetUserWorld", fill(R"({"target_id":{b},"town_id":0})"));
    // The member table can demand that something is present but not that it is absent, so this
    // needs a check of its own.
    EXPECT_EQ(visit.member("user_info"), nullptr);
    // B's one run brought a single animal capsule, which gives one row. The main player's towns
    // hold other animals as well.
    EXPECT_EQ(visit.member("world_animal_info")->Size(), 1u);
}

// The empty request also fixes an order: the session has to be refused before missing fields are
// complained about, or commands with required fields would not all answer kSessionError.
TEST_F(CommandCatalogueTest, SessionCommandsRefuseARequestWithoutSession) {
    // With an account in place, what the requests lack is the session and not a player.
    ASSERT_TRUE(client().createAccount("token-N").ok());
    for (const CommandEntry& entry : CommandTable::all()) {
        if (!entry.session) continue;
        SCOPED_TRACE(entry.name);
        WireReply reply = client().callWithoutSession(entry.name, "{}");
        EXPECT_EQ(reply.resultCode, kSessionError);
        // A refusal must still carry the api code of the command that was refused, not a general
        // one.
        EXPECT_EQ(reply.apiCode, entry.apiCode);
    }
}

}  // namespace
}  // namespace loopback::testing
