// The game API over real loopback HTTP: envelopes, the cipher and gzip of replies, sessions, the review
// path and requests the server must refuse.
#include <gtest/gtest.h>

#include "server/CommandTable.h"
#include "server/ResultCode.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

using GameApiWireTest = ServerTest;

// The steps share one client and must stay in this order. Each login or creation stores the
// reply's session_id in client().session, and call() sends whatever was stored last.
TEST_F(GameApiWireTest, AccountRoadFromReviewCheckToStatus) {
    WireReply review = client().callWithoutSession("CheckReview");
    ASSERT_TRUE(review.ok()) << review.text;
    EXPECT_EQ(review.apiCode, kReviewApiCode);
    EXPECT_FALSE(review.result()["review"].GetBool());

    WireReply unknown = client().login("token-A");
    ASSERT_TRUE(unknown.ok()) << unknown.text;
    EXPECT_TRUE((*unknown.member("info"))["is_new_user"].GetBool());
    // The empty id is still a string, so login() stores it over the client's session. A call()
    // made now would send an empty session until createAccount() below fills it in.
    EXPECT_STREQ((*unknown.member("info"))["session_id"].GetString(), "");
    // Wrapping one side in std::string makes this compare characters, not pointers.
    EXPECT_EQ(std::string((*unknown.member("user_info"))["master_data_version"].GetString()),
              server().masterData().version());

    WireReply created = client().createAccount("token-A", "zu");
    ASSERT_TRUE(created.ok()) << created.text;
    EXPECT_FALSE((*created.member("info"))["is_new_user"].GetBool());
    EXPECT_EQ(client().session.size(), 32u);
    EXPECT_STREQ((*created.member("user_info"))["name"].GetString(), "zu");
    // intAt() gives INT32_MIN when the member is absent or not an integer, so the 0 expected for
    // clear_stage below cannot be met by a missing field.
    EXPECT_EQ(created.intAt("user_info", "level"), 1);
    EXPECT_EQ(created.intAt("user_info", "stamina"), 50);
    EXPECT_EQ(created.intAt("user_info", "coin"), 100);
    EXPECT_EQ(created.intAt("user_stage_info", "clear_stage"), 0);

    WireReply status = client().call("GetPlayerStatus");
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(status.intAt("user_info", "user_id"), created.intAt("user_info", "user_id"));
    // The time stands in the envelope beside "result", so it is read from there and not through
    // member().
    EXPECT_TRUE(status.envelope["server_time"].IsInt64());

    // The same token logs in to the same account with a new session.
    const std::string first = client().session;
    // login() overwrites client().session, which is why the earlier id was copied out first for
    // the comparison below.
    WireReply again = client().login("token-A");
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE((*again.member("info"))["is_new_user"].GetBool());
    EXPECT_NE(client().session, first);
    EXPECT_EQ(again.intAt("user_info", "user_id"), created.intAt("user_info", "user_id"));
}

// Takes a reply apart one layer at a time: decrypt, look for the gzip header, strip the padding,
// gunzip. decodeReply() skips the stripping, and both ways must end in the same text.
TEST_F(GameApiWireTest, ReplyIsGzipPaddedAndEncrypted) {
    WireReply reply = client().callWithoutSession("CheckReview");
    ASSERT_TRUE(reply.ok());
    // An empty body would pass this check too, but ok() above already needed a decoded envelope
    // with result code 0.
    ASSERT_EQ(reply.body.size() % 16, 0u);
    std::string decrypted;
    ASSERT_TRUE(BodyCipher::decryptKeepPadding(kTestKey, reply.body, decrypted));
    // 0x1f 0x8b opens every gzip member. The cast matters where char is signed: 0x8b would
    // otherwise compare as -117, not 139.
    EXPECT_EQ(static_cast<unsigned char>(decrypted[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(decrypted[1]), 0x8b);
    std::string member = decrypted;
    ASSERT_TRUE(BodyCipher::stripPkcs7(member)) << "the reply carries PKCS#7 padding after the member";
    std::string text;
    ASSERT_TRUE(GZipCodec::Uncompress(member, text));
    EXPECT_EQ(text, reply.text);
    for (const char* key : {"result_code", "api_code", "server_time", "result"})
        EXPECT_TRUE(reply.envelope.HasMember(key)) << key;
}

TEST_F(GameApiWireTest, SessionRules) {
    ASSERT_TRUE(client().createAccount("token-S").ok());
    const std::string live = client().session;
    // From here on `live` holds the replaced id, and client().session the one from this login.
    ASSERT_TRUE(client().login("token-S").ok());  // the earlier session ends
    struct Case {
        const char* name;
        std::string json;
        int expected;
    };
    const std::string current = client().session;
    // envelope("", nullptr) gives {"app_version":"1.2.2"}, with no session member at all, while
    // the next row sends one that is present but empty. Both must end in the same error as an
    // unknown or a replaced id.
    const Case cases[] = {
        {"no session member", WireClient::envelope("", nullptr), kSessionError},
        {"empty session", R"({"session_id":"","app_version":"1.2.2"})", kSessionError},
        {"unknown session", R"({"session_id":"00000000000000000000000000000000","app_version":"1.2.2"})",
         kSessionError},
        {"replaced session", WireClient::envelope("", &live), kSessionError},
        {"current session", WireClient::envelope("", &current), kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // postJson() sends the case's own envelope; call() would put the client's current session
        // in.
        WireReply reply = client().postJson("GetPlayerStatus", c.json);
        ASSERT_TRUE(reply.transportOk);
        // A session error is told by the result code inside a normal HTTP 200 reply, which still
        // carries the command's own api code.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.resultCode, c.expected) << reply.text;
        EXPECT_EQ(reply.apiCode, CommandTable::find("GetPlayerStatus")->apiCode);
    }
}

TEST_F(GameApiWireTest, MalformedRequestsGetAnErrorEnvelope) {
    auto encrypted = [](const std::string& plain) {
        std::string body;
        BodyCipher::encrypt(kTestKey, plain, body);
        return body;
    };
    // Encrypts without adding padding, so a case can choose the last bytes of the block itself.
    auto rawBlocks = [](const std::string& plain) {
        std::string body;
        BodyCipher::encryptBlocks(kTestKey, plain, body);
        return body;
    };
    std::string wrongKey;
    // The envelope is well formed and the key has the right length, 16 characters, so the key's
    // value is all that is wrong.
    BodyCipher::encrypt("fedcba9876543210", WireClient::envelope("", nullptr), wrongKey);
    struct Case {
        const char* name;
        const char* command;
        std::string body;
        int expected;
    };
    // The rows go from the cipher inwards. "{}" pads to one block of 16 bytes, and 10 of them are
    // no whole block. Fifteen spaces and \x07 fill a block whose last byte claims seven padding
    // bytes, though the six before it are spaces. The 100000 nested arrays could exhaust the stack
    // of a parser that recurses per level. The last two rows have a sound envelope, so they get
    // their own codes and not kBadRequest.
    const Case cases[] = {
        {"empty body", "CheckReview", "", kBadRequest},
        {"partial block", "CheckReview", encrypted("{}").substr(0, 10), kBadRequest},
        {"bad padding", "CheckReview", rawBlocks(std::string(15, ' ') + '\x07'), kBadRequest},
        {"wrong key", "CheckReview", wrongKey, kBadRequest},
        {"not JSON", "CheckReview", encrypted("hello, server"), kBadRequest},
        {"truncated JSON", "CheckReview", encrypted(R"({"app_version":"1.2)"), kBadRequest},
        {"array root", "CheckReview", encrypted("[1,2,3]"), kBadRequest},
        {"data not an object", "Login", encrypted(R"({"data":[1],"app_version":"1.2.2"})"), kBadRequest},
        {"session id a number", "GetPlayerStatus", encrypted(R"({"session_id":5,"app_version":"1.2.2"})"),
         kBadRequest},
        {"deep nesting", "CheckReview", encrypted(std::string(100000, '[') + std::string(100000, ']')),
         kBadRequest},
        {"unknown command", "NoSuchCommand", encrypted(WireClient::envelope("", nullptr)), kUnknownCommand},
        {"login without system_info", "Login", encrypted(WireClient::envelope("{}", nullptr)), kBadField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bodies are already in wire form; postJson() would encrypt them a second time.
        WireReply reply = client().postRaw(c.command, c.body);
        ASSERT_TRUE(reply.transportOk);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.resultCode, c.expected) << reply.text;
        // Looks in the envelope itself, since result() returns an empty object when the member is
        // absent.
        EXPECT_FALSE(reply.envelope.HasMember("result"));
    }
    // Still serving afterwards.
    EXPECT_TRUE(client().callWithoutSession("CheckReview").ok());
}

TEST_F(GameApiWireTest, PathsOutsideTheApiAreNotFound) {
    std::string body;
    // The body is a correct request, so the path alone decides the answer.
    BodyCipher::encrypt(kTestKey, WireClient::envelope("", nullptr), body);
    for (const char* path : {"/tarvessa/api/", "/tarvessa/api/Check.Review", "/tarvessa/api/../x",
                             "/other/api/CheckReview", "/tarvessa/api/CheckReview/extra"}) {
        SCOPED_TRACE(path);
        // Posted through the HTTP client itself because postRaw() puts one of its two API prefixes
        // before the command.
        auto response = client().http().Post(path, body, "application/octet-stream");
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 404);
    }
    auto get = client().http().Get("/tarvessa/api/CheckReview");
    ASSERT_TRUE(get);
    EXPECT_NE(get->status, 200);
}

TEST_F(GameApiWireTest, OversizedBodyIsRefused) {
    // 16 bytes over the limit. The refusal is the HTTP status 413, unlike the malformed bodies
    // above, which get 200 and an error envelope.
    const std::string huge(LoopbackServer::kMaxRequestBytes + 16, 'x');
    WireReply reply = client().postRaw("CheckReview", huge);
    ASSERT_TRUE(reply.transportOk);
    EXPECT_EQ(reply.status, 413);
    EXPECT_TRUE(client().callWithoutSession("CheckReview").ok());
}

TEST_F(GameApiWireTest, ReviewSwitchAndReviewPath) {
    server().setReview(true);
    WireReply review = client().callWithoutSession("CheckReview");
    ASSERT_TRUE(review.ok());
    EXPECT_EQ(review.apiCode, kReviewApiCode);
    EXPECT_TRUE(review.result()["review"].GetBool());

    // The last argument selects the /apple_tarvessa/api/ prefix. The switch and the path are
    // separate: the first request's record has review false although the switch was already on.
    WireReply viaReview = client().postJson("CheckReview", WireClient::envelope("", nullptr), true);
    EXPECT_TRUE(viaReview.ok());
    const auto records = server().requests();
    // No account is created in this test, so the journal holds exactly these two requests. The
    // assertion also guards the indexing below.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].review);
    EXPECT_TRUE(records[1].review);
    EXPECT_EQ(records[1].path, "/apple_tarvessa/api/CheckReview");
}

TEST_F(GameApiWireTest, JournalKeepsHeadersAndDecodedBodies) {
    // An empty body cannot be decoded, yet the request must still be recorded with its headers and
    // result code.
    client().postRaw("CheckReview", "", false, "Tarvessa-mobile/9.9 (Android)");
    ASSERT_TRUE(client().createAccount("token-J").ok());
    const auto records = server().requests();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].userAgent, "Tarvessa-mobile/9.9 (Android)");
    EXPECT_EQ(records[0].contentType, "application/octet-stream");
    EXPECT_FALSE(records[0].decoded);
    EXPECT_EQ(records[0].resultCode, kBadRequest);
    EXPECT_EQ(records[1].command, "CreateUser");
    EXPECT_TRUE(records[1].decoded);
    EXPECT_EQ(records[1].resultCode, kOk);
    rapidjson::Document sent;
    sent.Parse(records[1].json.c_str());
    ASSERT_TRUE(sent.IsObject());
    EXPECT_STREQ(sent["data"]["system_info"]["token"].GetString(), "token-J");
    // createAccount() sends its command without a session, so the recorded JSON must not have the
    // member.
    EXPECT_FALSE(sent.HasMember("session_id"));
    server().clearRequests();
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(GameApiWireTest, MasterDataByTableName) {
    // call() below sends the session this stores.
    ASSERT_TRUE(client().createAccount("token-M").ok());
    struct Case {
        const char* name;
        std::string data;
        int expected;
        int rows;  // -1: no table in the reply
    };
    // A known table without a file is an empty array, not an error. A text that is refused as a
    // name gives kNotPossible, and a name that is missing or not a text gives kBadField.
    const Case cases[] = {
        {"fixture table", R"({"master_data_name":"stage_detail"})", kOk, 3},
        {"table without a file", R"({"master_data_name":"anime_world"})", kOk, 0},
        {"path in the name", R"({"master_data_name":"../master/item"})", kNotPossible, -1},
        {"upper case", R"({"master_data_name":"Item"})", kNotPossible, -1},
        {"not a text", R"({"master_data_name":7})", kBadField, -1},
        {"missing", R"({})", kBadField, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WireReply reply = client().call("GetMasterData", c.data);
        EXPECT_EQ(reply.resultCode, c.expected) << reply.text;
        if (c.rows < 0) continue;
        // The reply keys the table by the name asked for, so the name is read back out of the
        // case's JSON: the second row looks for a member "anime_world".
        rapidjson::Document data;
        data.Parse(c.data.c_str());
        const rapidjson::Value* table = reply.member(data["master_data_name"].GetString());
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(table->IsArray());
        EXPECT_EQ(static_cast<int>(table->Size()), c.rows);
    }
    // The row count says nothing of the content, so one value is checked too, in the second of the
    // three rows.
    WireReply stages = client().call("GetMasterData", R"({"master_data_name":"stage_detail"})");
    EXPECT_STREQ((*stages.member("stage_detail"))[1]["stage_name"].GetString(), "first");
}

}  // namespace
}  // namespace loopback::testing
