// The server's side of the money rule over loopback HTTP, on the test master data: a run is paid once and
// only after its start, for the stage and floor started; a refill only against a payment accepted for its
// kind; the stamina extension at the master data's price and amount; the month's spending from the
// current month; and tutorial steps that only go on. Every refusal leaves the account as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/system/support/TemporaryFolder.h"
#include "server/ResultCode.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

// runResult with its default floor and stage 1 names this same run, so the two must change
// together or the results sent after this start are refused with kQuestEnded.
constexpr const char* kStart = R"({"stage":1,"floor":0,"assistant_user_id":0,"pattern_no":0})";

// Only stage, floor and gold vary; exp stays 10 in every result. For example, runResult(1, 50)
// reports stage 1, floor 0 and 50 gold, which moves the coin by exactly 50 when it is paid.
std::string runResult(int stage, int gold, int floor = 0) {
    return R"({"stage":)" + std::to_string(stage) + R"(,"floor":)" + std::to_string(floor) +
           R"(,"exp":10,"gold":)" + std::to_string(gold) +
           R"(,"treasure_box":"","animal_capsule":"","plant_capsule":"","stb":0})";
}
constexpr const char* kGiveUp = R"({"stage":1,"floor":0,"exp":10,"gold":0})";
constexpr const char* kRefill = R"({"recovery":1,"type":1})";

// Tests check through two views of the same account: user() asks the server over the wire, while
// prepare() reaches the stored record directly. Each test starts from its own new account.
class MoneyRulesTest : public ServerTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the next line already talks through client().
        ServerTest::SetUp();
        // A fatal failure here keeps the test body from running, so no test goes on without an
        // account.
        ASSERT_TRUE(client().createAccount("token-M").ok());
    }
    // Every call sends a fresh GetPlayerStatus, so a value to compare against must be read into a
    // variable before the command under test is sent.
    int user(const char* key) { return client().call("GetPlayerStatus").intAt("user_info", key); }
    // Used both to set fields before a command and to read them back afterwards. The account is
    // looked up by the client's current session each time, so it also finds the new account after
    // restartWithAManaDrink.
    void prepare(const std::function<void(Account&)>& change) {
        server().withAccounts([&](AccountStore& store) {
            Account* a = store.findBySession(client().session);
            // A failed ASSERT only leaves this lambda: change is skipped, the failure is recorded,
            // and the calling test carries on.
            ASSERT_NE(a, nullptr);
            change(*a);
        });
    }
    // The sum is compared so that a check on a price does not depend on which of the two balances
    // it was taken from.
    int stones() { return user("free_stone") + user("payment_stone"); }

    // The server again, on the test tables with a mana drink (item 14, a recovery of the world-mana kind)
    // added, and a new account on it.
    void restartWithAManaDrink() {
        // The change is made in a copy of the tables, so the shared test assets stay as they are
        // for the other tests.
        const std::filesystem::path master = std::filesystem::path(tables_.path()) / "master";
        std::filesystem::copy(std::filesystem::path(testMasterAssets()) / "master", master);
        rapidjson::Document items;
        {
            // The inner block closes the input file before the same path is truncated and
            // rewritten below. Parse copies the strings it keeps, so items stays valid after text
            // is gone.
            std::ifstream in(master / "item.json");
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            items.Parse(text.c_str());
        }
        ASSERT_TRUE(items.IsArray());
        rapidjson::Value drink(rapidjson::kObjectType);
        // The new row starts as a clone of the first item so that it has every column the table
        // has. AddMember moves names and values out of its source, so the loop empties the clone
        // and not the table's own row.
        rapidjson::Value copy(items[0], items.GetAllocator());
        for (auto& member : copy.GetObject())
            drink.AddMember(member.name, member.value, items.GetAllocator());
        // These assignments replace members that came with the clone; operator[] does not add a
        // missing one.
        drink["id"] = 14;
        drink["type"] = 15;
        drink["category_id"] = 3;
        items.PushBack(drink, items.GetAllocator());
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        items.Accept(writer);
        // The temporary stream is closed at the end of this statement, so the whole table is on
        // disk before the server starts on it.
        std::ofstream(master / "item.json", std::ios::trunc) << text.GetString();
        LoopbackServerOptions options = testOptions();
        options.assetsDir = tables_.path();
        // The client goes before the server it talks to, and the old server before the next one is
        // started.
        client_.reset();
        server_.reset();
        startServer(options);
        ASSERT_TRUE(client().createAccount("token-M").ok());
    }

    // Held by the fixture and not by the helper, because the restarted server's assetsDir points
    // here for the rest of the test.
    testsupport::TemporaryFolder tables_;
};

// The steps share one account and build on each other, so their order matters. A step with an
// empty name continues the one above it.
TEST_F(MoneyRulesTest, ARunIsPaidOnceAndOnlyAfterItsStart) {
    struct Step {
        const char* name;
        const char* command;
        std::string data;
        int code;
        // A running total: 100, then 150 after the 50 gold of stage 1, 170 after the tutorial's
        // 20, and 190 once stage 0 has been started and paid again.
        int coinAfter;  // from 100
    };
    const Step steps[] = {
        {"a result with no start", "GetQuestResult", runResult(1, 50), kQuestEnded, 100},
        {"the started run's result", "StartQuest", kStart, kOk, 100},
        {"", "GetQuestResult", runResult(1, 50), kOk, 150},
        {"the same result again", "GetQuestResult", runResult(1, 50), kQuestEnded, 150},
        {"a give-up after the result", "GiveUpQuest", kGiveUp, kQuestEnded, 150},
        {"a give-up, then a result for it", "StartQuest", kStart, kOk, 150},
        {"", "GiveUpQuest", kGiveUp, kOk, 150},
        {"", "GetQuestResult", runResult(1, 50), kQuestEnded, 150},
        {"the tutorial's first run, played without a start", "GetQuestResult", runResult(0, 20), kOk, 170},
        {"the tutorial's run reported twice", "GetQuestResult", runResult(0, 20), kQuestEnded, 170},
        {"stage 0 started as any run", "StartQuest",
         R"({"stage":0,"floor":0,"assistant_user_id":0,"pattern_no":0})", kOk, 170},
        {"", "GetQuestResult", runResult(0, 20), kOk, 190},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.name) + " " + s.command);
        // Read before the command because the refused results also carry exp 10, which would show
        // here if it were paid.
        const int experience = user("experience");
        const WireReply reply = client().call(s.command, s.data);
        EXPECT_EQ(reply.resultCode, s.code) << reply.text;
        EXPECT_EQ(user("coin"), s.coinAfter);
        if (s.code != kOk) {
            EXPECT_EQ(user("experience"), experience) << "a refusal pays nothing";
        }
    }
}

// A result names the stage and floor it pays; only the started ones are paid, and a result for any other
// opens nothing.
TEST_F(MoneyRulesTest, ARunIsPaidOnlyForTheStageAndFloorStarted) {
    struct Case {
        const char* name;
        int stage;
        int floor;
        int code;
    };
    // The matching case must stay last: being paid ends the run, and the refusals before it need
    // one still out. Stage 0 can be paid without a start on a new account, but not while another
    // run is out.
    const Case cases[] = {
        {"a later stage and floor", 2, 1, kQuestEnded},
        {"the started stage, another floor", 1, 2, kQuestEnded},
        {"another stage, the started floor", 2, 0, kQuestEnded},
        {"the tutorial's stage while a run is out", 0, 0, kQuestEnded},
        {"the started stage and floor", 1, 0, kOk},
    };
    // One start serves all the cases, which also shows that a refused result does not use up the
    // run.
    ASSERT_TRUE(client().call("StartQuest", kStart).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int clearStage = -1;
        int clearFloor = -1;
        prepare([&](Account& a) {
            clearStage = a.clearStage;
            clearFloor = a.clearFloor;
        });
        const int coin = user("coin");
        const WireReply reply = client().call("GetQuestResult", runResult(c.stage, 50, c.floor));
        EXPECT_EQ(reply.resultCode, c.code) << reply.text;
        EXPECT_EQ(user("coin"), coin + (c.code == kOk ? 50 : 0));
        prepare([&](Account& a) {
            if (c.code == kOk) {
                // Clearing a stage below the highest one cleared must not lower the record, hence
                // the larger of the two.
                EXPECT_EQ(a.clearStage, std::max(clearStage, c.stage));
                EXPECT_EQ(a.questStage, Account::kNoQuest) << "the run is paid once";
            } else {
                EXPECT_EQ(a.clearStage, clearStage) << "a refused result opens nothing";
                EXPECT_EQ(a.clearFloor, clearFloor);
                EXPECT_EQ(a.questStage, 1) << "the started run is still out";
            }
        });
    }
}

TEST_F(MoneyRulesTest, ABingoRunIsPaidOnlyAfterItsStart) {
    // The same body is sent all four times, so only the starts made in between can change the
    // answer.
    const std::string result =
        R"({"stage":1,"exp":0,"gold":30,"treasure_box":"","animal_capsule":"","plant_capsule":"","stb":0,)"
        R"("event_id":1,"lv":0,"dungeon":1,"mana":0,"magic":0,"damage":0,"recover":0,"block":0,)"
        R"("hard_block":0,"fire_block":0,"thunder_block":0,"ice_block":0,"sp_block":0,"_gold_secret_block":0})";
    EXPECT_EQ(client().call("GetQuestResultBingo", result).resultCode, kQuestEnded);
    ASSERT_TRUE(client().call("StartQuest", kStart).ok());
    EXPECT_EQ(client().call("GetQuestResultBingo", result).resultCode, kQuestEnded)
        << "a dungeon run does not pay as a bingo run";
    EXPECT_EQ(user("coin"), 100);
    // The dungeon run is still out here, neither finished nor given up, and the bingo start is
    // accepted all the same.
    const WireReply started = client().call(
        "StartQuestBingo", R"({"event_id":1,"stage":1,"dungeon":1,"assistant_user_id":0,"pattern_no":0})");
    ASSERT_TRUE(started.ok()) << started.text;
    EXPECT_TRUE(client().call("GetQuestResultBingo", result).ok());
    EXPECT_EQ(user("coin"), 130);
    EXPECT_EQ(client().call("GetQuestResultBingo", result).resultCode, kQuestEnded);
}

// One refill per payment the server accepted for it, of the kind it was made for (a drink pays for its own
// kind, diamonds for either); a refused payment pays for none.
TEST_F(MoneyRulesTest, ARefillIsGivenOnlyAgainstAnAcceptedPaymentForItsKind) {
    // These ids must match the ones written in the UseItem bodies below, since the stock is set by
    // id and spent by body.
    constexpr int kStaminaDrink = 12;
    constexpr int kManaDrink = 14;
    const std::string stoneRecovery = R"({"use_type":2})";
    const std::string staminaDrink = R"({"user_item_id":12})";
    const std::string manaDrink = R"({"user_item_id":14})";
    const std::string manaRefill = R"({"recovery":3,"type":0})";
    struct Refill {
        std::string data;
        int code;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> payments;
        int paymentCode;              // of the last payment
        std::vector<Refill> refills;  // sent after the payments
    };
    const Refill stamina{kRefill, kOk};
    const Refill noStamina{kRefill, kNotPossible};
    const Refill mana{manaRefill, kOk};
    const Refill noMana{manaRefill, kNotPossible};
    // Must come before any account is prepared: it replaces the server and the account, and item
    // 14 is only in the new tables.
    restartWithAManaDrink();
    // Refills are sent in the order listed, and each accepted one uses up a payment. With two
    // diamonds, the stamina refill takes one, the mana refill the other, and the third is refused.
    // A refusal uses up nothing: after a stamina drink, the refused mana refill still leaves the
    // stamina refill payable.
    const Case cases[] = {
        {"no payment", {}, kOk, {noStamina, noMana}},
        {"a diamond", {{"UseStone", stoneRecovery}}, kOk, {stamina, noStamina}},
        {"a diamond for mana", {{"UseStone", stoneRecovery}}, kOk, {mana, noStamina}},
        {"two diamonds, two refills",
         {{"UseStone", stoneRecovery}, {"UseStone", stoneRecovery}},
         kOk,
         {stamina, mana, noStamina}},
        {"a stamina drink", {{"UseItem", staminaDrink}}, kOk, {noMana, stamina, noStamina}},
        {"a mana drink", {{"UseItem", manaDrink}}, kOk, {noStamina, mana, noMana}},
        {"a drink of each kind",
         {{"UseItem", manaDrink}, {"UseItem", staminaDrink}},
         kOk,
         {stamina, mana, noMana}},
        {"a boost is no drink", {{"UseItem", R"({"user_item_id":2})"}}, kOk, {noStamina, noMana}},
        {"a continue's diamonds", {{"UseStone", R"({"use_type":1})"}}, kOk, {noStamina, noMana}},
        {"a refused diamond", {{"UseStone", stoneRecovery}}, kDiamondShort, {noStamina, noMana}},
        {"a drink not held", {{"UseItem", manaDrink}}, kNotPossible, {noMana}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool refused = c.paymentCode != kOk;
        prepare([&](Account& a) {
            // Cleared for each case so that a payment left unused by one cannot pay for a refill
            // in the next.
            a.paidRefills = a.paidStaminaDrinks = a.paidManaDrinks = 0;
            // An expected refusal is brought about by an empty stock: no diamonds gives
            // kDiamondShort, no drink gives kNotPossible. Otherwise there is enough for every
            // payment in the case.
            a.freeStone = refused ? 0 : 10;
            a.paymentStone = 0;
            a.items[kStaminaDrink] = a.items[kManaDrink] = refused ? 0 : 3;
            a.items[2] = 3;
        });
        int code = kOk;
        // Only the last payment's code is kept; with no payments it stays kOk, which is what that
        // case expects.
        for (const auto& [command, data] : c.payments) code = client().call(command, data).resultCode;
        EXPECT_EQ(code, c.paymentCode);
        for (size_t n = 0; n < c.refills.size(); ++n) {
            SCOPED_TRACE(c.refills[n].data);
            const bool forMana = c.refills[n].data == manaRefill;
            // Both gauges are emptied before every refill, so a full one afterwards can only come
            // from this refill and not from the one before.
            prepare([](Account& a) { a.stamina = a.mana = 0; });
            EXPECT_EQ(client().call("SendStaminaResult", c.refills[n].data).resultCode, c.refills[n].code);
            const bool given = c.refills[n].code == kOk;
            // Both gauges are checked each time, so a refill that lands in the wrong one fails as
            // well as one that is missing.
            EXPECT_EQ(user("stamina"), given && !forMana ? user("max_stamina") : 0);
            EXPECT_EQ(user("mana"), given && forMana ? user("max_mana") : 0);
        }
    }
}

TEST_F(MoneyRulesTest, TheStaminaExtensionIsTheMasterDatasPriceAndAmountWhateverTheClientOffers) {
    // The test tables' stamina refill: one diamond for 50 stamina.
    struct Case {
        const char* name;
        int amount;
        int offered;
        int held;
        int code;
    };
    // Offer and amount must both match exactly; even offering 4 diamonds for the 50 stamina is
    // refused. The last case makes a correct request with nothing held, and so gets a different
    // code.
    const Case cases[] = {
        {"the price and amount", 50, 1, 5, kOk},
        {"a lower offer", 50, 0, 5, kNotPossible},
        {"a higher offer", 50, 4, 5, kNotPossible},
        {"a larger amount", 1000, 1, 5, kNotPossible},
        {"a smaller amount", 5, 1, 5, kNotPossible},
        {"the price and amount, not held", 50, 1, 0, kDiamondShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare([&](Account& a) {
            a.freeStone = c.held;
            a.paymentStone = 0;
        });
        // Read again for each case because the accepted one raises the limit for those after it.
        const int limit = user("max_stamina");
        const WireReply reply =
            client().call("ExtensionStamina", R"({"add_stamina_num":)" + std::to_string(c.amount) +
                                                  R"(,"use_stone_num":)" + std::to_string(c.offered) + "}");
        EXPECT_EQ(reply.resultCode, c.code) << reply.text;
        // Accepted, 5 diamonds become 4 and the limit grows by 50; refused, both stay put.
        EXPECT_EQ(stones(), c.held - (c.code == kOk ? 1 : 0));
        EXPECT_EQ(user("max_stamina"), limit + (c.code == kOk ? 50 : 0));
    }
}

TEST_F(MoneyRulesTest, TheMonthsSpendingStartsAgainInANewMonth) {
    constexpr int64_t kMarch31 = 1711843200 + 23 * 3600;  // 2024-03-31 23:00 UTC
    // Two hours later is 01:00 UTC on April 1, so the month changes although hardly any time has
    // passed.
    constexpr int64_t kApril1 = kMarch31 + 2 * 3600;
    auto buy = [&](const std::string& receipt) {
        return client().call("BuyStone", R"({"shop_id":1,"receipt":")" + receipt + R"(","debug_flag":0})");
    };
    server().setFixedTime(kMarch31);
    ASSERT_TRUE(buy("r-march-1").ok());
    ASSERT_TRUE(buy("r-march-2").ok());
    // Each purchase adds 120, so two in March make 240.
    EXPECT_EQ(user("now_money"), 240);
    server().setFixedTime(kApril1);
    EXPECT_EQ(user("now_money"), 0) << "shown as the new month's before anything is bought";
    const WireReply april = buy("r-april-1");
    ASSERT_TRUE(april.ok());
    // 120 and not 360: March's 240 is not carried into the new total.
    EXPECT_EQ(april.intAt("user_info", "now_money"), 120);

    // An account kept before months were stamped counts as one of a past month: what it holds is not
    // this month's spending.
    prepare([](Account& a) {
        // With month 0 the stored 600 is left out at once, and the next purchase gives 120 rather
        // than 720.
        a.moneyMonth = 0;
        a.nowMoney = 600;
    });
    EXPECT_EQ(user("now_money"), 0);
    ASSERT_TRUE(buy("r-april-2").ok());
    EXPECT_EQ(user("now_money"), 120);
}

TEST_F(MoneyRulesTest, TheStoredTutorialStepNeverGoesBack) {
    struct Step {
        int sent;
        int stored;
    };
    // Reports that crossed on the way arrive in any order; the later step stays.
    const Step steps[] = {{3, 3}, {4, 4}, {3, 4}, {0, 4}, {10, 10}, {8, 10}, {12, 12}};
    // The stored step is the highest sent so far: 3 after 4 leaves 4, a jump to 10 is taken, and 8
    // after that leaves 10.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sent);
        const WireReply reply =
            client().call("SendTutorial", R"({"tutorial_step":)" + std::to_string(s.sent) + "}");
        EXPECT_TRUE(reply.ok()) << "a step behind is no error";
        EXPECT_EQ(reply.intAt("user_info", "tutorial_step"), s.stored);
    }
}

}  // namespace
}  // namespace loopback::testing
