// The order requests reach the loopback game server in: what is queued behind a command that changes the
// account leaves only once that command's exchange has completed, whatever became of it (answered late,
// refused, failed, garbled, timed out, its reply held past the time-out, its completion dropped unrun);
// reads before it still go out together with it; one at a time holds through a read's resends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/base/MainThreadQueue.h"
#include "net/client/support/ClientFixture.h"
#include "server/LoopbackServer.h"
#include "support/LoopbackGame.h"

namespace nettest {
namespace {

using engine::valueOf;

class SendOrderTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        loopback::LoopbackServerOptions options;
        options.assetsDir = std::string(TARVESSA_SOURCE_DIR) + "/tests/server/fixtures";
        ASSERT_TRUE(server_.start(options));
        ASSERT_TRUE(testsupport::LoopbackGame::createAccount("tok-order", [this] { return waitIdle(); }));
        api()->getResultData();
        api()->resetResultData();
        server().clearRequests();
    }
    void TearDown() override {
        ClientFixture::TearDown();
        server_.stop();
    }

    loopback::LoopbackServer& server() { return server_.server(); }
    static uint32_t outcomes() { return api()->answeredCount + api()->failedCount; }
    int serverYear() {
        return server().withAccounts([](loopback::AccountStore& store) { return store.accounts()[0]->year; });
    }
    void setFault(const std::string& text) {
        std::string error;
        const auto fault = loopback::parseFault(text, error);
        ASSERT_TRUE(fault) << error;
        server().setFault(fault->command, fault->fault);
    }
    bool received(const std::string& command) {
        const std::vector<std::string> names = server_.commands();
        return std::find(names.begin(), names.end(), command) != names.end();
    }
    // Steps until `outcomesAfter` more commands than at `before` have had their outcome; reached is the
    // most requests the server's journal held at any frame before that.
    bool stepUntilOutcomes(uint32_t before, uint32_t outcomesAfter, size_t& reached) {
        reached = 0;
        return waitUntil([&] {
            if (outcomes() >= before + outcomesAfter) return true;
            reached = std::max(reached, server().requests().size());
            return false;
        });
    }

    testsupport::LoopbackGame server_;
};

struct HeldChangeRow {
    const char* name;
    const char* fault;  // on SetBirthday, the changing command sent first
    bool timesOut;      // the client gives up after one second
    bool applied;       // the server applied the birthday
    bool behindReads;   // what is queued behind: the record read, else a name change
};

// Every row holds the birthday's answer back (past the client's time-out in the time-out rows), so the
// request behind it, sent without waiting, would reach the server long before the birthday completes.
TEST_F(SendOrderTest, ARequestQueuedBehindAChangingCommandReachesTheServerOnlyOnceItsExchangeHasCompleted) {
    const HeldChangeRow rows[] = {
        {"late answer, a read behind", "delay=600,times=1", false, true, true},
        {"late answer, a change behind", "delay=600,times=1", false, true, false},
        {"refused", "result=35,delay=600,times=1", false, false, true},
        {"http 500", "http=500,delay=600,times=1", false, false, true},
        {"garbled (a change is not sent again)", "body=garbage,delay=600,times=1", false, false, true},
        {"connection dropped", "drop,delay=600,times=1", false, false, true},
        {"timed out, not run", "http=500,delay=2500,times=1", true, false, true},
        {"timed out, run and its answer lost", "delay=2500,times=1", true, true, true},
        {"timed out, a change behind", "delay=2500,times=1", true, true, false},
    };
    int year = 1990;
    for (const HeldChangeRow& r : rows) {
        SCOPED_TRACE(r.name);
        ++year;
        const int yearBefore = serverYear();
        const std::string name = "なまえ" + std::to_string(year);
        setFault(std::string("SetBirthday:") + r.fault);
        if (r.timesOut) engine::HttpClient::getInstance()->setTimeoutForRead(1);
        server().clearRequests();
        api()->initConnectResultData();
        api()->resetApiResult();
        const uint32_t before = outcomes();

        api()->serverApi_SetBirthday(year, 4);
        if (r.behindReads) {
            api()->serverApi_GetPlayerStatus();
        } else {
            api()->serverApi_ChangeUserName(name);
        }
        size_t reached = 0;
        ASSERT_TRUE(stepUntilOutcomes(before, 1, reached));
        EXPECT_EQ(reached, 1u) << "only the birthday reached the server while its exchange was open";
        EXPECT_EQ(api()->getWorkingCount(), 1) << "the birthday's outcome came first";
        ASSERT_TRUE(waitIdle()) << "the request behind it was let go";
        engine::HttpClient::getInstance()->setTimeoutForRead(engine::HttpClient::kDefaultReadTimeoutSeconds);

        EXPECT_EQ(
            server_.commands(),
            (std::vector<std::string>{"SetBirthday", r.behindReads ? "GetPlayerStatus" : "ChangeUserName"}));
        EXPECT_EQ(serverYear(), r.applied ? year : yearBefore);
        if (r.behindReads) {
            ASSERT_TRUE(api()->isResultReady) << "the read behind it was answered";
            const engine::VariantMap info = valueOf(api()->getResultData(), "user_info").asVariantMap();
            EXPECT_EQ(valueOf(info, "year").asInt(), r.applied ? year : yearBefore)
                << "the read sees the account as the birthday left it";
        } else {
            EXPECT_EQ(server().withAccounts([](loopback::AccountStore& s) { return s.accounts()[0]->name; }),
                      name);
        }
        api()->resetResultData();
        server().clearFaults();
    }
}

TEST_F(SendOrderTest, AnEarlierReadsCompletionLeavesTheHoldOfTheChangeQueuedAfterItInPlace) {
    setFault("GetItemList:delay=300,times=1");
    setFault("SetBirthday:delay=900,times=1");
    const uint32_t before = outcomes();
    api()->serverApi_GetItemList();
    api()->serverApi_SetBirthday(2004, 6);
    api()->serverApi_GetPlayerStatus();

    size_t reached = 0;
    ASSERT_TRUE(stepUntilOutcomes(before, 1, reached));
    EXPECT_EQ(reached, 2u) << "the change went out beside the read queued before it";
    EXPECT_EQ(api()->getWorkingCount(), 2) << "the item list answered first";
    ASSERT_TRUE(stepUntilOutcomes(before, 2, reached));
    EXPECT_EQ(reached, 2u) << "the status read waited for the birthday, not for the item list";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server_.commands(),
              (std::vector<std::string>{"GetItemList", "SetBirthday", "GetPlayerStatus"}));
}

TEST_F(SendOrderTest, ReadsQueuedOneAfterAnotherGoOutWithoutWaitingForEachOther) {
    setFault("GetItemList:delay=600,times=1");
    const uint32_t before = outcomes();
    api()->serverApi_GetItemList();
    api()->serverApi_GetPlayerStatus();
    api()->serverApi_GetUserConfig();
    size_t reached = 0;
    ASSERT_TRUE(stepUntilOutcomes(before, 3, reached));
    EXPECT_EQ(reached, 3u) << "all three reached the server while the first was still out";
    ASSERT_TRUE(waitIdle());
}

TEST_F(SendOrderTest, OneAtATimeHoldsTheNextRequestThroughTheResendsOfAGarbledRead) {
    struct OneAtATime {
        OneAtATime() { ServerCommunication::setOneAtATime(true); }
        ~OneAtATime() { ServerCommunication::setOneAtATime(false); }
    } oneAtATime;
    // The first reply and the first resend's are garbled, each after a while; the second resend is read.
    setFault("GetItemList:body=garbage,delay=300,times=2");
    const uint32_t before = outcomes();
    api()->serverApi_GetItemList();
    api()->serverApi_GetPlayerStatus();
    // The last resend is answered at once, so it can reach the server and complete between two frames:
    // what is checked is that the status read never reached it while the item list was still out (frames
    // run on this thread, so the outcome count cannot move during one check).
    bool statusWentEarly = false;
    ASSERT_TRUE(waitUntil([&] {
        if (outcomes() >= before + 1) return true;
        statusWentEarly = statusWentEarly || received("GetPlayerStatus");
        return false;
    }));
    EXPECT_FALSE(statusWentEarly) << "the status read went out while the item list was still being resent";
    EXPECT_EQ(api()->getWorkingCount(), 1);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server_.commands(),
              (std::vector<std::string>{"GetItemList", "GetItemList", "GetItemList", "GetPlayerStatus"}));
}

TEST_F(SendOrderTest, AChangingCommandsCompletionDroppedUnrunStillLetsTheRequestBehindItGo) {
    api()->serverApi_SetBirthday(2007, 2);
    api()->serverApi_GetPlayerStatus();
    // No frame runs: the birthday's completion waits in the main-thread queue beside the transport's own
    // release of the request, and is dropped there unrun.
    engine::MainThreadQueue& queue = engine::MainThreadQueue::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.pending() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(queue.pending(), 2u) << "the birthday's completion was not posted";
    EXPECT_FALSE(received("GetPlayerStatus"));
    queue.discardAll();
    const uint32_t before = outcomes();
    ASSERT_TRUE(waitUntil([&] { return outcomes() > before; })) << "the read behind it never went";
    EXPECT_TRUE(api()->isResultReady);
    EXPECT_EQ(server_.commands(), (std::vector<std::string>{"SetBirthday", "GetPlayerStatus"}));
    // The dropped completion never counts the birthday as answered: start the client and transport afresh.
    ServerApiCalls::destroyInstance();
    ServerCommunication::destroyInstance();
}

}  // namespace
}  // namespace nettest
