// The game-API client over real loopback HTTP: the reply envelope (merge of pending replies, error replies,
// replies without a result, the review switch, the session id, the server time), the reset rules, the
// account commands that read and write stored settings, and the small helpers screens use.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "net/client/support/ClientFixture.h"
#include "net/client/support/ScriptedServer.h"

namespace nettest {
namespace {

using engine::valueOf;
using engine::VariantMap;

// Answers each command with the envelope text the test set for it (and a delay), or an empty success.
class EnvelopeServer {
public:
    // The handler looks up the last path segment, so "/tarvessa/api/GetEvent" and
    // "/apple_tarvessa/api/GetEvent" both find the entry "GetEvent". A test can therefore switch
    // the base URL without setting its answers again. The lock keeps the lookup apart from
    // answer(), which a test may call while requests are being served.
    EnvelopeServer()
        : server_([this](const Received& request, size_t) {
              std::lock_guard<std::mutex> lock(mutex_);
              const std::string command = request.path.substr(request.path.rfind('/') + 1);
              auto it = replies_.find(command);
              if (it == replies_.end()) return Reply{200, encodeReply(R"({"result_code":0,"result":{}})")};
              return Reply{200, encodeReply(it->second.first), it->second.second};
          }) {}

    // Replaces the earlier answer for the command, if there was one, and holds for the requests
    // handled from then on. Wait for a pending command of the same name first, or it may get the
    // new envelope.
    void answer(const std::string& command, const std::string& envelope, int delayMs = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[command] = {envelope, delayMs};
    }
    std::string host() const { return server_.host(); }
    std::vector<Received> received() const { return server_.received(); }
    // The decoded JSON body of the last request, parsed.
    VariantMap lastBody() const { return parse(decodeRequest(server_.received().back().body)); }

private:
    // Declared before server_ on purpose: members are built in this order and destroyed in
    // reverse, so the handler that server_ runs finds the mutex and the map alive for as long as
    // the server exists.
    std::mutex mutex_;
    std::map<std::string, std::pair<std::string, int>> replies_;
    ScriptedServer server_;
};

class ServerApiCallsTest : public ClientFixture {
protected:
    void SetUp() override {
        // The base setup comes first; pointing the client at this test's server builds on it.
        ClientFixture::SetUp();
        pointAt(server.host());
    }
    // googletest builds a new fixture object per test, so the answers and the list of received
    // requests start empty in each one.
    EnvelopeServer server;
};

// --- Envelope ------------------------------------------------------------------------------------------

TEST_F(ServerApiCallsTest, TwoPendingRepliesMergeIntoOneResultAndTheFirstRaisesTheReadyFlag) {
    server.answer("GetItemList", R"({"result_code":0,"server_time":10,"result":{"a":1}})");
    // The 400 ms delay keeps this command pending after the first reply is in. Without it both
    // could finish before the ready flag is looked at, and the isWorking() check below would fail.
    server.answer("GetCustomizeGiant", R"({"result_code":0,"server_time":20,"result":{"a":2,"b":3}})", 400);
    api()->serverApi_GetItemList();
    api()->serverApi_GetCustomizeGiant();
    ASSERT_TRUE(waitUntil([] { return api()->isResultReady; }));
    EXPECT_TRUE(api()->isWorking()) << "the ready flag rises while the second command is pending";
    ASSERT_TRUE(waitIdle());
    const VariantMap result = api()->getResultData();
    // Merging {"a":1} and then {"a":2,"b":3} leaves two keys: the later reply overwrites "a" with
    // 2 and adds "b".
    EXPECT_EQ(result.size(), 2u);
    EXPECT_EQ(valueOf(result, "a").asInt(), 2);
    EXPECT_EQ(valueOf(result, "b").asInt(), 3);
    EXPECT_FALSE(api()->isResultReady) << "taking the result clears the flag";
    EXPECT_EQ(api()->getResultData().size(), 2u) << "the map itself stays until it is reset";
    api()->resetResultData();
    EXPECT_TRUE(api()->getResultData().empty());
}

TEST_F(ServerApiCallsTest, AnErrorReplyIsRecordedWithoutTouchingTheResult) {
    server.answer("GetItemList", R"({"result_code":0,"server_time":10,"result":{"kept":1}})");
    server.answer("UseItem", R"({"result_code":31,"api_code":7,"server_time":1234,"result":{"lost":1}})");
    api()->serverApi_GetItemList();
    ASSERT_TRUE(waitIdle());
    // The first reply raised the flag. It is lowered by hand so that the check further down shows
    // whether the error reply raises it again.
    api()->isResultReady = false;
    api()->serverApi_UseItem(5);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(api()->apiResultCode, 31);
    // Stops the test here if the list is empty, because the next lines index its first entry.
    ASSERT_EQ(api()->connectResultData.size(), 1u);
    EXPECT_EQ(api()->connectResultData[0].resultCode, 31);
    EXPECT_EQ(api()->connectResultData[0].apiCode, 7);
    EXPECT_TRUE(api()->checkResultError());
    EXPECT_EQ(api()->serverTime, 1234);
    EXPECT_FALSE(api()->isResultReady);
    // "kept" from the earlier success is still there and "lost" from the error envelope is not: a
    // nonzero result_code keeps the reply's result out of the map, though its server time is
    // taken.
    EXPECT_EQ(api()->getResultData(), (VariantMap{{"kept", 1.0}}));
    EXPECT_TRUE(api()->checkHttpStatuCode()) << "an error reply is no failed exchange";
    EXPECT_TRUE(hasLogLine("ResponseError No.31"));

    api()->showLogConnectResultData();
    EXPECT_TRUE(hasLogLine("-- showLogConnectResultData:1 --"));
    EXPECT_TRUE(hasLogLine("resultCode:31 apiCode:7"));
    api()->resetApiResultCode();
    EXPECT_EQ(api()->apiResultCode, 0);
    EXPECT_EQ(api()->connectResultData.size(), 1u) << "only the state clear empties the list";
}

TEST_F(ServerApiCallsTest, OutcomesAreCountedAndTheCountsOutliveTheStateClear) {
    // The two counts are running totals after the step, not what the step adds, so the steps
    // depend on their order. An answer without a result still counts as answered (1 to 2), the
    // error moves failed from 0 to 1, and the review answer brings answered to 3.
    struct Step {
        const char* what;
        const char* envelope;
        uint32_t answered;
        uint32_t failed;
    };
    const Step steps[] = {
        {"a result", R"({"result_code":0,"result":{"a":1}})", 1, 0},
        {"no result object", R"({"result_code":0})", 2, 0},
        {"an error reply", R"({"result_code":29,"result":{}})", 2, 1},
        {"the review answer", R"({"result_code":0,"api_code":101,"result":{"review":false}})", 3, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        server.answer("StartQuest", step.envelope);
        api()->serverApi_StartQuest(1, 0, 0, 0);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(api()->answeredCount, step.answered);
        EXPECT_EQ(api()->failedCount, step.failed);
        // The error watch's clear leaves the counts.
        api()->initConnectResultData();
    }
}

TEST_F(ServerApiCallsTest, RepliesWithoutAResultObjectAreAnsweredWithTheFlagAndNothingMerged) {
    // The last two entries give no readable result_code either. They still end as answered
    // commands with the flag raised, and no error entry is recorded.
    const char* envelopes[] = {
        R"({"result_code":0,"server_time":77,"result":[1,2,3]})",
        R"({"result_code":0,"server_time":77})",
        R"({"result_code":0,"server_time":77,"result":"text"})",
        R"([{"result":{"a":1}}])",  // not an object at all: reads as an empty map
        "not json",
    };
    for (const char* envelope : envelopes) {
        SCOPED_TRACE(envelope);
        server.answer("GetEvent", envelope);
        // Drops the lines of the previous envelope, so the line looked for below must come from
        // this one.
        driver_.clearLog();
        api()->serverApi_GetEvent();
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(api()->isResultReady);
        EXPECT_TRUE(api()->getResultData().empty());
        EXPECT_TRUE(api()->connectResultData.empty());
        EXPECT_TRUE(hasLogLine("This resultData is not valueMap"));
    }
}

TEST_F(ServerApiCallsTest, TheServerTimeIsTakenFromEveryReplyAndAMissingOneReadsAsZero) {
    server.answer("GetEvent", R"({"result_code":0,"server_time":1700000123,"result":{}})");
    api()->serverApi_GetEvent();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(api()->serverTime, 1700000123);
    // The same command without server_time. The stored time falls back to 0 and does not keep
    // 1700000123, so a caller can't take a nonzero value as the last known time.
    server.answer("GetEvent", R"({"result_code":0,"result":{}})");
    api()->serverApi_GetEvent();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(api()->serverTime, 0);
}

TEST_F(ServerApiCallsTest, TheReviewAnswerSwitchesTheBaseUrlWithoutRaisingTheReadyFlag) {
    EXPECT_EQ(api()->getMainUrl(), "http://" + server.host() + "/tarvessa/api/");
    // api_code 101 marks the reply as the review answer. The extra key "other" is there to show
    // that the rest of the result is dropped as well and does not reach the merged map.
    server.answer("CheckReview", R"({"result_code":0,"api_code":101,"result":{"review":true,"other":1}})");
    api()->serverApi_CheckReview();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(api()->getIsReview());
    EXPECT_FALSE(api()->isResultReady);
    EXPECT_TRUE(api()->getResultData().empty()) << "the review answer is not merged";
    EXPECT_EQ(api()->getMainUrl(), "http://" + server.host() + "/apple_tarvessa/api/");
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.received().back().path, "/apple_tarvessa/api/GetPlayerStatus");

    // A review answer of false, and the state clear, both go back to the main path.
    server.answer("CheckReview", R"({"result_code":0,"api_code":101,"result":{"review":false}})");
    // The switch is still on while this command is sent, so it goes to the apple path; its own
    // reply of false then turns the switch off for the commands after it.
    api()->serverApi_CheckReview();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.received().back().path, "/apple_tarvessa/api/CheckReview");
    EXPECT_FALSE(api()->getIsReview());
    // The number 1 in place of a boolean also reads as true. This turns the switch on again so
    // that the state clear below has something to undo.
    server.answer("CheckReview", R"({"result_code":0,"api_code":101,"result":{"review":1}})");
    api()->serverApi_CheckReview();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(api()->getIsReview());
    api()->initConnectResultData();
    EXPECT_FALSE(api()->getIsReview());
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.received().back().path, "/tarvessa/api/GetPlayerStatus");
}

TEST_F(ServerApiCallsTest, TheSessionIdFollowsTheAccumulatedInfoAndTravelsWithLaterCommands) {
    api()->serverApi_GetFriendList();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.lastBody(), (VariantMap{{"session_id", ""}, {"app_version", kAppVersion}}))
        << "before any login the session id is present and empty";

    // The steps run against one accumulated result: sessionAfter is what getSessionId() gives once
    // this reply has been handled on top of those before it.
    struct Step {
        const char* reply;
        const char* sessionAfter;
    };
    // An "info" that is no map leaves the id alone, so S1 survives the text value. An "info" map
    // without session_id does overwrite it, with the empty string. The last step then sets S2, the
    // value the checks after the loop rely on.
    const Step steps[] = {
        {R"({"result_code":0,"result":{"info":{"session_id":"S1","user_id":5}}})", "S1"},
        {R"({"result_code":0,"result":{"other":1}})", "S1"},  // "info" of the earlier reply is read again
        {R"({"result_code":9,"result":{"info":{"session_id":"S9"}}})", "S1"},  // error replies merge nothing
        {R"({"result_code":0,"result":{"info":"not a map"}})", "S1"},
        {R"({"result_code":0,"result":{"info":{"user_id":5}}})", ""},
        {R"({"result_code":0,"result":{"info":{"session_id":"S2"}}})", "S2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.reply);
        server.answer("GetPlayerStatus", step.reply);
        api()->serverApi_GetPlayerStatus();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(api()->getSessionId(), step.sessionAfter);
    }
    // Clears the merged map that "info" was read from. The id is held apart from it, so S2 is
    // still sent with the next command.
    api()->initConnectResultData();
    EXPECT_EQ(api()->getSessionId(), "S2") << "the state clear keeps the session";
    api()->serverApi_GetFriendList();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(valueOf(server.lastBody(), "session_id").asString(), "S2");
}

TEST_F(ServerApiCallsTest, ResetsActOnlyWhenTheTransportHoldsNoRequest) {
    // Two commands with different fates: GetEvent succeeds after 500 ms, any other command fails
    // at once with status 500. That gives a span in which an error is recorded while a request is
    // still held.
    ScriptedServer failing([](const Received& request, size_t) {
        const bool slow = request.path.find("GetEvent") != std::string::npos;
        return slow ? Reply{200, encodeReply(R"({"result_code":0,"result":{}})"), 500}
                    : Reply{500, encodeReply(R"({"result_code":0,"result":{}})")};
    });
    pointAt(failing.host());
    api()->serverApi_GetItemList();  // fails at once with 500
    api()->serverApi_GetEvent();     // still held for a while
    // Set by hand because neither reply carries an error code; the resets need a nonzero value to
    // leave alone or to clear.
    api()->apiResultCode = 35;
    ASSERT_TRUE(waitUntil([] { return api()->getHttpStatusCode() == 500; }));
    // Confirms that GetEvent is still held. Were the count already 0, the resets below would take
    // effect and the checks for 500 and 35 would fail.
    ASSERT_EQ(transport()->getDownLoadQueNum(), 1);
    api()->resetHttpError();
    api()->resetApiResult();
    api()->resetApiResultCode();
    EXPECT_EQ(api()->getHttpStatusCode(), 500);
    EXPECT_EQ(api()->apiResultCode, 35);
    ASSERT_TRUE(waitIdle());
    // The same call as above, now with nothing held: it puts both the HTTP status back to 200 and
    // the result code back to 0.
    api()->resetApiResult();
    EXPECT_EQ(api()->getHttpStatusCode(), 200);
    EXPECT_EQ(api()->apiResultCode, 0);
}

TEST_F(ServerApiCallsTest, TheStateClearEmptiesErrorsResultAndFlagsButKeepsCodesAndTime) {
    server.answer("UseItem", R"({"result_code":29,"api_code":5,"server_time":99,"result":{}})");
    server.answer("GetItemList", R"({"result_code":0,"server_time":98,"result":{"a":1}})");
    api()->serverApi_UseItem(1);
    api()->serverApi_GetItemList();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(api()->isResultReady);
    api()->initConnectResultData();
    EXPECT_TRUE(api()->connectResultData.empty());
    EXPECT_FALSE(api()->isResultReady);
    EXPECT_TRUE(api()->getResultData().empty());
    EXPECT_TRUE(api()->checkHttpStatuCode());
    EXPECT_EQ(api()->apiResultCode, 29);
    // The time is 99 or 98 depending on which reply was read last, so the check asks for nonzero
    // and no exact value.
    EXPECT_NE(api()->serverTime, 0);
}

// --- Account commands and stored settings ---------------------------------------------------------------

TEST_F(ServerApiCallsTest, TheTokenLoginsNeedAStoredTokenAndReadItAtEachCall) {
    // With no token stored, both calls return false before anything is queued, which is why the
    // working state and the transport's count are checked without waiting.
    EXPECT_FALSE(api()->serverApi_Login_token());
    EXPECT_FALSE(api()->serverApi_CreateUser_token("a", "b", 2006, 12, 0));
    EXPECT_FALSE(api()->isWorking());
    EXPECT_EQ(transport()->getDownLoadQueNum(), 0);
    EXPECT_TRUE(hasLogLine("token dont have."));
    EXPECT_TRUE(hasLogLine("token dont have ;;"));
    EXPECT_EQ(api()->getUserToken(), "ない");

    // Stored after the refused calls and picked up by the next one, so the client holds no earlier
    // copy of the token.
    engine::UserDefault::getInstance()->setStringForKey("token", "T-1");
    EXPECT_EQ(api()->getUserToken(), "T-1");
    EXPECT_TRUE(api()->serverApi_Login_token());
    EXPECT_TRUE(api()->isWorking());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.received().back().path, "/tarvessa/api/Login");
    // The whole body is compared, so an extra field, such as the session_id that other commands
    // carry, would fail here.
    EXPECT_EQ(server.lastBody(), parse(R"({"data":{"system_info":{"token":"T-1"}},"app_version":"1.2.2"})"));
    EXPECT_TRUE(hasLogLine("-- API Login token --"));
}

TEST_F(ServerApiCallsTest, TheDeviceLoginSendsTheStoredIdentifierAndAccountCreationReplacesIt) {
    api()->serverApi_Login_uuid();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(
        server.lastBody(),
        parse(R"({"data":{"system_info":{"device_unique_identifier":"dummy_user"}},"app_version":"1.2.2"})"));

    // Keeps the identifier of both account creations. Each round checks that the one stored is the
    // one that was sent, and the two are compared afterwards to show that a second creation makes
    // a new one.
    std::vector<std::string> stored;
    for (int i = 0; i < 2; ++i) {
        api()->serverApi_CreateUser_uuid("ゆうしゃ", "ガーディアン", 2006, 12, 1);
        ASSERT_TRUE(waitIdle());
        stored.push_back(engine::UserDefault::getInstance()->getStringForKey("UUID"));
        ASSERT_EQ(stored.back().size(), 36u);
        const VariantMap data = valueOf(server.lastBody(), "data").asVariantMap();
        EXPECT_EQ(valueOf(valueOf(data, "system_info").asVariantMap(), "device_unique_identifier").asString(),
                  stored.back());
    }
    EXPECT_NE(stored[0], stored[1]);
    engine::UserDefault::destroyInstance();  // as after a restart
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("UUID"), stored[1]);

    // Logs in through the newly created settings instance, so the identifier sent comes from what
    // was persisted and must be that of the second creation.
    api()->serverApi_Login_uuid();
    ASSERT_TRUE(waitIdle());
    const VariantMap data = valueOf(server.lastBody(), "data").asVariantMap();
    EXPECT_EQ(valueOf(valueOf(data, "system_info").asVariantMap(), "device_unique_identifier").asString(),
              stored[1]);
    for (const std::string& line : driver_.getLogLines()) {
        EXPECT_EQ(line.find(stored[1]), std::string::npos) << "the identifier is not logged: " << line;
    }
}

// --- Helpers ---------------------------------------------------------------------------------------------

TEST(ServerApiCallsReplaceTest, ReplacesEachOccurrenceOnceGoingOnBehindTheReplacement) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    // In the first case "xxxx" holds two matches of "xx", and each becomes "xxx", giving six.
    // Searching again from the start of the inserted text would match it forever. The quote case
    // has the same trap, since the replacement \" contains the quote searched for.
    const Case cases[] = {
        {"xxxx", "xx", "xxx", "xxxxxx"},
        {R"(a"b"c)", "\"", "\\\"", R"(a\"b\"c)"},
        {"no quotes", "\"", "\\\"", "no quotes"},
        {"", "a", "b", ""},
        {"abc", "", "z", "abc"},  // an empty search changes nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerApiCalls::Replace(c.text, c.search, c.replacement), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace nettest
