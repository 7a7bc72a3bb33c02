// The plain rules of the main road over loopback HTTP, on the test master data: stamina spent on a quest
// start, experience, gold and levels on a result, finds from capsules, items bought, used and sold,
// diamonds, presents, harvest, friends and login bonuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "server/GameRules.h"
#include "server/ResultCode.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

// One command sent with its data, and the result code it must get.
struct CommandCase {
    const char* name;
    const char* command;
    // The request's JSON, sent as it stands.
    const char* data;
    int expected;
};

// Every test begins with one fresh account on the test master data. The helpers build request
// JSON, read single numbers from a reply, and put a quest under way directly in the store, so that
// a test of results need not care about stamina. Expected numbers such as 50 stamina, 100 coins
// and 5 free diamonds are what this new account starts with.
class MainRoadTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(client().createAccount("token-R").ok());
    }

    // Plays without an assistant and with pattern 0. The numbers are not checked, so tests can
    // also build requests that must be refused, such as floor -1.
    static std::string quest(int stage, int floor) {
        return R"({"stage":)" + std::to_string(stage) + R"(,"floor":)" + std::to_string(floor) +
               R"(,"assistant_user_id":0,"pattern_no":0})";
    }
    // The three find lists are comma-separated ids inside a JSON string, for example "1,1,1" for
    // three animals of type 1. They are pasted in without escaping, so they must not hold quotes
    // or backslashes.
    static std::string result(int stage, int floor, int exp, int gold, const char* treasure = "",
                              const char* animals = "", const char* plants = "") {
        return R"({"stage":)" + std::to_string(stage) + R"(,"floor":)" + std::to_string(floor) +
               R"(,"exp":)" + std::to_string(exp) + R"(,"gold":)" + std::to_string(gold) +
               R"(,"treasure_box":")" + treasure + R"(","animal_capsule":")" + animals +
               R"(","plant_capsule":")" + plants + R"(","stb":0})";
    }
    WireReply status() { return client().call("GetPlayerStatus"); }
    int user(const char* key) { return status().intAt("user_info", key); }
    // Returns -1 when the reply carries no item list, which no expected count can match by
    // accident. An item missing from the list and one listed with count 0 both give 0.
    int itemCount(const WireReply& reply, int itemId) {
        const rapidjson::Value* items = reply.member("user_item_info");
        if (items == nullptr || !items->IsArray()) return -1;
        for (const auto& row : items->GetArray()) {
            if (row["item_id"].GetInt() == itemId) return row["count"].GetInt();
        }
        return 0;
    }
    // A quest of the stage under way, as StartQuest leaves it, without spending the stamina a start would.
    void underWay(int stage, int floor) {
        server().withAccounts([&](AccountStore& store) {
            Account* a = store.findBySession(client().session);
            // ASSERT returns from the lambda alone: the failure is recorded, but the calling test
            // goes on.
            ASSERT_NE(a, nullptr);
            a->questStage = stage;
            a->questFloor = floor;
            a->questBingo = 0;
        });
    }
    // The result of a run started first.
    template <typename... More>
    WireReply finishRun(int stage, int floor, int exp, int gold, More... more) {
        // The quest has to be in the store before its result is sent. The extra arguments are the
        // treasure, animal and plant lists in that order, and those left out stay empty.
        underWay(stage, floor);
        return client().call("GetQuestResult", result(stage, floor, exp, gold, more...));
    }
    // Gives gold through a quest result without experience, so the level, and with it the stamina
    // limit, stays as it was.
    void earn(int gold) { ASSERT_TRUE(finishRun(1, 0, 0, gold).ok()); }
};

TEST_F(MainRoadTest, StartQuestSpendsTheFloorsStamina) {
    WireReply started = client().call("StartQuest", quest(1, 2));
    ASSERT_TRUE(started.ok()) << started.text;
    // A new account holds 50 stamina and this floor costs 7.
    EXPECT_EQ(started.intAt("user_info", "stamina"), 43);
    EXPECT_EQ(started.intAt("user_stage_info", "last_play_stage"), 1);
    EXPECT_EQ(started.intAt("user_stage_info", "last_play_floor"), 2);

    // The refusals differ by kind: stages and floors that the tables do not have give
    // kNotPossible, while a negative, missing or mistyped field gives kBadField. Stage 1 has
    // floors 0 to 2, so floor 3 is the first one beyond it.
    struct Case {
        const char* name;
        std::string data;
        int expected;
    };
    const Case cases[] = {
        {"more stamina than held", quest(2, 0), kStaminaShort},
        {"stage beyond the table", quest(3, 0), kNotPossible},
        {"floor beyond the stage", quest(1, 3), kNotPossible},
        {"negative floor", quest(1, -1), kBadField},
        {"missing field", R"({"stage":1,"floor":0})", kBadField},
        {"floor as text", R"({"stage":1,"floor":"0","assistant_user_id":0,"pattern_no":0})", kBadField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client().call("StartQuest", c.data).resultCode, c.expected);
        // Checked after each case, so a refusal that spent stamina is caught at the row that
        // caused it.
        EXPECT_EQ(user("stamina"), 43) << "a refused start spends nothing";
    }
    // Numbers may arrive as doubles without a fraction.
    EXPECT_TRUE(
        client().call("StartQuest", R"({"stage":1.0,"floor":0,"assistant_user_id":0,"pattern_no":0})").ok());
    // Floor 0 costs 5, so 43 becomes 38. This also shows that the request with 1.0 ran as stage 1.
    EXPECT_EQ(user("stamina"), 38);
}

// The results run on one account, so every step builds on the totals of the one before. The steps
// cover no rise, a rise by reaching a limit exactly, a rise of two levels at once, and the top of
// the table.
TEST_F(MainRoadTest, ResultAddsExperienceGoldAndLevelsFromTheTable) {
    ASSERT_TRUE(client().call("StartQuest", quest(1, 0)).ok());  // stamina 45
    struct Step {
        int exp;
        int gold;
        int level;
        int upLevel;
        int maxStamina;
    };
    // Level L ends at 100, 250, 450, 700 and 1000 experience; the table has five levels.
    const Step steps[] = {
        {90, 10, 1, 0, 50}, {10, 0, 2, 1, 52}, {400, 5, 4, 2, 56}, {100000, 0, 5, 1, 58}, {1, 0, 5, 0, 58},
    };
    // Running totals kept by the test. Experience goes 90, 100, 500, 100500, 100501: 90 is still
    // level 1, 100 is already level 2, 500 lies between 450 and 700 and so is level 4, and
    // everything from 1000 on stays at level 5.
    int experience = 0;
    // A new account holds 100 coins, and the gold of the steps brings that to 110, 110, 115, 115
    // and 115.
    int coin = 100;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.exp);
        experience += s.exp;
        coin += s.gold;
        WireReply reply = finishRun(1, 0, s.exp, s.gold);
        ASSERT_TRUE(reply.ok()) << reply.text;
        EXPECT_EQ(reply.intAt("quest_clear_info", "now_exp"), experience);
        EXPECT_EQ(reply.intAt("quest_clear_info", "level"), s.level);
        EXPECT_EQ(reply.intAt("quest_clear_info", "up_level"), s.upLevel);
        // The limit grows by 2 with each level: 50 at level 1, 52 at level 2, 56 at level 4 and 58
        // at level 5.
        EXPECT_EQ(reply.intAt("quest_clear_info", "new_stamina"), s.maxStamina);
        EXPECT_EQ(reply.intAt("user_info", "level"), s.level);
        EXPECT_EQ(reply.intAt("user_info", "coin"), coin);
        // The reply carries the same balance under two names, and they must agree.
        EXPECT_EQ(reply.intAt("user_info", "money"), coin);
        EXPECT_EQ(reply.intAt("user_info", "max_stamina"), s.maxStamina);
    }
    // The start at the top left 45, and finishRun spends nothing, so 58 can come from the refill
    // alone.
    EXPECT_EQ(user("stamina"), 58) << "a level rise refills stamina to the new limit";
    EXPECT_EQ(user("dungeon_mana"), 140);
    // One above the largest accepted amount, then a negative one: both are refused as bad fields
    // and not cut to the limit.
    EXPECT_EQ(finishRun(1, 0, GameRules::kMaxAmount + 1, 0).resultCode, kBadField);
    EXPECT_EQ(finishRun(1, 0, -5, 0).resultCode, kBadField);
}

TEST_F(MainRoadTest, ProgressOnlyMovesForward) {
    struct Step {
        int stage;
        int floor;
        int clearStage;
        int clearFloor;
    };
    // Progress compares the stage first and the floor second. After 1/2, neither 1/0 nor 0/0
    // lowers it, but 2/0 raises it although its floor is lower. The last played stage follows each
    // run, even when the progress stays.
    const Step steps[] = {{1, 2, 1, 2}, {1, 0, 1, 2}, {0, 0, 1, 2}, {2, 0, 2, 0}, {2, 1, 2, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.stage) + "/" + std::to_string(s.floor));
        WireReply reply = finishRun(s.stage, s.floor, 0, 0);
        ASSERT_TRUE(reply.ok()) << reply.text;
        EXPECT_EQ(reply.intAt("user_stage_info", "clear_stage"), s.clearStage);
        EXPECT_EQ(reply.intAt("user_stage_info", "clear_floor"), s.clearFloor);
        EXPECT_EQ(reply.intAt("user_stage_info", "last_play_stage"), s.stage);
    }
    EXPECT_EQ(finishRun(1, 3, 0, 0).resultCode, kNotPossible);
}

TEST_F(MainRoadTest, CapsulesFillTheTownAndTheItemList) {
    // Rabbits (rarity 1) may be held twice; the third one does not fit.
    WireReply reply = finishRun(1, 0, 0, 0, "1", "1,1,1", "2");
    ASSERT_TRUE(reply.ok()) << reply.text;
    struct Row {
        int type;
        // True for the first find of its type and false for the repeats, even within one reply.
        bool isNew;
        // 1 when the find was taken, 2 when there was no room for it.
        int get;
    };
    auto expectRows = [&](const char* key, std::initializer_list<Row> rows) {
        SCOPED_TRACE(key);
        const rapidjson::Value* list = reply.member(key);
        // This ASSERT and the size check below guard the indexing. They leave just the lambda, so
        // the checks after the call still run.
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Size(), rows.size());
        rapidjson::SizeType i = 0;
        for (const Row& row : rows) {
            EXPECT_EQ((*list)[i]["type"].GetInt(), row.type) << i;
            EXPECT_EQ((*list)[i]["new"].GetBool(), row.isNew) << i;
            EXPECT_EQ((*list)[i]["get"].GetInt(), row.get) << i;
            ++i;
        }
    };
    // Three rabbits: the first is new and taken, the second is taken, and the third finds both
    // places used, so its get is 2 and the count below stays at 2.
    expectRows("get_animal_info", {{1, true, 1}, {1, false, 1}, {1, false, 2}});
    expectRows("get_plant_info", {{2, true, 1}});
    // The row names the item that came out of the box: treasure box 1 gave item 2, which the item
    // list then shows with count 1.
    expectRows("get_treasure_info", {{2, true, 1}});
    // The user's animals and plants come as maps with the id as a text key, unlike the world lists
    // below, which are arrays.
    EXPECT_EQ((*reply.member("user_animal_info"))["1"]["count"].GetInt(), 2);
    EXPECT_EQ((*reply.member("user_plant_info"))["2"]["count"].GetInt(), 1);
    EXPECT_EQ(itemCount(reply, 2), 1);
    const rapidjson::Value& animals = *reply.member("world_animal_info");
    // Two animals of one type in one town share a row, and its count tells them apart from a
    // single one.
    ASSERT_EQ(animals.Size(), 1u);
    EXPECT_EQ(animals[0]["stage"].GetInt(), 1);
    EXPECT_EQ(animals[0]["count"].GetInt(), 2);
    const rapidjson::Value& plants = *reply.member("world_plant_info");
    ASSERT_EQ(plants.Size(), 1u);
    EXPECT_EQ(plants[0]["plant_id"].GetInt(), 2);
    EXPECT_EQ(plants[0]["fruit"].Size(), 1u) << "a result ripens one fruit on every plant";
    // A list entry that is not a number makes the whole request a bad field, even after a good
    // first entry.
    EXPECT_EQ(finishRun(1, 0, 0, 0, "1,x").resultCode, kBadField);
}

TEST_F(MainRoadTest, GiveUpNeedsAStartedQuest) {
    const char* giveUp = R"({"stage":1,"floor":0,"exp":30,"gold":0})";
    // Nothing has been started yet, so there is no quest to give up.
    EXPECT_EQ(client().call("GiveUpQuest", giveUp).resultCode, kQuestEnded);
    ASSERT_TRUE(client().call("StartQuest", quest(1, 0)).ok());
    WireReply reply = client().call("GiveUpQuest", giveUp);
    ASSERT_TRUE(reply.ok());
    // Giving up still credits the experience gathered so far.
    EXPECT_EQ(reply.intAt("quest_clear_info", "now_exp"), 30);
    // The first give-up ended the quest, so the same request sent again is refused and cannot
    // credit its 30 experience twice.
    EXPECT_EQ(client().call("GiveUpQuest", giveUp).resultCode, kQuestEnded);
    // An accepted continue needs a quest under way just as the give-up does.
    EXPECT_EQ(
        client().call("SendContinueResult", R"({"stage":1,"floor":0,"continue":1,"type":0})").resultCode,
        kQuestEnded);
    // The declined continue sent with the give-up may come in after it.
    EXPECT_TRUE(client().call("SendContinueResult", R"({"stage":1,"floor":0,"continue":0,"type":0})").ok());
}

TEST_F(MainRoadTest, ItemsBoughtUsedAndSold) {
    // Three pieces cost 600 and a new account has 100 coins.
    EXPECT_EQ(client().call("BuyItem", R"({"shop_id":2,"buy_count":3})").resultCode, kGoldShort);
    earn(1000);  // coin 1100
    WireReply bought = client().call("BuyItem", R"({"shop_id":2,"buy_count":3})");
    ASSERT_TRUE(bought.ok()) << bought.text;
    // 1100 coins less 3 x 200 leaves 500.
    EXPECT_EQ(bought.intAt("user_info", "coin"), 500);
    EXPECT_EQ(itemCount(bought, 2), 3);

    // These run with three of item 2 held, so selling four is one too many and item 4 is not held
    // at all. A zero count is a bad field, while the rest are well-formed requests that the rules
    // do not allow.
    const CommandCase refused[] = {
        {"not for sale", "BuyItem", R"({"shop_id":90001,"buy_count":1})", kNotPossible},
        {"no such item", "BuyItem", R"({"shop_id":777,"buy_count":1})", kNotPossible},
        {"count zero", "BuyItem", R"({"shop_id":2,"buy_count":0})", kBadField},
        {"use what is not held", "UseItem", R"({"user_item_id":4})", kNotPossible},
        {"sell more than held", "SellItem", R"({"user_item_id":2,"sell_count":4})", kNotPossible},
    };
    for (const CommandCase& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client().call(c.command, c.data).resultCode, c.expected);
    }
    WireReply used = client().call("UseItem", R"({"user_item_id":2})");
    ASSERT_TRUE(used.ok());
    EXPECT_EQ(itemCount(used, 2), 2);
    WireReply sold = client().call("SellItem", R"({"user_item_id":2,"sell_count":2})");
    ASSERT_TRUE(sold.ok());
    // 500 coins plus 2 x 80 for the sale. The sum also shows that none of the refused requests
    // above charged anything.
    EXPECT_EQ(sold.intAt("user_info", "coin"), 660);
    EXPECT_EQ(itemCount(sold, 2), 0) << "an item used up stays listed with count 0";
    ASSERT_TRUE(client().call("BuyItem", R"({"shop_id":12,"buy_count":1})").ok());
    EXPECT_EQ(client().call("SellItem", R"({"user_item_id":12,"sell_count":1})").resultCode, kNotPossible)
        << "a sell flag forbids selling";
}

// The game lists the first costume and the first armour for every player and its choosers offer them as
// the default look, so they are worn without being held; any other look must be held, and of its kind.
TEST_F(MainRoadTest, TheFirstCostumeAndArmourAreWornWithoutBeingHeld) {
    // The rows run in order on one account, and the state they leave is checked after the loop.
    // Each refused row therefore also tests that a refusal changes nothing.
    const CommandCase cases[] = {
        {"the first costume", "ChangeCustomizeUser", R"({"avatar_id":80001,"user_gender":1})", kOk},
        {"a costume not held", "ChangeCustomizeUser", R"({"avatar_id":80002,"user_gender":1})", kNotPossible},
        {"the first armour as a costume", "ChangeCustomizeUser", R"({"avatar_id":90001,"user_gender":0})",
         kNotPossible},
        {"the first armour", "ChangeCustomizeGiant", R"({"user_armor_id":90001,"pattern_no":1})", kOk},
        {"the first costume as armour", "ChangeCustomizeGiant", R"({"user_armor_id":80001,"pattern_no":1})",
         kNotPossible},
        {"none", "ChangeCustomizeGiant", R"({"user_armor_id":0,"pattern_no":2})", kOk},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client().call(c.command, c.data).resultCode, c.expected);
    }
    // The look must be the one from the first accepted row. The refused costume with gender 0 must
    // not have changed the gender, and pattern 1 keeps its armour although a later row clears
    // pattern 2.
    server().withAccounts([&](AccountStore& store) {
        const Account* a = store.findBySession(client().session);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->costumeId, 80001);
        EXPECT_EQ(a->gender, 1);
        EXPECT_EQ(a->guardianUnits[1].armorId, 90001);
        EXPECT_EQ(a->itemCount(80001), 0) << "wearing it gives nothing";
    });
}

TEST_F(MainRoadTest, ItemCountIsCapped) {
    earn(100000);
    // Buys up to the cap of 999 in one request, which costs 999 x 50 = 49950 of the 100100 coins.
    ASSERT_TRUE(client().call("BuyItem", R"({"shop_id":12,"buy_count":999})").ok());
    // 50150 coins are left, so gold is not what stops this purchase. The balance check below shows
    // that it was not charged.
    EXPECT_EQ(client().call("BuyItem", R"({"shop_id":12,"buy_count":1})").resultCode, kItemFull);
    EXPECT_EQ(user("coin"), 100100 - 999 * 50);
}

TEST_F(MainRoadTest, DiamondsSpentAndBought) {
    // The new account's 5 free diamonds pay the continue (4 in the test tables) and one refill (1).
    WireReply used = client().call("UseStone", R"({"use_type":1})");
    ASSERT_TRUE(used.ok());
    // 5 - 4 = 1, which is just enough for the refill that follows.
    EXPECT_EQ(used.intAt("user_info", "free_stone"), 1);
    WireReply refill = client().call("UseStone", R"({"use_type":2})");
    ASSERT_TRUE(refill.ok()) << "one diamond pays the refill the client offers for one";
    EXPECT_EQ(refill.intAt("user_info", "free_stone"), 0);
    EXPECT_EQ(client().call("UseStone", R"({"use_type":2})").resultCode, kDiamondShort);
    // The account has no diamonds here, yet the answer is not kDiamondShort: the kind of use is
    // judged before the balance.
    EXPECT_EQ(client().call("UseStone", R"({"use_type":3})").resultCode, kNotPossible);

    // The Android form of a purchase: purchase_info is itself JSON text, so its quotes are escaped
    // inside the outer string, and a signature goes with it. The iOS form further down sends a
    // single receipt instead.
    const char* android =
        R"({"shop_id":1001,"purchase_info":"{\"orderId\":\"o-1\"}","signature":"sig","debug_flag":0})";
    WireReply bought = client().call("BuyStone", android);
    ASSERT_TRUE(bought.ok()) << bought.text;
    EXPECT_EQ(bought.intAt("user_info", "payment_stone"), 10);
    EXPECT_EQ(bought.intAt("user_info", "now_money"), 120);
    // Asserted before the first row is read.
    ASSERT_EQ(bought.member("purchase_info")->Size(), 1u);
    EXPECT_EQ((*bought.member("purchase_info"))[0]["add_num"].GetInt(), 10);
    EXPECT_EQ(client().call("BuyStone", android).resultCode, kReceiptCredited) << "a receipt counts once";
    // The repeated receipt was refused, so the balance must still show a single credit of 10.
    EXPECT_EQ(user("payment_stone"), 10);
    EXPECT_EQ(client()
                  .call("BuyStone", R"({"shop_id":1003,"purchase_info":"p","signature":"s","debug_flag":0})")
                  .resultCode,
              kNotPossible);
    WireReply ios = client().call("BuyStone", R"({"shop_id":2,"receipt":"ios-receipt","debug_flag":0})");
    ASSERT_TRUE(ios.ok());
    // Shop row 2 adds 60 to the 10 bought before.
    EXPECT_EQ(ios.intAt("user_info", "payment_stone"), 70);
    // Paid diamonds are spent after the free ones.
    ASSERT_TRUE(client().call("UseStone", R"({"use_type":4})").ok());
    // No free diamonds are left, so the price of 5 comes out of the paid ones: 70 - 5 = 65.
    EXPECT_EQ(user("payment_stone"), 65);
}

// Diamond prices follow the recovery tables: the continue is the price of the row that diamond row 0
// names, the refill the row whose recovery restores stamina. Without a price the continue is not sold and
// the refill costs the one diamond the recovery popup asks.
TEST_F(MainRoadTest, DiamondPricesComeFromTheRecoveryTables) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* recoverDiamond;  // null: the table is left out
        int continueCost;            // -1: refused
        int refillCost;
    };
    // In the first table row 0 has recovery_id 2, so the continue takes the price of the row at
    // position 2, which is 2, and not the 9 beside the name. The refill takes the row with
    // recovery_id 1, which costs 3. In the second table row 0 names itself, giving 1, and the
    // stamina row sits last with 4.
    const Case cases[] = {
        {"continue names row 2",
         R"([{"recovery_id":2,"use_num":9},{"recovery_id":1,"use_num":3},{"recovery_id":0,"use_num":2}])", 2,
         3},
        {"refill is the stamina row, wherever it sits",
         R"([{"recovery_id":0,"use_num":1},{"recovery_id":2,"use_num":7},{"recovery_id":1,"use_num":4}])", 1,
         4},
        {"no stamina row", R"([{"recovery_id":0,"use_num":3}])", 3, 1},
        {"no table", nullptr, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index in cases makes the directory name, so each case has one of its own.
        const fs::path assets = fs::path(::testing::TempDir()) / ("i15-prices-" + std::to_string(&c - cases));
        // Clears what an earlier run may have left when an ASSERT ended it before the removal at
        // the end of the loop.
        fs::remove_all(assets);
        fs::create_directories(assets);
        // Copying a directory without options takes the files directly inside it. The parent has
        // to exist first, because the copy creates just the last directory.
        fs::copy(fs::path(testMasterAssets()) / "master", assets / "master");
        // Removed for every case, so the case with a null table really runs without one and the
        // others see their own rows.
        fs::remove(assets / "master" / "recover_diamond.json");
        if (c.recoverDiamond != nullptr)
            std::ofstream(assets / "master" / "recover_diamond.json") << c.recoverDiamond;
        LoopbackServerOptions options = testOptions();
        options.assetsDir = assets.string();
        // The table must be in place before the server starts with this directory. The account is
        // created after each start, so every case begins with 5 free diamonds.
        startServer(options);
        ASSERT_TRUE(client().createAccount("token-P").ok());
        // Use 1 is the continue and use 2 the refill. Both run on the same account, one after the
        // other.
        for (const auto& [use, cost] : {std::pair{1, c.continueCost}, std::pair{2, c.refillCost}}) {
            SCOPED_TRACE(use);
            // 5 free diamonds, then 10 paid, so every price fits and the loss is exact.
            ASSERT_TRUE(client()
                            .call("BuyStone", R"({"shop_id":1,"receipt":"r-)" + std::string(c.name) +
                                                  std::to_string(use) + R"(","debug_flag":0})")
                            .ok());
            // Free and paid diamonds are added up, so the check does not depend on which kind
            // pays. The receipt above carries the case and the use because a receipt is credited
            // just once.
            const int before = user("free_stone") + user("payment_stone");
            WireReply paid = client().call("UseStone", R"({"use_type":)" + std::to_string(use) + "}");
            EXPECT_EQ(paid.resultCode, cost < 0 ? kNotPossible : kOk);
            // A refused use must cost nothing, so the marker -1 is raised to 0 here.
            EXPECT_EQ(before - user("free_stone") - user("payment_stone"), std::max(cost, 0));
        }
        fs::remove_all(assets);
    }
}

// A refill after an item (type 0) or after diamonds (type 1): recovery 1 fills stamina and recovery 3 the
// world's mana to their limits, as the client has written them locally, and leaves the other gauge as it
// was. Recovery 2 is no report the client sends. Each refill here is paid first (one of the five
// diamonds); a refused one leaves its payment to the next.
TEST_F(MainRoadTest, RecoveryShowsTheFullGauge) {
    // The limits are read from the account and not written as numbers, since the later checks
    // compare against exactly these values.
    const int maxStamina = user("max_stamina");
    const int maxMana = user("max_mana");
    struct Case {
        const char* report;
        int expected;
        const char* fills;  // the gauge at its limit afterwards; nullptr for none
    };
    const Case cases[] = {
        {R"({"recovery":1,"type":0})", kOk, "stamina"},
        {R"({"recovery":1,"type":1})", kOk, "stamina"},
        {R"({"recovery":3,"type":1})", kOk, "mana"},
        {R"({"recovery":2,"type":1})", kNotPossible, nullptr},
        {R"({"recovery":1,"type":2})", kBadField, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // Spends 5 stamina, and the line below lowers the mana in the store, so both gauges start
        // under their limits and a wrong refill of either would show.
        ASSERT_TRUE(client().call("StartQuest", quest(1, 0)).ok());
        server().withAccounts([&](AccountStore& store) { store.findBySession(client().session)->mana = 10; });
        ASSERT_LT(user("stamina"), maxStamina);
        // Pays for the refill reported next. The payment alone moves no gauge, which the refused
        // cases confirm by finding stamina still 5 short.
        ASSERT_TRUE(client().call("UseStone", R"({"use_type":2})").ok());
        WireReply reply = client().call("SendStaminaResult", c.report);
        EXPECT_EQ(reply.resultCode, c.expected);
        const bool stamina = c.fills != nullptr && std::string(c.fills) == "stamina";
        const bool mana = c.fills != nullptr && std::string(c.fills) == "mana";
        // Both gauges are checked in every case: the one named by the row must be full and the
        // other must still hold its lowered value.
        EXPECT_EQ(user("stamina"), stamina ? maxStamina : maxStamina - 5);
        EXPECT_EQ(user("mana"), mana ? maxMana : 10);
        if (c.fills != nullptr) {
            // The reply to the report must itself show the full gauge, not just a later status.
            EXPECT_EQ(reply.intAt("user_info", c.fills), stamina ? maxStamina : maxMana);
        }
        // A refused report leaves its payment owed, and the next refill takes it; an accepted one took it.
        EXPECT_EQ(client().call("SendStaminaResult", R"({"recovery":1,"type":1})").resultCode,
                  c.expected == kOk ? kNotPossible : kOk);
        // Puts stamina back to its limit so that the next start again leaves exactly 5 missing.
        // After the mana case, for example, it would otherwise stand at 45 and fall to 40.
        server().withAccounts(
            [&](AccountStore& store) { store.findBySession(client().session)->stamina = maxStamina; });
    }
}

TEST_F(MainRoadTest, WelcomePresentIsReceivedOnce) {
    WireReply box = client().call("GetPresentBoxList", R"({"page":1,"category":0})");
    ASSERT_TRUE(box.ok());
    const rapidjson::Value& mails = *box.member("mail_info");
    ASSERT_EQ(mails.MemberCount(), 1u);
    // The mails form a map, so the single one is taken from its first member without knowing its
    // key.
    const rapidjson::Value& mail = mails.MemberBegin()->value;
    EXPECT_EQ(mail["free_gem_count"].GetInt(), 5);
    EXPECT_EQ(box.intAt("user_info", "max_present_count"), 1);
    // The mail's id is taken from the list just received. With is_all at 0 the request opens this
    // one mail.
    const std::string open = R"({"mail_id":)" + std::to_string(mail["id"].GetInt()) +
                             R"(,"page":1,"category":0,"is_all":0,"stage":1,"stb":0})";
    WireReply opened = client().call("OpenMail", open);
    ASSERT_TRUE(opened.ok());
    // The 5 diamonds of the new account plus the 5 of the mail.
    EXPECT_EQ(opened.intAt("user_info", "free_stone"), 10);
    // The opened mail leaves the list, and opening it again by its id is refused, so its diamonds
    // cannot be paid twice.
    EXPECT_EQ(opened.member("mail_info")->MemberCount(), 0u);
    EXPECT_EQ(client().call("OpenMail", open).resultCode, kNotPossible);
}

TEST_F(MainRoadTest, HarvestPaysTheFruitOnce) {
    ASSERT_TRUE(finishRun(1, 0, 0, 0, "", "", "1").ok());  // apple tree, one apple
    WireReply check = client().call("CheckHarvest");
    ASSERT_TRUE(check.ok());
    EXPECT_TRUE((*check.member("harvest_check_info"))["is_harvest"].GetBool());
    EXPECT_TRUE((*check.member("user_info"))["is_harvest"].GetBool());
    // Read after the run and before the harvest, so the difference below is the harvest's pay
    // alone.
    const int before = user("coin");
    WireReply harvest = client().call("GetHarvestHistory");
    ASSERT_TRUE(harvest.ok()) << harvest.text;
    const rapidjson::Value& history = *harvest.member("harvest_history_info");
    ASSERT_EQ(history.Size(), 1u);
    EXPECT_EQ(history[0]["stage"].GetInt(), 1);
    // One apple is worth 30 coins.
    EXPECT_EQ(history[0]["price"].GetInt(), 30);
    EXPECT_EQ(harvest.intAt("harvest_result_info", "price"), 30);
    EXPECT_EQ(harvest.intAt("harvest_result_info", "before_money"), before);
    EXPECT_EQ(harvest.intAt("user_info", "coin"), before + 30);
    EXPECT_FALSE((*client().call("CheckHarvest").member("harvest_check_info"))["is_harvest"].GetBool());
    // Asked again with no fruit: nothing is paid, and the history still shows the last harvest (the
    // world map's harvest icon shows it after the loading scene collected it).
    WireReply again = client().call("GetHarvestHistory");
    ASSERT_TRUE(again.ok()) << again.text;
    // The pay of this call is 0 while the history still shows 30: the two members answer different
    // questions and must not be derived from each other.
    EXPECT_EQ(again.intAt("harvest_result_info", "price"), 0);
    EXPECT_EQ(again.intAt("user_info", "coin"), before + 30);
    const rapidjson::Value& kept = *again.member("harvest_history_info");
    ASSERT_EQ(kept.Size(), 1u);
    EXPECT_EQ(kept[0]["price"].GetInt(), 30);
    // The next fruit makes a new history of its own.
    ASSERT_TRUE(finishRun(1, 0, 0, 0).ok());
    WireReply next = client().call("GetHarvestHistory");
    ASSERT_EQ(next.member("harvest_history_info")->Size(), 1u);
    EXPECT_EQ((*next.member("harvest_history_info"))[0]["price"].GetInt(), 30);
    // Two apples in all at 30 each. The call in between that found no fruit added nothing.
    EXPECT_EQ(next.intAt("user_info", "coin"), before + 60);
}

TEST_F(MainRoadTest, ATownHoldsFortyFivePlantsOnItsSevenBlocks) {
    // 46 apple trees found in one run: the town's 45 places take 45, the last does not fit.
    std::string plants;
    // Builds "1,1,...,1" with 46 entries, with a comma before each one but the first.
    for (int n = 0; n < 46; ++n) plants += n == 0 ? "1" : ",1";
    WireReply reply = finishRun(1, 0, 0, 0, "", "", plants.c_str());
    ASSERT_TRUE(reply.ok()) << reply.text;
    const rapidjson::Value& got = *reply.member("get_plant_info");
    ASSERT_EQ(got.Size(), 46u);
    // Finds are placed in the order of the list, so entries 0 to 44 are taken and entry 45 reports
    // 2 for no room.
    for (rapidjson::SizeType n = 0; n < 46; ++n) EXPECT_EQ(got[n]["get"].GetInt(), n < 45 ? 1 : 2) << n;
    EXPECT_EQ((*reply.member("user_plant_info"))["1"]["count"].GetInt(), 45);
    // Seven places on every block, three on the centre block (3), each taken once.
    std::map<int, std::set<int>> places;
    for (const auto& row : reply.member("world_plant_info")->GetArray()) {
        EXPECT_EQ(row["stage"].GetInt(), 1);
        // insert() reports false in second when the position is already in the block's set, so two
        // plants on one place fail here.
        EXPECT_TRUE(places[row["block_no"].GetInt()].insert(row["position"].GetInt()).second);
    }
    ASSERT_EQ(places.size(), 7u);
    for (const auto& [block, taken] : places) {
        // Six blocks of 7 and the centre block with 3 make the 45 places.
        const int count = block == 3 ? 3 : 7;
        EXPECT_EQ(static_cast<int>(taken.size()), count) << block;
        // The set is ordered, so rbegin() is the highest position. Together with the number of
        // distinct places it shows that positions run from 0 to count - 1 without a gap.
        EXPECT_EQ(*taken.rbegin(), count - 1) << block;
    }
    // Places beyond a block's, and blocks beyond the town's, take no plant.
    struct Place {
        int block;
        int position;
        int code;
    };
    // Each refused place is the first one past a limit: position 3 on the centre block, block 7
    // after blocks 0 to 6, and position 7 on an ordinary block. Position 6 of block 2 is the last
    // one allowed.
    for (const Place& place : {Place{3, 3, kNotPossible}, Place{7, 0, kNotPossible},
                               Place{6, 7, kNotPossible}, Place{2, 6, kOk}}) {
        const std::string data = R"({"plant_id":2,"stage":2,"block":)" + std::to_string(place.block) +
                                 R"(,"position":)" + std::to_string(place.position) + "}";
        EXPECT_EQ(client().call("ReplacePlant", data).resultCode, place.code) << data;
    }
}

TEST_F(MainRoadTest, FriendsRequestAcceptAndLimit) {
    const int me = user("user_id");
    // A second player on the same server, with its own session, so both sides of a friendship can
    // be seen.
    WireClient other(server().port(), kTestKey);
    ASSERT_TRUE(other.createAccount("token-O", "other").ok());
    const int otherId = other.call("GetPlayerStatus").intAt("user_info", "user_id");

    // A user cannot send a request to itself.
    EXPECT_EQ(client().call("SendFriendRequest", R"({"user_id":)" + std::to_string(me) + "}").resultCode,
              kNotPossible);
    ASSERT_TRUE(client().call("SendFriendRequest", R"({"user_id":)" + std::to_string(otherId) + "}").ok());
    // The first request is still open, so a second one to the same user is refused.
    EXPECT_EQ(client().call("SendFriendRequest", R"({"user_id":)" + std::to_string(otherId) + "}").resultCode,
              kNotPossible);
    WireReply incoming = other.call("GetFriendList");
    const rapidjson::Value& requested = *incoming.member("friend_requested_info");
    ASSERT_EQ(requested.Size(), 1u);
    EXPECT_EQ(requested[0]["user_id"].GetInt(), me);
    // A request is accepted by the id of its row, not by the user_id of the sender.
    WireReply accepted =
        other.call("AcceptFriendRequest", R"({"id":)" + std::to_string(requested[0]["id"].GetInt()) + "}");
    ASSERT_TRUE(accepted.ok()) << accepted.text;
    EXPECT_EQ(accepted.member("friend_info")->Size(), 1u);
    EXPECT_EQ(accepted.intAt("user_info", "friend_count"), 1);
    // The friendship must show on the sender's side too, though the sender did nothing after
    // asking.
    EXPECT_EQ((*client().call("GetFriendList").member("friend_info"))[0]["user_id"].GetInt(), otherId);

    WireClient third(server().port(), kTestKey);
    ASSERT_TRUE(third.createAccount("token-T", "third").ok());
    const int thirdId = third.call("GetPlayerStatus").intAt("user_info", "user_id");
    // The game's search field takes exactly eight digits: an id of any other length cannot be searched.
    for (const int id : {me, otherId, thirdId}) EXPECT_EQ(std::to_string(id).size(), 8u) << id;
    // The account already has one friend, so a limit of 1 set in the store makes it full without
    // creating many users.
    server().withAccounts([&](AccountStore& store) { store.find(me)->friendMax = 1; });
    EXPECT_EQ(client().call("SendFriendRequest", R"({"user_id":)" + std::to_string(thirdId) + "}").resultCode,
              kFriendFull);

    // The lists show the other user by "user_name" and "user_level", with the partner animal.
    ASSERT_TRUE(finishRun(1, 0, 120, 0, "", "1").ok());
    // The run before this gave 120 experience, which passes the 100 of level 1, and one animal of
    // type 1. The rows below must show both: level 2 and a partner with count 1.
    ASSERT_TRUE(client().call("SetFriendAnimal", R"({"animal_id":1})").ok());
    // Kept in a variable because friendRow refers into this reply. A reference into a temporary
    // reply would be left dangling after the statement.
    const WireReply friendList = other.call("GetFriendList");
    const rapidjson::Value& friendRow = (*friendList.member("friend_info"))[0];
    EXPECT_STREQ(friendRow["user_name"].GetString(), "zu");
    EXPECT_EQ(friendRow["user_level"].GetInt(), 2);
    EXPECT_EQ(friendRow["friend_animal_id"].GetInt(), 1);
    EXPECT_EQ(friendRow["friend_animal_count"].GetInt(), 1);
    ASSERT_TRUE(third.call("SendFriendRequest", R"({"user_id":)" + std::to_string(otherId) + "}").ok());
    const WireReply sentList = third.call("GetFriendList");
    // The sender finds its open request under "friend_request_info", the receiver under
    // "friend_requested_info".
    const rapidjson::Value& sentRow = (*sentList.member("friend_request_info"))[0];
    EXPECT_STREQ(sentRow["user_name"].GetString(), "other");
    EXPECT_EQ(sentRow["user_level"].GetInt(), 1);

    WireReply search = third.call("SearchUser", R"({"user_id":)" + std::to_string(me) + "}");
    // The search result names its members "name", "level" and "animal_id", unlike the rows of the
    // friend lists.
    EXPECT_STREQ((*search.member("search_user_info"))["name"].GetString(), "zu");
    EXPECT_EQ((*search.member("search_user_info"))["level"].GetInt(), 2);
    EXPECT_EQ((*search.member("search_user_info"))["animal_id"].GetInt(), 1);
    // An id that belongs to nobody gives an empty object, not a missing member.
    EXPECT_EQ(third.call("SearchUser", R"({"user_id":1})").member("search_user_info")->MemberCount(), 0u);
}

TEST_F(MainRoadTest, DailyLoginBonusOncePerDay) {
    const int64_t day = 19000;
    // One hour into day 19000, counted in days of 86400 seconds. The clock is fixed so that the
    // test cannot run across midnight.
    server().setFixedTime(day * 86400 + 3600);
    const int coin = user("coin");
    // The world loading scene asks for the bonus only while "first_login" says today's is still due.
    EXPECT_TRUE((*status().member("user_info"))["first_login"].GetBool());
    WireReply first = client().call("GetLoginBonus");
    // The reply that pays the bonus already shows it as no longer due.
    EXPECT_FALSE((*first.member("user_info"))["first_login"].GetBool());
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(first.member("bonus_info")->Size(), 1u);
    EXPECT_EQ((*first.member("bonus_info"))[0]["money_count"].GetInt(), 500);
    EXPECT_EQ(first.intAt("user_info", "coin"), coin + 500);
    EXPECT_EQ(first.envelope["server_time"].GetInt64(), day * 86400 + 3600);

    WireReply again = client().call("GetLoginBonus");
    // Asking again on the same day succeeds with an empty list and pays nothing.
    EXPECT_EQ(again.member("bonus_info")->Size(), 0u);
    EXPECT_EQ(again.intAt("user_info", "coin"), coin + 500);
    // Announces the bonus of the following day, one free diamond.
    EXPECT_EQ((*again.member("next_bonus_info"))[0]["free_gem_count"].GetInt(), 1);

    // The first second of the next day, 23 hours after the first bonus: what counts is the change
    // of day, not a full 24 hours.
    server().setFixedTime((day + 1) * 86400);
    EXPECT_TRUE((*status().member("user_info"))["first_login"].GetBool()) << "a new day";
    WireReply next = client().call("GetLoginBonus");
    ASSERT_EQ(next.member("bonus_info")->Size(), 1u);
    // The second login day in the account's count, not a date.
    EXPECT_EQ((*next.member("bonus_info"))[0]["day"].GetInt(), 2);
}

// Six clients buy for one session at the same time. If two requests read the same balance and both
// wrote back their own result, a purchase would be lost and the sums at the end would not match.
TEST_F(MainRoadTest, ConcurrentRequestsOnOneAccountAreSerialised) {
    earn(100000);
    const int coin = user("coin");
    constexpr int kThreads = 6;
    constexpr int kBuys = 20;
    // Copied before the threads start, so they do not read the fixture's client while running.
    const std::string session = client().session;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Each thread has its own client and connection, and the shared session makes them act
            // on the same account.
            WireClient parallel(server().port(), kTestKey);
            parallel.session = session;
            for (int i = 0; i < kBuys; ++i)
                EXPECT_TRUE(parallel.call("BuyItem", R"({"shop_id":2,"buy_count":1})").ok());
        });
    }
    // All threads must have finished before the totals are read, and a std::thread destroyed
    // without being joined would end the program.
    for (std::thread& thread : threads) thread.join();
    WireReply items = client().call("GetItemList");
    // 6 x 20 = 120 purchases must all be counted.
    EXPECT_EQ(itemCount(items, 2), kThreads * kBuys);
    // 120 purchases at 200 coins each take 24000 coins, well within the 100100 the account held,
    // so none may fail for lack of gold.
    EXPECT_EQ(user("coin"), coin - kThreads * kBuys * 200);
}

}  // namespace
}  // namespace loopback::testing
