/*
 * Drives ServerSession against a local stub service and checks both sides of each exchange: the
 * exact request that was sent and what the reply changed. Requests complete while the test pumps,
 * so a test scripts a reply, makes the call, pumps until a flag, log line or request count shows
 * progress, and then compares. Results are read from the session's fields, the token store, the
 * fakes' journal, the log and the recorded scene and alert hooks. The session is a shared
 * singleton, whereas the stub is new for each test.
 */
#include "startup/platform/ServerSession.h"

#include <algorithm>

#include "AccountServiceStub.h"
#include "SessionTestSupport.h"

namespace {

using Reply = AccountServiceStub::Reply;
using platform::AuthAnswer;

constexpr const char* kGetNewToken = "/gamekxapi/common/sp/getNewToken.php";
constexpr const char* kChkToken = "/gamekxapi/common2/chkToken.php";
constexpr const char* kDeleteRecord = "/gamekxapi/common2/deleteRecord.php";
constexpr const char* kChkLinkBnum = "/gamekxapi/common2/chkLinkBnum.php";
constexpr const char* kChkLinkSNS2 = "/gamekxapi/common2/chkLinkSNS2.php";
constexpr const char* kChkLinkSNS = "/gamekxapi/common2/chkLinkSNS.php";
constexpr const char* kUpdPid = "/gamekxapi/common2/updPid.php";
constexpr const char* kMngLinkSNS = "/gamekxapi/common2/mngLinkSNS.php";

class ServerSessionTest : public SessionTest {
protected:
    // The address is set after the base set-up, and the stub already has its port because fixture
    // members are constructed before SetUp() runs.
    void SetUp() override {
        SessionTest::SetUp();
        PlatformSettings::getInstance().accountServiceUrl = service.url();
    }

    // Waits until the service has seen n requests of path and their replies have been handled.
    bool awaitRequests(const char* path, size_t n) {
        // The stub's record is never cleared, so n is a running total for the whole test and not
        // the number of new requests.
        const bool arrived = pumpUntil([&] { return service.received(path).size() >= n; });
        // The stub records a request before it answers, so arrival alone does not mean the reply
        // was handled. The predicate is never true, which makes this pump run to its limit.
        pumpUntil([] { return false; }, 10);
        return arrived;
    }

    AccountServiceStub service;
    ServerSession& session = *ServerSession::getInstance();
};

// --- Token renewal ------------------------------------------------------------------------------------

TEST_F(ServerSessionTest, RenewalStoresTheNewTokenAndHandsItToTheSdkFirst) {
    store("token", "old");
    service.setReply(kGetNewToken, Reply{200, R"({"new_token":"fresh-token"})"});
    // Starting logged out shows that the renewal itself sets the login state.
    SessionQIRO::getInstance()->loggedIn = false;
    session.updateTokenIf("old");
    EXPECT_FALSE(session.tokenUpdateDone);
    ASSERT_TRUE(pumpUntil([&] { return session.tokenUpdateDone; }));
    EXPECT_TRUE(session.tokenUpdated);
    EXPECT_EQ(stored("token"), "fresh-token");
    EXPECT_TRUE(SessionQIRO::getInstance()->isLogin());
    std::vector<std::string> texts;
    for (const auto& e : fakes.journal().entries()) texts.push_back(e.text());
    // The order matters: the SDK gets the new token first, and only then is the push registration
    // updated with that token.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"host.QIROUpdateAuthTokenInJava(fresh-token)",
                                        "host.QIROUpdateRegistrationInJava(fresh-token, game_tarvessa)"}));
    EXPECT_TRUE(logMentions("-- token update IF --"));
    EXPECT_FALSE(logMentions("fresh-token"));
    EXPECT_FALSE(logMentions("old"));
}

TEST_F(ServerSessionTest, RenewalRequestCarriesTheEncodedTokenAndBothHeaders) {
    session.updateTokenIf("a&b=c d/é");
    ASSERT_TRUE(awaitRequests(kGetNewToken, 1));
    const auto request = service.received(kGetNewToken)[0];
    // Reserved bytes must be escaped or they would split the query: & becomes %26, = becomes %3D,
    // a space %20 and / %2F. The é is two UTF-8 bytes and gives %C3%A9.
    EXPECT_EQ(request.target,
              "/gamekxapi/common/sp/getNewToken.php?service=game_tarvessa&os=a&token=a%26b%3Dc%20d%2F%C3%A9");
    EXPECT_EQ(request.param("token"), "a&b=c d/é");
    EXPECT_EQ(request.userAgent, "Tarvessa-mobile/1.0 (Android)");
    EXPECT_EQ(request.contentType, "application/octet-stream");
}

TEST_F(ServerSessionTest, RenewalWithoutAUsableNewTokenEndsUnrenewed) {
    struct Case {
        const char* what;
        Reply reply;
    };
    // The HTTP 500 case carries a well-formed token on purpose, so the status alone must be enough
    // to reject the reply.
    const Case cases[] = {
        {"new_token as a number", Reply{200, R"({"new_token":12345})"}},
        {"no new_token", Reply{200, R"({"status":"expired"})"}},
        {"body that is not JSON", Reply{200, "<html>oops"}},
        {"HTTP 500 with a token", Reply{500, R"({"new_token":"x"})"}},
        {"HTTP 404", Reply{404, "{}"}},
    };
    for (const auto& c : cases) {
        store("token", "kept");
        fakes.journal().clear();
        service.setReply(kGetNewToken, c.reply);
        // A stale true is planted so that the check below proves the failed renewal cleared it.
        // tokenUpdateDone is likewise still true from the case before, so the wait relies on the
        // call resetting it.
        session.tokenUpdated = true;
        session.updateTokenIf("kept");
        ASSERT_TRUE(pumpUntil([&] { return session.tokenUpdateDone; })) << c.what;
        EXPECT_FALSE(session.tokenUpdated) << c.what;
        EXPECT_EQ(stored("token"), "kept") << c.what;
        EXPECT_TRUE(fakes.journal().entries().empty()) << c.what;
    }
}

TEST_F(ServerSessionTest, TlsFailureIsAFailedCall) {
    // The stub speaks plain HTTP, so the TLS handshake cannot succeed.
    PlatformSettings::getInstance().accountServiceUrl = "https://127.0.0.1:" + std::to_string(service.port());
    service.setReply(kGetNewToken, Reply{200, R"({"new_token":"x"})"});
    store("token", "kept");
    session.updateTokenIf("kept");
    ASSERT_TRUE(pumpUntil([&] { return session.tokenUpdateDone; }));
    EXPECT_FALSE(session.tokenUpdated);
    EXPECT_EQ(stored("token"), "kept");
    EXPECT_TRUE(service.received(kGetNewToken).empty());
}

TEST_F(ServerSessionTest, UntrustedCertificateIsAFailedCall) {
    AccountServiceStub tls(AccountServiceStub::Transport::SelfSignedTls);
    // The scripted reply holds a usable token, so accepting the certificate would show up as a
    // changed stored token.
    tls.setReply(kGetNewToken, Reply{200, R"({"new_token":"x"})"});
    PlatformSettings::getInstance().accountServiceUrl = tls.url();
    store("token", "kept");
    session.updateTokenIf("kept");
    ASSERT_TRUE(pumpUntil([&] { return session.tokenUpdateDone; }));
    EXPECT_FALSE(session.tokenUpdated);
    EXPECT_EQ(stored("token"), "kept");
    EXPECT_TRUE(tls.received().empty()) << "the request went out over an unverified connection";
    EXPECT_TRUE(logMentions("certificate")) << "the exchange failed for another reason";
}

TEST_F(ServerSessionTest, RefusedConnectionIsAFailedCall) {
    PlatformSettings::getInstance().accountServiceUrl = "http://127.0.0.1:9";
    bool ran = false;
    session.stbLinked = true;
    session.chkLinkBnum("t");
    // The callback is set after the call and must still run, even though a refused connection can
    // fail quickly.
    auto registration = session.linkCheckCallback.set([&] { ran = true; });
    ASSERT_TRUE(pumpUntil([&] { return ran; }));
    EXPECT_FALSE(session.stbLinked);
}

// --- Record deletion ------------------------------------------------------------------------------------

TEST_F(ServerSessionTest, ConfirmedTokenDeletesExactlyOneRecord) {
    // The id contains a space and an ampersand, so the deletion request shows whether it is
    // encoded: "id 7&x" must travel as id%207%26x.
    service.setReply(kChkToken, Reply{200, R"({"result":"Success","tarvessaId":"id 7&x"})"});
    service.setReply(kDeleteRecord, Reply{200, R"({"result":"Success"})"});
    session.chkToken(ServerSessionTestPeer::key(), "secret-token");
    ASSERT_TRUE(awaitRequests(kDeleteRecord, 1));
    // The request count rises before the deletion reply is handled, so the log line needs a wait
    // of its own.
    pumpUntil([&] { return logMentions("Your Token Deleted."); });
    EXPECT_TRUE(logMentions("Your Token Deleted."));
    const auto check = service.received(kChkToken);
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].target,
              "/gamekxapi/common2/chkToken.php?service=game_tarvessa&os=a&token=secret-token");
    EXPECT_EQ(check[0].userAgent, "") << "chkToken sends no headers of its own";
    const auto deletion = service.received(kDeleteRecord);
    ASSERT_EQ(deletion.size(), 1u);
    EXPECT_EQ(deletion[0].target, "/gamekxapi/common2/deleteRecord.php?tarvessaId=id%207%26x");
    EXPECT_EQ(deletion[0].contentType, "");
    // One check and one deletion make two requests in total, which rules out repeats and calls to
    // other paths.
    EXPECT_EQ(service.received().size(), 2u);
    EXPECT_FALSE(logMentions("secret-token"));
}

TEST_F(ServerSessionTest, UnconfirmedTokenDeletesNothing) {
    struct Case {
        const char* what;
        Reply reply;
        bool logsError;
    };
    // Deletion needs HTTP 200, the result "Success" and a text id together. Only a missing or
    // different result logs the error; a Success without a usable id and a failed HTTP call do not
    // log it.
    const Case cases[] = {
        {"no result", Reply{200, R"({"status":"unknown token"})"}, true},
        {"result other than Success", Reply{200, R"({"result":"Failure","status":"unknown token"})"}, true},
        {"Success without an id", Reply{200, R"({"result":"Success"})"}, false},
        {"Success with a numeric id", Reply{200, R"({"result":"Success","tarvessaId":7})"}, false},
        {"HTTP 503", Reply{503, R"({"result":"Success","tarvessaId":"7"})"}, false},
    };
    for (const auto& c : cases) {
        log.clear();
        service.setReply(kChkToken, c.reply);
        // Earlier cases stay on the stub's record, so the wait is for one request more than before
        // this call.
        const size_t before = service.received(kChkToken).size();
        session.chkToken(ServerSessionTestPeer::key(), "t");
        ASSERT_TRUE(awaitRequests(kChkToken, before + 1)) << c.what;
        EXPECT_EQ(logMentions("*** chkToken ERROR ***"), c.logsError) << c.what;
        if (c.logsError) {
            EXPECT_TRUE(logMentions("ERROR STATUS : unknown token")) << c.what;
        }
    }
    // Checked once after all five cases, since a deletion sent by any of them would still be on
    // record.
    EXPECT_TRUE(service.received(kDeleteRecord).empty());
}

TEST_F(ServerSessionTest, DeletionReplyIsOnlyLogged) {
    struct Case {
        Reply reply;
        std::vector<std::string> lines;
    };
    // A body that is not JSON is treated like a reply without a result: the error is logged with
    // an empty status.
    const Case cases[] = {
        {Reply{500, "{}"}, {"http Error..."}},
        {Reply{200, R"({"result":"Failure","status":"locked"})"},
         {"*** deleteRecord ERROR ***", "ERROR STATUS : locked"}},
        {Reply{200, "garbage"}, {"*** deleteRecord ERROR ***", "ERROR STATUS : "}},
    };
    service.setReply(kChkToken, Reply{200, R"({"result":"Success","tarvessaId":"9"})"});
    size_t sent = 0;
    for (const auto& c : cases) {
        log.clear();
        service.setReply(kDeleteRecord, c.reply);
        session.chkToken(ServerSessionTestPeer::key(), "t");
        ASSERT_TRUE(awaitRequests(kDeleteRecord, ++sent));
        for (const auto& line : c.lines) EXPECT_TRUE(logMentions(line)) << line;
    }
    // Each case costs one check and one deletion, so three cases give six requests. A retry after
    // a failed deletion would raise the total.
    EXPECT_EQ(service.received().size(), 2 * sent);
}

// --- Set-top-box link -----------------------------------------------------------------------------------

TEST_F(ServerSessionTest, SetTopBoxCheckSetsTheFlagAndAlwaysRunsItsCallbackOnce) {
    struct Case {
        const char* what;
        Reply reply;
        bool linked;
    };
    // Only the text "1" in a successful reply counts as linked. The number 1 does not, nor does
    // "1" in an HTTP 500 reply.
    const Case cases[] = {
        {"linkFlag 1", Reply{200, R"({"linkFlag":"1"})"}, true},
        {"linkFlag 0", Reply{200, R"({"linkFlag":"0"})"}, false},
        {"linkFlag as a number", Reply{200, R"({"linkFlag":1})"}, false},
        {"no linkFlag", Reply{200, R"({"result":"Success"})"}, false},
        {"HTTP 500", Reply{500, R"({"linkFlag":"1"})"}, false},
        {"not JSON", Reply{200, "linkFlag=1"}, false},
    };
    for (const auto& c : cases) {
        service.setReply(kChkLinkBnum, c.reply);
        int runs = 0;
        // Planted so that the next check proves the flag is cleared by the call itself. Otherwise
        // an old link would still seem valid while the request is under way.
        session.stbLinked = true;
        session.chkLinkBnum("tok");
        EXPECT_FALSE(session.stbLinked) << c.what << ": not cleared at the call";
        auto registration = session.linkCheckCallback.set([&] { ++runs; });
        ASSERT_TRUE(pumpUntil([&] { return runs > 0; })) << c.what;
        // Pumps on after the first run so that a second run of the callback would be counted.
        pumpUntil([] { return false; }, 10);
        EXPECT_EQ(runs, 1) << c.what;
        EXPECT_EQ(session.stbLinked, c.linked) << c.what;
    }
    const auto request = service.received(kChkLinkBnum)[0];
    EXPECT_EQ(request.target, "/gamekxapi/common2/chkLinkBnum.php?service=game_tarvessa&os=a&token=tok");
    EXPECT_EQ(request.userAgent, "Tarvessa-mobile/1.0 (Android)");
}

// --- SNS links --------------------------------------------------------------------------------------------

TEST_F(ServerSessionTest, TheSecretTravelsForTwitterOnly) {
    service.setReply(kChkLinkSNS2, Reply{200, "{}"});
    // A secret passed with type 1 must not be sent at all, whereas type 2 sends the parameter even
    // when it is empty, as accessTokenSecret= at the end.
    session.chkLinkSNS2(1, "acc", "fb+token", "ignored");
    session.chkLinkSNS2(2, "acc", "tw-token", "");
    session.mngLinkSNS(2, "acc2", "tw", "s=1");
    ASSERT_TRUE(awaitRequests(kChkLinkSNS2, 2));
    ASSERT_TRUE(awaitRequests(kMngLinkSNS, 1));
    const auto checks = service.received(kChkLinkSNS2);
    std::vector<std::string> targets{checks[0].target, checks[1].target};
    // The two checks are sent without waiting between them, so their arrival order is not fixed.
    // The targets are equal up to the snsType digit, so sorting puts type 1 first.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets[0],
              "/gamekxapi/common2/"
              "chkLinkSNS2.php?service=game_tarvessa&os=a&token=acc&snsType=1&accessToken=fb%2Btoken");
    EXPECT_EQ(targets[1],
              "/gamekxapi/common2/"
              "chkLinkSNS2.php?service=game_tarvessa&os=a&token=acc&snsType=2&accessToken=tw-token"
              "&accessTokenSecret=");
    EXPECT_EQ(
        service.received(kMngLinkSNS)[0].target,
        "/gamekxapi/common2/mngLinkSNS.php?service=game_tarvessa&os=a&token=acc2&snsType=2&accessToken=tw"
        "&accessTokenSecret=s%3D1");
    // The last check's values wait for the takeover.
    EXPECT_EQ(session.snsType, 2);
    // mngLinkSNS was called after this check with "tw" and "s=1". Those values must not replace
    // the check's, or a takeover would go on with the wrong account.
    EXPECT_EQ(session.snsAccessToken, "tw-token");
    EXPECT_EQ(session.snsAccessTokenSecret, "");
    EXPECT_TRUE(hookCalls.empty()) << "a management reply changed something";
}

TEST_F(ServerSessionTest, TakeoverCheckWithoutExactlyOneAccountShowsAlertThree) {
    struct Case {
        const char* body;
        bool alert;
    };
    // The count is read as text: "0" and "2" raise the alert, while the number 1 and a missing
    // count are ignored without an alert.
    const Case cases[] = {
        {R"({"count":"0"})", true}, {R"({"count":"2"})", true}, {R"({"count":1})", false}, {"{}", false}};
    size_t sent = 0;
    for (const auto& c : cases) {
        hookCalls.clear();
        service.setReply(kChkLinkSNS2, Reply{200, c.body});
        session.chkLinkSNS2(2, "acc", "tw", "sec");
        ASSERT_TRUE(awaitRequests(kChkLinkSNS2, ++sent));
        EXPECT_EQ(hookCalls, c.alert ? std::vector<std::string>{"showAlert 3"} : std::vector<std::string>{})
            << c.body;
    }
    // None of the four replies may start an SDK login; that step is kept for a count of "1".
    EXPECT_EQ(fakes.journal().count("host", "QIROStartAuthInJava"), 0u);
}

// Follows the full chain: the count "1" starts an SDK login, that login's token goes into
// chkLinkSNS, linkFlag "2" leads to updPid, and its success registers push and changes the scene.
// Nothing but the first call is made by the test.
TEST_F(ServerSessionTest, TakeoverThroughUpdPidRestartsWithTheLinkedAccount) {
    service.setReply(kChkLinkSNS2, Reply{200, R"({"count":"1"})"});
    service.setReply(kChkLinkSNS, Reply{200, R"({"linkFlag":"2"})"});
    service.setReply(kUpdPid, Reply{200, R"({"whatever":true})"});
    fakes.accountSdk().authAnswers().push(AuthAnswer::success("linked-token", "member07", 2));
    // 99 is a count this test cannot reach, so a hook that never ran would not pass for one that
    // saw a single push registration.
    size_t pushesAtSceneChange = 99;
    SessionHooks::getInstance().changeScene = [&](int id, int mode) {
        // This hook replaces the fixture's, so it has to record the call itself; the wait below
        // looks for that text.
        hookCalls.push_back("changeScene " + std::to_string(id) + " " + std::to_string(mode));
        pushesAtSceneChange = fakes.journal().count("host", "QIRORegisterPushInJava");
    };

    session.chkLinkSNS2(2, "current-token", "tw-token", "tw-secret");
    ASSERT_TRUE(pumpUntil([&] { return hooked("changeScene 3 0"); }));

    EXPECT_EQ(SessionQIRO::getInstance()->loginType, 1);
    EXPECT_EQ(stored("token"), "linked-token");
    const auto check = service.received(kChkLinkSNS);
    ASSERT_EQ(check.size(), 1u);
    // The token is the one from the new login, while the type and both SNS values are those given
    // to the first check. "current-token" must not appear here.
    EXPECT_EQ(check[0].target,
              "/gamekxapi/common2/chkLinkSNS.php?service=game_tarvessa&os=a&token=linked-token&snsType=2"
              "&accessToken=tw-token&accessTokenSecret=tw-secret");
    const auto update = service.received(kUpdPid);
    ASSERT_EQ(update.size(), 1u);
    EXPECT_EQ(update[0].target,
              "/gamekxapi/common2/updPid.php?service=game_tarvessa&os=a&token=linked-token&snsType=2"
              "&accessToken=tw-token&accessTokenSecret=tw-secret");
    const auto pushes = fakes.journal().find("host", "QIRORegisterPushInJava");
    ASSERT_EQ(pushes.size(), 1u) << "the SNS-link login registered push itself";
    EXPECT_EQ(pushes[0].args, (std::vector<std::string>{"linked-token", "game_tarvessa"}));
    EXPECT_EQ(pushesAtSceneChange, 1u) << "push registration must come before the restart";
    EXPECT_FALSE(logMentions("tw-secret"));
    EXPECT_FALSE(logMentions("linked-token"));
}

TEST_F(ServerSessionTest, LinkCheckReplyDecidesTheTakeover) {
    struct Case {
        Reply reply;
        std::vector<std::string> hooks;
        size_t pushes;
    };
    // "1" restarts at once, "3" shows the alert, and the number 2 or an HTTP error does nothing.
    // Push is registered only where the scene changes.
    const Case cases[] = {
        {Reply{200, R"({"linkFlag":"1"})"}, {"changeScene 3 0"}, 1},
        {Reply{200, R"({"linkFlag":"3"})"}, {"showAlert 3"}, 0},
        {Reply{200, R"({"linkFlag":2})"}, {}, 0},
        {Reply{502, R"({"linkFlag":"1"})"}, {}, 0},
    };
    store("token", "stored-token");
    size_t sent = 0;
    for (const auto& c : cases) {
        hookCalls.clear();
        fakes.journal().clear();
        service.setReply(kChkLinkSNS, c.reply);
        session.chkLinkSNS("given-token");
        ASSERT_TRUE(awaitRequests(kChkLinkSNS, ++sent));
        EXPECT_EQ(hookCalls, c.hooks) << c.reply.body;
        const auto pushes = fakes.journal().find("host", "QIRORegisterPushInJava");
        ASSERT_EQ(pushes.size(), c.pushes) << c.reply.body;
        if (c.pushes > 0) {
            // Push is registered with the token from the store and not with the one passed to
            // chkLinkSNS; the two differ here to tell them apart.
            EXPECT_EQ(pushes[0].args[0], "stored-token");
        }
    }
    // The number 2 must not be taken for the text "2", which is the reply that leads to updPid.
    EXPECT_TRUE(service.received(kUpdPid).empty());
}

TEST_F(ServerSessionTest, FailedUpdPidEndsTheTakeoverSilently) {
    service.setReply(kUpdPid, Reply{500, "{}"});
    // Set by hand because updPid() is called directly, without the login and link check that come
    // before it in a takeover.
    session.linkToken = "lt";
    session.updPid();
    ASSERT_TRUE(awaitRequests(kUpdPid, 1));
    EXPECT_TRUE(hookCalls.empty());
    // No host call means that push is not registered either when the update fails.
    EXPECT_TRUE(fakes.journal().entries().empty());
}

// Needs neither stub nor fixture, as the encoder is a static function. It works byte by byte with
// upper-case hex digits, so ピ, three bytes in UTF-8, becomes three escapes.
TEST(ServerSessionEncodingTest, OnlyUnreservedCharactersPassUnchanged) {
    EXPECT_EQ(ServerSession::encodeQueryValue("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(ServerSession::encodeQueryValue("a b&c=d+e/f?g#h%"), "a%20b%26c%3Dd%2Be%2Ff%3Fg%23h%25");
    EXPECT_EQ(ServerSession::encodeQueryValue("ピ"), "%E3%83%94");
    // The length is given because the text starts with a zero byte; without it the string would
    // end there and be empty.
    EXPECT_EQ(ServerSession::encodeQueryValue(std::string("\0\x7f", 2)), "%00%7F");
    EXPECT_EQ(ServerSession::encodeQueryValue(""), "");
}

}  // namespace
