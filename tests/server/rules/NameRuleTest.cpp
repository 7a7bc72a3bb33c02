// The server's names over loopback HTTP: a new account and a rename take a name that shows something and
// refuse one of blanks alone (the name popup's own rule), leaving the stored name as it was.
#include <gtest/gtest.h>

#include "server/ResultCode.h"
#include "server/support/WireClient.h"
#include "support/NameCases.h"

namespace loopback::testing {
namespace {

using testsupport::jsonEscaped;
using testsupport::nameCases;

class NameRuleTest : public ServerTest {
protected:
    std::string storedName() {
        const WireReply reply = client().call("GetPlayerStatus");
        const rapidjson::Value* user = reply.member("user_info");
        if (user == nullptr || !user->IsObject() || !user->HasMember("name") || !(*user)["name"].IsString())
            return "(none)";
        return (*user)["name"].GetString();
    }
    // Whether a login with the token finds no account.
    bool unknown(const std::string& token) {
        const WireReply reply = client().login(token);
        const rapidjson::Value* info = reply.member("info");
        return info != nullptr && info->IsObject() && info->HasMember("is_new_user") &&
               (*info)["is_new_user"].IsBool() && (*info)["is_new_user"].GetBool();
    }
};

TEST_F(NameRuleTest, ANewAccountAndARenameTakeOnlyANameThatShowsSomething) {
    int n = 0;
    for (const auto& c : nameCases()) {
        SCOPED_TRACE(c.what);
        const std::string token = "token-name-" + std::to_string(n++);
        const std::string escaped = jsonEscaped(c.name);
        const WireReply created = client().callWithoutSession(
            "CreateUser", R"({"user_name":")" + escaped +
                              R"(","giant_name":"ピク","user_gender":0,"system_info":{"token":")" + token +
                              R"("}})");
        EXPECT_EQ(created.resultCode, c.shows ? kOk : kNotPossible) << created.text;
        EXPECT_EQ(unknown(token), !c.shows) << "a refused creation makes no account";
        const WireReply giant = client().callWithoutSession(
            "CreateUser", R"({"user_name":"zu","giant_name":")" + escaped +
                              R"(","user_gender":0,"system_info":{"token":")" + token + R"(-giant"}})");
        EXPECT_EQ(giant.resultCode, c.shows ? kOk : kNotPossible) << giant.text;

        ASSERT_TRUE(client().createAccount(token + "-rename", "まえ").ok());
        const WireReply renamed = client().call("ChangeUserName", R"({"user_name":")" + escaped + R"("})");
        EXPECT_EQ(renamed.resultCode, c.shows ? kOk : kNotPossible) << renamed.text;
        EXPECT_EQ(storedName(), c.shows ? c.name : "まえ");
    }
}

}  // namespace
}  // namespace loopback::testing
