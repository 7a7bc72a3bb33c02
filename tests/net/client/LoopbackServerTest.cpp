// The client against the loopback game server over real loopback HTTP: the main road of an account, every
// command operation as the server's journal received it, the server's faults as the client records them,
// the session rule and the review switch.
#include <gtest/gtest.h>

#include <set>

#include "net/client/support/ClientFixture.h"
#include "net/client/support/CommandRows.h"
#include "server/CommandTable.h"
#include "server/LoopbackServer.h"
#include "server/ResultCode.h"
#include "support/LoopbackGame.h"

namespace nettest {
namespace {

using engine::valueOf;
using engine::VariantMap;

class LoopbackServerTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        loopback::LoopbackServerOptions options;
        options.assetsDir = std::string(TARVESSA_SOURCE_DIR) + "/tests/server/fixtures";
        ASSERT_TRUE(server_.start(options));
    }
    void TearDown() override {
        ClientFixture::TearDown();
        server_.stop();
    }

    loopback::LoopbackServer& server() { return server_.server(); }
    loopback::RequestRecord lastRequest() const { return server_->requests().back(); }

    // A new account by token, logged in: the session id comes with the reply.
    void createAccount(const std::string& token) {
        ASSERT_TRUE(testsupport::LoopbackGame::createAccount(token, [this] { return waitIdle(); }));
    }

    testsupport::LoopbackGame server_;
};

TEST_F(LoopbackServerTest, AnAccountIsCreatedLogsInAndReadsItsStatusThroughTheClient) {
    api()->serverApi_CheckReview();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(api()->getIsReview());
    createAccount("tok-road");
    const std::string session = api()->getSessionId();
    api()->getResultData();
    api()->resetResultData();

    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(api()->isResultReady);
    const VariantMap result = api()->getResultData();
    EXPECT_EQ(valueOf(result, "user_info").getType(), engine::Variant::Type::MAP);
    EXPECT_NE(api()->serverTime, 0);
    EXPECT_EQ(api()->getSessionId(), session);
    EXPECT_EQ(valueOf(parse(lastRequest().json), "session_id").asString(), session);

    // A second start of the game: the stored token logs into the same account.
    ServerApiCalls::destroyInstance();
    api()->appVersion = kAppVersion;
    ASSERT_TRUE(api()->serverApi_Login_token());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(api()->connectResultData.empty());
    EXPECT_FALSE(api()->getSessionId().empty());
    EXPECT_TRUE(api()->checkHttpStatuCode());
}

TEST_F(LoopbackServerTest, EveryOperationReachesTheServerIntactAndIsNeverRefusedAsMalformed) {
    createAccount("tok-1");
    engine::UserDefault::getInstance()->setStringForKey("UUID", "dev-1");

    for (const CommandRow& row : commandRows()) {
        SCOPED_TRACE(row.operation);
        const std::string session = api()->getSessionId();
        server().clearRequests();
        ASSERT_TRUE(row.call(*api()));
        ASSERT_TRUE(waitIdle());
        const std::vector<loopback::RequestRecord> requests = server().requests();
        ASSERT_EQ(requests.size(), 1u);
        const loopback::RequestRecord& request = requests.front();
        EXPECT_EQ(request.command, row.command);
        EXPECT_EQ(request.userAgent, "Tarvessa-mobile/1.2.2 (Android)");
        EXPECT_EQ(request.contentType, "application/octet-stream");
        ASSERT_TRUE(request.decoded) << "the server could not decrypt the body";
        VariantMap expected{{"app_version", kAppVersion}};
        if (row.data) expected["data"] = parse(row.data);
        if (row.session) expected["session_id"] = session;
        EXPECT_EQ(canonical(parse(request.json)), canonical(expected));
        EXPECT_NE(request.resultCode, loopback::kBadRequest);
        EXPECT_NE(request.resultCode, loopback::kUnknownCommand);
        EXPECT_NE(request.resultCode, loopback::kBadField) << "the server found a field missing or mistyped";
        EXPECT_NE(request.resultCode, loopback::kSessionError);
    }
    EXPECT_TRUE(api()->checkHttpStatuCode());
}

TEST_F(LoopbackServerTest, TheServersFaultsAreRecordedAsTheClientReadsThem) {
    createAccount("tok-faults");
    struct Case {
        const char* fault;  // the server's text form
        size_t requests;    // what the server received for the one command
        int httpStatus;
        bool ready;
        int resultCode;  // the error list's entry; 0 for none
    };
    const Case cases[] = {
        {"GetItemList:result=31,api=7", 1, 200, false, 31},
        {"GetItemList:http=500", 1, 500, false, 0},
        {"GetItemList:drop", 1, 404, false, 0},
        {"GetItemList:body=empty,times=1", 2, 200, true, 0},
        {"GetItemList:body=notgzip,times=1", 2, 200, true, 0},
        {"GetItemList:body=garbage,times=2", 3, 200, true, 0},
        {"GetItemList:body=truncated", 1, 200, true, 0},
        {"GetItemList:body=empty", 1 + ServerCommunication::kMaxResends, 404, false, 0},
        {"GetItemList:delay=300", 1, 200, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::string error;
        const auto fault = loopback::parseFault(c.fault, error);
        ASSERT_TRUE(fault) << error;
        server().setFault(fault->command, fault->fault);
        server().clearRequests();
        api()->initConnectResultData();
        api()->apiResultCode = 0;
        api()->serverApi_GetItemList();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(server().requests().size(), c.requests);
        EXPECT_EQ(api()->getHttpStatusCode(), c.httpStatus);
        EXPECT_EQ(api()->isResultReady, c.ready);
        if (c.resultCode != 0) {
            ASSERT_EQ(api()->connectResultData.size(), 1u);
            EXPECT_EQ(api()->connectResultData[0].resultCode, c.resultCode);
            EXPECT_EQ(api()->connectResultData[0].apiCode, 7);
            EXPECT_EQ(api()->apiResultCode, c.resultCode);
        } else {
            EXPECT_TRUE(api()->connectResultData.empty());
        }
        server().clearFaults();
    }
}

// The fixture's one-shot faults as the client meets them on the second of three reads of the item list.
TEST_F(LoopbackServerTest, AOneShotFaultSpoilsOnlyTheNthExchangeOfItsCommand) {
    createAccount("tok-once");
    struct Case {
        const char* name;
        loopback::FaultKind kind;
        int httpStatus;  // what the client records for the hit exchange (0: no status came)
        int resultCode;  // its error list's entry; 0 for none
        bool ready;
        size_t requests;  // the server's for the hit exchange
    };
    const Case cases[] = {
        {"refuse", loopback::FaultKind::Refuse, 200, loopback::kNotPossible, false, 1},
        {"http 500", loopback::FaultKind::Http500, 500, 0, false, 1},
        {"garbage, resent as a read", loopback::FaultKind::Garbage, 200, 0, true, 2},
        {"time-out", loopback::FaultKind::Timeout, 0, 0, false, 1},
        {"late reply", loopback::FaultKind::LateReply, 0, 0, false, 1},
    };
    auto readItems = [&] {
        api()->initConnectResultData();
        server().clearRequests();
        api()->serverApi_GetItemList();
        return waitIdle();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.faultOnce("GetItemList", c.kind, 2);
        ASSERT_TRUE(readItems());
        EXPECT_TRUE(api()->isResultReady) << "the first exchange is untouched";
        EXPECT_TRUE(api()->connectResultData.empty());

        ASSERT_TRUE(readItems());
        EXPECT_EQ(api()->getHttpStatusCode(), c.httpStatus);
        EXPECT_EQ(api()->isResultReady, c.ready);
        EXPECT_EQ(server().requests().size(), c.requests);
        if (c.resultCode != 0) {
            ASSERT_EQ(api()->connectResultData.size(), 1u);
            EXPECT_EQ(api()->connectResultData[0].resultCode, c.resultCode);
        } else {
            EXPECT_TRUE(api()->connectResultData.empty());
        }

        ASSERT_TRUE(readItems());
        EXPECT_TRUE(api()->isResultReady) << "the fault has expired";
        EXPECT_TRUE(api()->checkHttpStatuCode());
    }
}

// A read of the record whose reply is held back, then a name change: a change does not wait for the reads
// queued before it, so the name's reply completes first although the server read the record before it
// applied the new name.
TEST_F(LoopbackServerTest, WholeRecordRepliesCompletingOutOfOrderAreMergedInSendingOrder) {
    createAccount("tok-order");
    api()->resetResultData();
    auto statusRead = [&] {
        for (const loopback::RequestRecord& r : server().requests())
            if (r.command == "GetPlayerStatus" && r.answered) return true;
        return false;
    };
    auto userInfo = [&] { return valueOf(api()->getResultData(), "user_info").asVariantMap(); };

    loopback::Fault held;
    held.delayMs = 400;
    held.times = 1;
    server().setFault("GetPlayerStatus", held);
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitUntil(statusRead)) << "the record is read first";
    api()->serverApi_ChangeUserName("あたらしい");
    ASSERT_TRUE(waitUntil([&] { return api()->getWorkingCount() == 1; }));
    EXPECT_EQ(valueOf(userInfo(), "name").asString(), "あたらしい") << "the name's reply came first";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(valueOf(userInfo(), "name").asString(), "あたらしい") << "the earlier-sent record must not win";

    // Merged and cleared before the older reply lands: the older record stays out of the next merge.
    api()->resetResultData();
    server().clearRequests();
    server().setFault("GetPlayerStatus", held);
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitUntil(statusRead));
    api()->serverApi_ChangeUserName("つぎ");
    ASSERT_TRUE(waitUntil([&] { return api()->getWorkingCount() == 1; }));
    EXPECT_EQ(valueOf(userInfo(), "name").asString(), "つぎ");
    api()->resetResultData();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(api()->getResultData().empty()) << "a stale record arrived after a newer one was taken";
}

TEST_F(LoopbackServerTest, ACommandWithoutAKnownSessionGetsAnErrorReplyTheWatchCanShow) {
    api()->serverApi_GetPlayerStatus();  // before any login: "session_id" is empty
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(api()->connectResultData.size(), 1u);
    EXPECT_EQ(api()->connectResultData[0].resultCode, loopback::kSessionError);
    EXPECT_EQ(api()->connectResultData[0].apiCode, loopback::CommandTable::find("GetPlayerStatus")->apiCode);
    EXPECT_FALSE(api()->isResultReady);
    EXPECT_TRUE(api()->checkHttpStatuCode());
}

TEST_F(LoopbackServerTest, TheReviewAnswerSendsLaterCommandsToTheReviewPath) {
    server().setReview(true);
    api()->serverApi_CheckReview();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(api()->getIsReview());
    EXPECT_FALSE(api()->isResultReady);
    createAccount("tok-review");
    const loopback::RequestRecord request = lastRequest();
    EXPECT_TRUE(request.review);
    EXPECT_EQ(request.path, "/apple_tarvessa/api/CreateUser");
}

}  // namespace
}  // namespace nettest
