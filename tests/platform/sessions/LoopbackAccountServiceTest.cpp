// The account-service client against the loopback server's account service.
#include "SessionTestSupport.h"
#include "server/LoopbackServer.h"
#include "server/Secrets.h"

namespace {

using platform::AuthAnswer;

class LoopbackAccountServiceTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        loopback::LoopbackServerOptions options;
        options.configPath = TARVESSA_SOURCE_DIR "/config/tarvessa.json";
        server = std::make_unique<loopback::LoopbackServer>(options);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        PlatformSettings::getInstance().accountServiceUrl = server->accountServiceUrl();
    }
    void TearDown() override {
        SessionTest::TearDown();
        server.reset();
    }

    // An account of the loopback server that holds token.
    int accountWithToken(const std::string& token) {
        return server->withAccounts([&](loopback::AccountStore& store) {
            loopback::Account* account = store.create();
            if (account == nullptr) return 0;
            account->tokenHash = loopback::Secrets::digest(token);
            return account->userId;
        });
    }
    bool accountExists(int userId) {
        return server->withAccounts(
            [&](loopback::AccountStore& store) { return store.find(userId) != nullptr; });
    }

    std::unique_ptr<loopback::LoopbackServer> server;
    ServerSession& session = *ServerSession::getInstance();
};

TEST_F(LoopbackAccountServiceTest, RenewalGivesATokenTheServiceThenKnows) {
    const int user = accountWithToken("first&token=1");
    store("token", "first&token=1");
    session.updateTokenIf("first&token=1");
    ASSERT_TRUE(pumpUntil([&] { return session.tokenUpdateDone; }));
    ASSERT_TRUE(session.tokenUpdated);
    const std::string renewed = stored("token");
    EXPECT_NE(renewed, "first&token=1");

    // The set-top-box check with the renewed token reads the account's link.
    ASSERT_TRUE(server->setStbLinked(user, true));
    bool done = false;
    session.chkLinkBnum(renewed);
    auto registration = session.linkCheckCallback.set([&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_TRUE(session.stbLinked);

    session.tokenUpdated = true;
    session.updateTokenIf("first&token=1");  // the old token is gone
    ASSERT_TRUE(pumpUntil([&] { return session.tokenUpdateDone; }));
    EXPECT_FALSE(session.tokenUpdated);
    EXPECT_EQ(stored("token"), renewed);
}

TEST_F(LoopbackAccountServiceTest, DebugDeletionRemovesTheCheckedAccount) {
    const int user = accountWithToken("doomed");
    session.chkToken(ServerSessionTestPeer::key(), "doomed");
    ASSERT_TRUE(pumpUntil([&] { return logMentions("Your Token Deleted."); }));
    EXPECT_FALSE(accountExists(user));

    session.chkToken(ServerSessionTestPeer::key(), "doomed");
    ASSERT_TRUE(pumpUntil([&] { return logMentions("*** chkToken ERROR ***"); }));
    EXPECT_TRUE(logMentions("ERROR STATUS : invalid token"));
}

TEST_F(LoopbackAccountServiceTest, TwitterAccountLinkedOnOneDeviceIsTakenOverOnAnother) {
    accountWithToken("token-old-device");
    accountWithToken("token-new-device");

    // The old device links its account with the Twitter account.
    session.mngLinkSNS(2, "token-old-device", "tw-access", "tw-secret");
    pumpUntil([] { return false; }, 20);

    // The new device checks the Twitter account, logs in to the linked account through the SDK, and the
    // service asks for updPid because that login's account does not yet hold the link.
    fakes.accountSdk().authAnswers().push(AuthAnswer::success("token-new-device", "member01"));
    session.chkLinkSNS2(2, "token-new-device", "tw-access", "tw-secret");
    ASSERT_TRUE(pumpUntil([&] { return hooked("changeScene 3 0"); }));
    EXPECT_EQ(fakes.journal().count("host", "QIROStartAuthInJava"), 1u);
    EXPECT_EQ(fakes.journal().find("host", "QIRORegisterPushInJava").at(0).args.at(0), "token-new-device");

    // The link moved: the old device's account no longer holds it, the new one does.
    hookCalls.clear();
    session.linkToken.clear();
    session.chkLinkSNS("token-new-device");
    ASSERT_TRUE(pumpUntil([&] { return hooked("changeScene 3 0"); })) << "linkFlag 1 restarts at once";
    hookCalls.clear();
    session.chkLinkSNS("token-old-device");
    pumpUntil([&] { return !hookCalls.empty(); });
    EXPECT_EQ(hookCalls, std::vector<std::string>{"changeScene 3 0"}) << "linkFlag 2 leads through updPid";
}

TEST_F(LoopbackAccountServiceTest, UnlinkedSnsAccountShowsAlertThree) {
    accountWithToken("lonely");
    session.chkLinkSNS2(1, "lonely", "fb-unknown", "");
    ASSERT_TRUE(pumpUntil([&] { return hooked("showAlert 3"); }));
    EXPECT_EQ(fakes.journal().count("host", "QIROStartAuthInJava"), 0u);
}

}  // namespace
