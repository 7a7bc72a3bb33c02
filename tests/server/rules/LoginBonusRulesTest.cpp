// The total login bonus of every fifth login day over loopback HTTP: one reached and not asked for the same
// day stays due, keeps "first_login" set and is paid by a later GetTotalLoginBonus, once; an accounts
// file kept before the paid count is read as having every passed bonus paid but one reached on its last
// bonus day and not paid since.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kFirstDay = 20000 * kDay + 9 * 3600;

class LoginBonusRulesTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        server().setFixedTime(kFirstDay);
        ASSERT_TRUE(client().createAccount("token-L").ok());
    }
    void prepare(const std::function<void(Account&)>& change) {
        server().withAccounts([&](AccountStore& store) {
            Account* a = store.findBySession(client().session);
            ASSERT_NE(a, nullptr);
            change(*a);
        });
    }
    bool firstLogin() {
        const WireReply reply = client().call("GetPlayerStatus");
        const rapidjson::Value* user = reply.member("user_info");
        return user != nullptr && user->IsObject() && user->HasMember("first_login") &&
               (*user)["first_login"].IsBool() && (*user)["first_login"].GetBool();
    }
    // The days of the total bonus rows a GetTotalLoginBonus paid.
    std::vector<int> totalBonusPaid() {
        const WireReply reply = client().call("GetTotalLoginBonus");
        EXPECT_TRUE(reply.ok()) << reply.text;
        std::vector<int> days;
        const rapidjson::Value* rows = reply.member("bonus_info");
        if (rows == nullptr || !rows->IsArray()) return days;
        for (const auto& row : rows->GetArray()) days.push_back(row["day"].GetInt());
        return days;
    }
    int freeStones() { return client().call("GetPlayerStatus").intAt("user_info", "free_stone"); }
};

TEST_F(LoginBonusRulesTest, ATotalBonusNotAskedForOnItsDayIsPaidByALaterAskOnce) {
    prepare([](Account& a) { a.loginDays = 4; });
    ASSERT_TRUE(client().call("GetLoginBonus").ok());  // the fifth login day
    EXPECT_TRUE(firstLogin()) << "the total bonus is still due";
    // Its exchange failed: the next day's daily bonus comes first.
    server().setFixedTime(kFirstDay + kDay);
    ASSERT_TRUE(client().call("GetLoginBonus").ok());
    EXPECT_TRUE(firstLogin());
    const int stones = freeStones();
    EXPECT_EQ(totalBonusPaid(), std::vector<int>{5});
    EXPECT_EQ(freeStones(), stones + 5);
    EXPECT_FALSE(firstLogin());
    EXPECT_EQ(totalBonusPaid(), std::vector<int>{}) << "paid once";
    EXPECT_EQ(freeStones(), stones + 5);
}

TEST_F(LoginBonusRulesTest, AFileKeptBeforeThePaidCountOwesOnlyABonusReachedOnItsLastDayAndUnpaid) {
    const int today = static_cast<int>(kFirstDay / kDay);
    struct Case {
        const char* name;
        int loginDays;
        int lastTotalBonusDay;
        std::vector<int> paid;
    };
    const Case cases[] = {
        {"reached today, not paid", 5, today - 5, {5}},
        {"reached today, paid", 5, today, {}},
        {"passed days ago", 7, today - 2, {}},
        {"none reached", 3, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare([&](Account& a) {
            a.loginDays = c.loginDays;
            a.lastBonusDay = today;
            a.lastTotalBonusDay = c.lastTotalBonusDay;
            a.totalBonusLoginDays = -1;
        });
        EXPECT_EQ(firstLogin(), !c.paid.empty());
        EXPECT_EQ(totalBonusPaid(), c.paid);
        EXPECT_FALSE(firstLogin());
    }
}

}  // namespace
}  // namespace loopback::testing
