/*
 * Exercises the account login session: init, the login variants, token renewal and the calls
 * forwarded to the host. A queued AuthAnswer is delivered some frames after the login starts, and
 * the session then sets its flags, stores token and id, and registers push or checks an SNS link.
 * Tests therefore queue the answer before starting the login and step frames afterwards. Flags
 * live on a singleton, stored values in UserDefault, and host calls are read back from the journal
 * in order.
 */
#include "startup/platform/SessionQIRO.h"

#include "AccountServiceStub.h"
#include "SessionTestSupport.h"

namespace {

using platform::AuthAnswer;

class SessionQIROTest : public SessionTest {
protected:
    SessionQIRO& qiro = *SessionQIRO::getInstance();

    // Renders each journal entry as piece, method and arguments in one line, so a single
    // comparison covers order, arguments and the absence of further calls.
    std::vector<std::string> hostCalls() {
        std::vector<std::string> out;
        for (const auto& e : fakes.journal().entries()) out.push_back(e.text());
        return out;
    }
};

TEST_F(SessionQIROTest, InitClearsTheFlagsAndHandsThePushAddressesToTheSdk) {
    PlatformSettings::getInstance().accountServiceUrl = "https://account.example.jp";
    // The fixture leaves these flags false, so they are raised here; otherwise the checks after
    // init() would pass even if it cleared nothing.
    qiro.loggedIn = qiro.authCallbackDone = qiro.loginIdLinked = true;
    qiro.init();
    EXPECT_FALSE(qiro.isLogin());
    EXPECT_FALSE(qiro.isStartAuthCallBack());
    EXPECT_FALSE(qiro.loginIdLinked);
    // One host call carries both addresses: the first is built on accountServiceUrl set above, the
    // second on the fixture's pushServiceUrl.
    EXPECT_EQ(hostCalls(),
              std::vector<std::string>{"host.QIROSetPushServerUrlInJava("
                                       "https://account.example.jp/gamekxapi/common/sp/regPushInfo.php, "
                                       "https://push.example.jp/regagreelog)"});
}

TEST_F(SessionQIROTest, LoginThatCompletesStoresTokenAndIdRegistersPushAndRefreshes) {
    qiro.init();
    fakes.journal().clear();
    // The 3 is the delay in frames: after two steps the login is still unanswered, after the third
    // it is complete.
    fakes.accountSdk().authAnswers().push(AuthAnswer::success("tok-1", "member01", 3));
    qiro.startAuth(0);
    frames(2);
    EXPECT_FALSE(qiro.isStartAuthCallBack()) << "answered before the SDK did";
    frames(1);
    EXPECT_TRUE(qiro.isStartAuthCallBack());
    EXPECT_TRUE(qiro.isLogin());
    EXPECT_TRUE(qiro.loginIdLinked);
    EXPECT_EQ(stored("token"), "tok-1");
    EXPECT_EQ(stored("loginid"), "member01");
    EXPECT_EQ(hostCalls(), (std::vector<std::string>{"host.QIROStartAuthInJava()",
                                                     "host.QIRORegisterPushInJava(tok-1, game_tarvessa)"}));
    EXPECT_EQ(hookCalls, std::vector<std::string>{"refreshScene"});
    EXPECT_TRUE(logMentions("-- token start Auth --"));
    // The log may tell that a token came in, but must hold neither the token nor the login id.
    EXPECT_FALSE(logMentions("tok-1"));
    EXPECT_FALSE(logMentions("member01"));
}

TEST_F(SessionQIROTest, LoginThatFailsKeepsStoredValuesAndStillAnswers) {
    store("token", "old-token");
    store("loginid", "old-id");
    qiro.init();
    // Set after init(), which would clear it.
    qiro.loginIdLinked = true;  // from an earlier login
    fakes.journal().clear();
    fakes.accountSdk().authAnswers().push(AuthAnswer::failure(1));
    qiro.startAuth(0);
    frames(1);
    EXPECT_TRUE(qiro.isStartAuthCallBack());
    EXPECT_FALSE(qiro.isLogin());
    // A failed login leaves the link flag and the stored values as they were; just the logged-in
    // flag shows the failure.
    EXPECT_TRUE(qiro.loginIdLinked);
    EXPECT_EQ(stored("token"), "old-token");
    EXPECT_EQ(stored("loginid"), "old-id");
    EXPECT_EQ(fakes.journal().count("host", "QIRORegisterPushInJava"), 0u);
    EXPECT_EQ(hookCalls, std::vector<std::string>{"refreshScene"});
}

TEST_F(SessionQIROTest, LoginWhoseHostMethodIsMissingNeverAnswers) {
    qiro.init();
    fakes.journal().clear();
    // With the method gone the call leaves no journal entry and no answer is ever queued, so
    // callers waiting on isStartAuthCallBack() must not rely on it turning true.
    fakes.host().removeMethod("QIROStartAuthInJava");
    qiro.startAuth(0);
    frames(60);
    EXPECT_FALSE(qiro.isStartAuthCallBack());
    EXPECT_FALSE(qiro.isLogin());
    EXPECT_TRUE(fakes.journal().entries().empty());
    EXPECT_TRUE(hookCalls.empty());
}

TEST_F(SessionQIROTest, AutoIdLoginStoresBothValuesButIsNotLinked) {
    qiro.init();
    // An id ending in @@AUTOID counts as logged in and is stored like another id, but leaves
    // loginIdLinked false.
    fakes.accountSdk().authAnswers().push(AuthAnswer::success("tok", "guest12345@@AUTOID"));
    qiro.startAuth(0);
    frames(1);
    EXPECT_TRUE(qiro.isLogin());
    EXPECT_FALSE(qiro.loginIdLinked);
    EXPECT_EQ(stored("loginid"), "guest12345@@AUTOID");
}

TEST_F(SessionQIROTest, EveryNewLoginWaitsForItsOwnAnswer) {
    qiro.init();
    fakes.accountSdk().authAnswers().push(AuthAnswer::success("tok", "member01"));
    qiro.startAuth(0);
    frames(1);
    ASSERT_TRUE(qiro.isStartAuthCallBack());

    // The second login must not be taken as answered by the first one's result.
    fakes.accountSdk().authAnswers().push(AuthAnswer::failure(1, 2));
    // The answer flag has to drop inside this call, before a frame runs. The failure is due after
    // 2 frames, so one step still shows no answer and the second shows it.
    qiro.startLoginIdAuth();
    EXPECT_FALSE(qiro.isStartAuthCallBack());
    frames(1);
    EXPECT_FALSE(qiro.isStartAuthCallBack());
    frames(1);
    EXPECT_TRUE(qiro.isStartAuthCallBack());
    EXPECT_FALSE(qiro.isLogin());
}

TEST_F(SessionQIROTest, SnsLinkLoginChecksTheLinkInsteadOfRegisteringPush) {
    AccountServiceStub service;
    // Points the session at the local stub before init(), so the link check can be received and
    // inspected.
    PlatformSettings::getInstance().accountServiceUrl = service.url();
    ServerSession::getInstance()->snsType = 1;
    ServerSession::getInstance()->snsAccessToken = "fb-token";
    qiro.init();
    fakes.journal().clear();
    fakes.accountSdk().authAnswers().push(AuthAnswer::success("tok-sns", "member01"));
    // Type 1 makes the completed login check the SNS link with the new token, where type 0
    // registers push.
    qiro.startAuth(1);
    frames(1);
    EXPECT_EQ(fakes.journal().count("host", "QIRORegisterPushInJava"), 0u);
    // The request travels over a real connection, so a fixed number of frames would not do;
    // pumpUntil also gives it real time.
    ASSERT_TRUE(pumpUntil([&] { return !service.received("/gamekxapi/common2/chkLinkSNS.php").empty(); }));
    const auto request = service.received("/gamekxapi/common2/chkLinkSNS.php")[0];
    EXPECT_EQ(request.param("token"), "tok-sns");
    EXPECT_EQ(ServerSession::getInstance()->linkToken, "tok-sns");

    // A login-id login afterwards is a plain login again and registers push.
    fakes.accountSdk().authAnswers().push(AuthAnswer::success("tok-2", "member01"));
    qiro.startLoginIdAuth();
    // The type falls back to 0 at once, before the answer arrives; left at 1, the answer would
    // lead to another link check and no push registration.
    EXPECT_EQ(qiro.loginType, 0);
    frames(1);
    EXPECT_EQ(fakes.journal().count("host", "QIRORegisterPushInJava"), 1u);
}

TEST_F(SessionQIROTest, TokenHandedBackMarksLoggedInAndChecksTheStoredId) {
    struct Case {
        const char* storedId;
        bool linked;
    };
    const Case cases[] = {{"member01", true}, {"x@@AUTOID", false}};
    for (const auto& c : cases) {
        // Clears the flags left by the previous case, so each case shows what updateAuthToken()
        // sets by itself.
        qiro.init();
        store("loginid", c.storedId);
        fakes.journal().clear();
        // No frames are stepped: the flags and the host call are in place when this returns, with
        // the link flag judged from the stored id.
        qiro.updateAuthToken("renewed");
        EXPECT_TRUE(qiro.isLogin()) << c.storedId;
        EXPECT_EQ(qiro.loginIdLinked, c.linked) << c.storedId;
        ASSERT_EQ(fakes.journal().entries().size(), 1u);
        EXPECT_EQ(fakes.journal().entries()[0].text(), "host.QIROUpdateAuthTokenInJava(renewed)");
    }
}

TEST_F(SessionQIROTest, ForwardingOperationsReachTheirHostMethods) {
    qiro.invalidateAuthToken();
    qiro.startConnectRemote();
    EXPECT_TRUE(qiro.registerPush("t1"));
    // Makes the host report failure, to show that the return value is the host's result and not a
    // fixed true.
    fakes.accountSdk().setPushRegistrationResult(false);
    EXPECT_FALSE(qiro.updatePushRegistration("t2"));
    std::vector<std::string> texts;
    for (const auto& e : fakes.journal().entries()) texts.push_back(e.text());
    EXPECT_EQ(texts, (std::vector<std::string>{"host.QIROInvalidateAuthTokenInJava()",
                                               "host.QIROStartConnectRemoteInJava()",
                                               "host.QIRORegisterPushInJava(t1, game_tarvessa)",
                                               "host.QIROUpdateRegistrationInJava(t2, game_tarvessa)"}));
}

}  // namespace
