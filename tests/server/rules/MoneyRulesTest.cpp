// The server's side of the money rule over loopback HTTP, on the test master data: a run is paid once and
// only after its start, a refill only against a payment accepted for it, the stamina extension at the
// master data's price, the month's spending from the current month, and tutorial steps that only go on.
// Every refusal leaves the account as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/ResultCode.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

constexpr const char* kStart = R"({"stage":1,"floor":0,"assistant_user_id":0,"pattern_no":0})";

std::string runResult(int stage, int gold) {
    return R"({"stage":)" + std::to_string(stage) + R"(,"floor":0,"exp":10,"gold":)" + std::to_string(gold) +
           R"(,"treasure_box":"","animal_capsule":"","plant_capsule":"","stb":0})";
}
constexpr const char* kGiveUp = R"({"stage":1,"floor":0,"exp":10,"gold":0})";
constexpr const char* kRefill = R"({"recovery":1,"type":1})";

class MoneyRulesTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(client().createAccount("token-M").ok());
    }
    int user(const char* key) { return client().call("GetPlayerStatus").intAt("user_info", key); }
    void prepare(const std::function<void(Account&)>& change) {
        server().withAccounts([&](AccountStore& store) {
            Account* a = store.findBySession(client().session);
            ASSERT_NE(a, nullptr);
            change(*a);
        });
    }
    int stones() { return user("free_stone") + user("payment_stone"); }
};

TEST_F(MoneyRulesTest, ARunIsPaidOnceAndOnlyAfterItsStart) {
    struct Step {
        const char* name;
        const char* command;
        std::string data;
        int code;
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
        const int experience = user("experience");
        const WireReply reply = client().call(s.command, s.data);
        EXPECT_EQ(reply.resultCode, s.code) << reply.text;
        EXPECT_EQ(user("coin"), s.coinAfter);
        if (s.code != kOk) EXPECT_EQ(user("experience"), experience) << "a refusal pays nothing";
    }
}

TEST_F(MoneyRulesTest, ABingoRunIsPaidOnlyAfterItsStart) {
    const std::string result =
        R"({"stage":1,"exp":0,"gold":30,"treasure_box":"","animal_capsule":"","plant_capsule":"","stb":0,)"
        R"("event_id":1,"lv":0,"dungeon":1,"mana":0,"magic":0,"damage":0,"recover":0,"block":0,)"
        R"("hard_block":0,"fire_block":0,"thunder_block":0,"ice_block":0,"sp_block":0,"_gold_secret_block":0})";
    EXPECT_EQ(client().call("GetQuestResultBingo", result).resultCode, kQuestEnded);
    ASSERT_TRUE(client().call("StartQuest", kStart).ok());
    EXPECT_EQ(client().call("GetQuestResultBingo", result).resultCode, kQuestEnded)
        << "a dungeon run does not pay as a bingo run";
    EXPECT_EQ(user("coin"), 100);
    const WireReply started = client().call(
        "StartQuestBingo", R"({"event_id":1,"stage":1,"dungeon":1,"assistant_user_id":0,"pattern_no":0})");
    ASSERT_TRUE(started.ok()) << started.text;
    EXPECT_TRUE(client().call("GetQuestResultBingo", result).ok());
    EXPECT_EQ(user("coin"), 130);
    EXPECT_EQ(client().call("GetQuestResultBingo", result).resultCode, kQuestEnded);
}

// One refill per payment the server accepted for it; a refused payment pays for none.
TEST_F(MoneyRulesTest, AStaminaRefillIsGivenOnlyAgainstAnAcceptedPayment) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> payments;
        int paymentCode;           // of the last payment
        std::vector<int> refills;  // the codes of the refills sent after the payments
    };
    const Case cases[] = {
        {"no payment", {}, kOk, {kNotPossible}},
        {"a diamond", {{"UseStone", R"({"use_type":2})"}}, kOk, {kOk, kNotPossible}},
        {"two diamonds, two refills",
         {{"UseStone", R"({"use_type":2})"}, {"UseStone", R"({"use_type":2})"}},
         kOk,
         {kOk, kOk, kNotPossible}},
        {"a stamina drink", {{"UseItem", R"({"user_item_id":12})"}}, kOk, {kOk, kNotPossible}},
        {"a boost is no stamina drink", {{"UseItem", R"({"user_item_id":2})"}}, kOk, {kNotPossible}},
        {"a continue's diamonds", {{"UseStone", R"({"use_type":1})"}}, kOk, {kNotPossible}},
        {"a refused diamond", {{"UseStone", R"({"use_type":2})"}}, kDiamondShort, {kNotPossible}},
        {"a drink not held", {{"UseItem", R"({"user_item_id":12})"}}, kNotPossible, {kNotPossible}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool refused = c.paymentCode != kOk;
        prepare([&](Account& a) {
            a.paidRefills = 0;
            a.freeStone = refused ? 0 : 10;
            a.paymentStone = 0;
            a.items[12] = refused ? 0 : 3;
            a.items[2] = 3;
            a.stamina = 0;
        });
        int code = kOk;
        for (const auto& [command, data] : c.payments) code = client().call(command, data).resultCode;
        EXPECT_EQ(code, c.paymentCode);
        for (size_t n = 0; n < c.refills.size(); ++n) {
            SCOPED_TRACE(n);
            prepare([](Account& a) { a.stamina = 0; });
            EXPECT_EQ(client().call("SendStaminaResult", kRefill).resultCode, c.refills[n]);
            EXPECT_EQ(user("stamina"), c.refills[n] == kOk ? user("max_stamina") : 0);
        }
    }
}

TEST_F(MoneyRulesTest, TheStaminaExtensionCostsTheMasterDatasPriceWhateverTheClientOffers) {
    // The test tables price a stamina refill at one diamond.
    struct Case {
        const char* name;
        int offered;
        int held;
        int code;
    };
    const Case cases[] = {
        {"the price", 1, 5, kOk},
        {"a lower offer", 0, 5, kNotPossible},
        {"a higher offer", 4, 5, kNotPossible},
        {"the price, not held", 1, 0, kDiamondShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare([&](Account& a) {
            a.freeStone = c.held;
            a.paymentStone = 0;
        });
        const int limit = user("max_stamina");
        const WireReply reply = client().call(
            "ExtensionStamina", R"({"add_stamina_num":5,"use_stone_num":)" + std::to_string(c.offered) + "}");
        EXPECT_EQ(reply.resultCode, c.code) << reply.text;
        EXPECT_EQ(stones(), c.held - (c.code == kOk ? 1 : 0));
        EXPECT_EQ(user("max_stamina"), limit + (c.code == kOk ? 5 : 0));
    }
}

TEST_F(MoneyRulesTest, TheMonthsSpendingStartsAgainInANewMonth) {
    constexpr int64_t kMarch31 = 1711843200 + 23 * 3600;  // 2024-03-31 23:00 UTC
    constexpr int64_t kApril1 = kMarch31 + 2 * 3600;
    auto buy = [&](const std::string& receipt) {
        return client().call("BuyStone", R"({"shop_id":1,"receipt":")" + receipt + R"(","debug_flag":0})");
    };
    server().setFixedTime(kMarch31);
    ASSERT_TRUE(buy("r-march-1").ok());
    ASSERT_TRUE(buy("r-march-2").ok());
    EXPECT_EQ(user("now_money"), 240);
    server().setFixedTime(kApril1);
    EXPECT_EQ(user("now_money"), 0) << "shown as the new month's before anything is bought";
    const WireReply april = buy("r-april-1");
    ASSERT_TRUE(april.ok());
    EXPECT_EQ(april.intAt("user_info", "now_money"), 120);

    // An account kept before months were counted keeps what it shows, from this month on.
    prepare([](Account& a) {
        a.moneyMonth = 0;
        a.nowMoney = 600;
    });
    EXPECT_EQ(user("now_money"), 600);
    server().setFixedTime(kApril1 + 40 * 86400);
    EXPECT_EQ(user("now_money"), 0);
}

TEST_F(MoneyRulesTest, TheStoredTutorialStepNeverGoesBack) {
    struct Step {
        int sent;
        int stored;
    };
    // Reports that crossed on the way arrive in any order; the later step stays.
    const Step steps[] = {{3, 3}, {4, 4}, {3, 4}, {0, 4}, {10, 10}, {8, 10}, {12, 12}};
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
