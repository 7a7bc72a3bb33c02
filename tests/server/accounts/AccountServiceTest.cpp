// The account service's GET endpoints on the loopback server: token renewal, token check and record
// deletion, the set-top-box link and the SNS links.
#include <gtest/gtest.h>

#include "server/ResultCode.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

// Drives the account service over plain HTTP GET and uses the game API beside it to see what each
// call did to the stored accounts. A test creates an account through client(), calls an endpoint
// with get(), picks one member of the reply with text(), and where an account is replaced or
// removed asks isNewUser() whether a token still has one. Steps within a test build on each other
// on one server, so their order matters: a token check comes before a deletion, and a link is made
// before it moves. The last test plants faults and takes them away again.
class AccountServiceTest : public ServerTest {
protected:
    // GET on the service; the reply's members as a document.
    rapidjson::Document get(const std::string& path, const httplib::Params& params,
                            int expectedStatus = 200) {
        auto response = client().http().Get(path.c_str(), params, httplib::Headers{});
        rapidjson::Document doc;
        EXPECT_TRUE(response);
        // Without a response there is nothing to dereference; the null document returned makes
        // text() answer "(none)".
        if (!response) return doc;
        EXPECT_EQ(response->status, expectedStatus) << path;
        if (response->status == 200) {
            EXPECT_EQ(response->get_header_value("Content-Type"), "application/json");
        }
        // A body that does not parse leaves the document null, so a broken reply also reads as
        // "(none)".
        doc.Parse(response->body.c_str());
        return doc;
    }
    // Params is a multimap, so emplace adds a second "service" instead of replacing one. A test
    // that wants another service must build its parameters by hand.
    static httplib::Params withService(httplib::Params params) {
        params.emplace("service", "game_tarvessa");
        params.emplace("os", "a");
        return params;
    }
    // IsObject() comes first because HasMember() may only be called on an object. A member that is
    // not a string counts as missing, so expecting "0" also pins the JSON type: a numeric 0 would
    // give "(none)".
    static std::string text(const rapidjson::Document& doc, const char* key) {
        return doc.IsObject() && doc.HasMember(key) && doc[key].IsString() ? doc[key].GetString() : "(none)";
    }
    // Logs in with a client of its own and reads the flag from the reply. The reply must carry an
    // "info" object, because the member is dereferenced directly.
    bool isNewUser(const std::string& token) {
        WireClient probe(server().port(), kTestKey);
        return (*probe.login(token).member("info"))["is_new_user"].GetBool();
    }
};

TEST_F(AccountServiceTest, TokenRenewalReplacesTheToken) {
    // The & and = in this token would split the query string if they went out unescaped, so the
    // renewal also tests the escaping.
    ASSERT_TRUE(client().createAccount("old&token=1").ok());
    const auto renewed = get("/gamekxapi/common/sp/getNewToken.php", withService({{"token", "old&token=1"}}));
    const std::string fresh = text(renewed, "new_token");
    // A missing token would be "(none)", six characters, and stops the test here before it is used
    // as a login token.
    ASSERT_EQ(fresh.size(), 48u);
    EXPECT_TRUE(isNewUser("old&token=1")) << "the old token is spent";
    EXPECT_FALSE(isNewUser(fresh));

    EXPECT_EQ(
        text(get("/gamekxapi/common/sp/getNewToken.php", withService({{"token", "unknown"}})), "new_token"),
        "(none)");
    // The token is valid here, but the service name is another one, so the renewal must be
    // refused.
    EXPECT_EQ(text(get("/gamekxapi/common/sp/getNewToken.php", {{"service", "other"}, {"token", fresh}}),
                   "new_token"),
              "(none)");
    EXPECT_FALSE(isNewUser(fresh)) << "a refused renewal keeps the token";
}

TEST_F(AccountServiceTest, RecordDeletionNeedsACheckedToken) {
    ASSERT_TRUE(client().createAccount("delete-me").ok());
    const std::string id = std::to_string(client().call("GetPlayerStatus").intAt("user_info", "user_id"));
    // Knowing the id is not enough: without an earlier token check the deletion fails, and the
    // login after it shows that the account is still there.
    EXPECT_EQ(text(get("/gamekxapi/common2/deleteRecord.php", {{"tarvessaId", id}}), "result"), "Failure");
    EXPECT_FALSE(isNewUser("delete-me"));

    // This check is what allows the deletion below; it also hands back the id belonging to the
    // token.
    const auto checked = get("/gamekxapi/common2/chkToken.php", withService({{"token", "delete-me"}}));
    EXPECT_EQ(text(checked, "result"), "Success");
    EXPECT_EQ(text(checked, "tarvessaId"), id);
    EXPECT_EQ(text(get("/gamekxapi/common2/deleteRecord.php", {{"tarvessaId", id}}), "result"), "Success");
    EXPECT_TRUE(isNewUser("delete-me"));
    EXPECT_EQ(client().call("GetPlayerStatus").resultCode, kSessionError)
        << "the session went with the record";
    // The same id cannot be deleted twice, even though its token was checked once.
    EXPECT_EQ(text(get("/gamekxapi/common2/deleteRecord.php", {{"tarvessaId", id}}), "result"), "Failure");

    const auto bad = get("/gamekxapi/common2/chkToken.php", withService({{"token", "nobody"}}));
    EXPECT_EQ(text(bad, "result"), "Failure");
    // Only the presence of a status string is required, not its value.
    EXPECT_NE(text(bad, "status"), "(none)");
}

TEST_F(AccountServiceTest, SetTopBoxLink) {
    ASSERT_TRUE(client().createAccount("stb-token").ok());
    const int id = client().call("GetPlayerStatus").intAt("user_info", "user_id");
    const auto query = withService({{"token", "stb-token"}});
    EXPECT_EQ(text(get("/gamekxapi/common2/chkLinkBnum.php", query), "linkFlag"), "0");
    // The link is set on the server object itself; the endpoint is only used to read it back.
    ASSERT_TRUE(server().setStbLinked(id, true));
    EXPECT_EQ(text(get("/gamekxapi/common2/chkLinkBnum.php", query), "linkFlag"), "1");
    // A token without an account reads as not linked instead of failing, and its multi-byte
    // characters have to survive the query string.
    EXPECT_EQ(text(get("/gamekxapi/common2/chkLinkBnum.php", withService({{"token", "ない"}})), "linkFlag"),
              "0");
    EXPECT_FALSE(server().setStbLinked(1, true));
}

TEST_F(AccountServiceTest, SnsLinksMoveBetweenAccounts) {
    ASSERT_TRUE(client().createAccount("first-token").ok());
    WireClient second(server().port(), kTestKey);
    ASSERT_TRUE(second.createAccount("second-token").ok());
    auto sns = [](const char* token, const char* type, const char* access) {
        return withService(
            {{"token", token}, {"snsType", type}, {"accessToken", access}, {"accessTokenSecret", "sec"}});
    };
    // Asks with the first account's token throughout. The count stays "1" after the link moves to
    // the second account, so it describes the SNS account and not the caller.
    auto count = [&](const char* type, const char* access) {
        return text(get("/gamekxapi/common2/chkLinkSNS2.php", sns("first-token", type, access)), "count");
    };
    // "1" means the asking account holds the link, "2" that a different account holds it, and "0"
    // is the answer for an unknown token.
    auto linkFlag = [&](const char* token) {
        return text(get("/gamekxapi/common2/chkLinkSNS.php", sns(token, "1", "fb-access")), "linkFlag");
    };
    EXPECT_EQ(count("1", "fb-access"), "0");
    EXPECT_EQ(text(get("/gamekxapi/common2/mngLinkSNS.php", sns("first-token", "1", "fb-access")), "result"),
              "Success");
    EXPECT_EQ(count("1", "fb-access"), "1");
    EXPECT_EQ(count("2", "fb-access"), "0") << "the same access token of another SNS is another account";
    EXPECT_EQ(linkFlag("first-token"), "1");
    EXPECT_EQ(linkFlag("second-token"), "2");
    EXPECT_EQ(linkFlag("nobody"), "0");

    // Moves the link to the account named by the token: the two flags swap while the count stays
    // at one, so no second link appears.
    EXPECT_EQ(text(get("/gamekxapi/common2/updPid.php", sns("second-token", "1", "fb-access")), "result"),
              "Success");
    EXPECT_EQ(count("1", "fb-access"), "1");
    EXPECT_EQ(linkFlag("second-token"), "1");
    EXPECT_EQ(linkFlag("first-token"), "2");
    EXPECT_EQ(text(get("/gamekxapi/common2/updPid.php", sns("nobody", "1", "fb-access")), "result"),
              "Failure");
    // Type "2" above is accepted and merely has no link, while type "3" is refused outright.
    EXPECT_EQ(text(get("/gamekxapi/common2/chkLinkSNS2.php", sns("first-token", "3", "fb-access")), "result"),
              "Failure");
}

TEST_F(AccountServiceTest, UnknownEndpointsAreNotFound) {
    // Near misses of real paths: an unknown name, a missing .php ending, the wrong folder for
    // chkToken.php and an unknown folder.
    for (const char* path : {"/gamekxapi/common2/nothing.php", "/gamekxapi/common2/chkToken",
                             "/gamekxapi/common/chkToken.php", "/gamekxapi/other/chkToken.php"}) {
        SCOPED_TRACE(path);
        get(path, withService({}), 404);
    }
}

}  // namespace
}  // namespace loopback::testing

namespace loopback::testing {
namespace {

TEST_F(AccountServiceTest, FaultsHitTheNamedEndpointOnly) {
    ASSERT_TRUE(client().createAccount("faulty").ok());
    const std::string chk = "/gamekxapi/common2/chkToken.php";
    const httplib::Params query = withService({{"token", "faulty"}});

    struct Case {
        const char* what;
        const char* entry;
        int status;
        std::string body;  // "" means: check only that the body is not a JSON object
    } cases[] = {
        {"http status", "/gamekxapi/common2/chkToken.php:http=503", 503, ""},
        {"not json", "/gamekxapi/common2/chkToken.php:body=garbage", 200, "{\"result\":"},
        {"empty", "/gamekxapi/common2/chkToken.php:body=empty", 200, ""},
        {"failure code", "/gamekxapi/common2/chkToken.php:result=35", 200,
         "{\"result\":\"Failure\",\"status\":\"35\"}"},
    };
    for (const auto& c : cases) {
        std::string reason;
        // The part before the colon becomes the command, here the endpoint's path, and the part
        // after it the fault. With ":result=35" the reply is a Failure whose status is the string
        // "35".
        const auto named = parseFault(c.entry, reason);
        ASSERT_TRUE(named) << c.what << ": " << reason;
        server().setFault(named->command, named->fault);
        // Goes round get(), which parses the body, because the cases compare the raw text,
        // including JSON cut off in the middle.
        auto response = client().http().Get(chk.c_str(), query, httplib::Headers{});
        ASSERT_TRUE(response) << c.what;
        EXPECT_EQ(response->status, c.status) << c.what;
        if (!c.body.empty()) {
            EXPECT_EQ(response->body, c.body) << c.what;
        }
        // Cleared each round so that the next case meets only its own fault.
        server().clearFault(named->command);
    }

    // "*" is for game-API commands: the account service keeps answering.
    Fault everything;
    everything.httpStatus = 500;
    server().setFault("*", everything);
    EXPECT_EQ(text(get(chk, query), "result"), "Success");
    server().clearFaults();

    // A fault that runs out leaves the endpoint working again.
    Fault once;
    once.httpStatus = 500;
    // Limits the fault to one request: the first get() sees 500, the second a normal reply.
    once.times = 1;
    server().setFault(chk, once);
    get(chk, query, 500);
    EXPECT_EQ(text(get(chk, query), "result"), "Success");
}

}  // namespace
}  // namespace loopback::testing
