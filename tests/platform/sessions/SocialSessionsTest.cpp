// The Twitter, Facebook, advertisement and video sessions over their fakes.
#include "AccountServiceStub.h"
#include "SessionTestSupport.h"
#include "startup/platform/AppPlatform.h"
#include "startup/platform/SessionAdMob.h"
#include "startup/platform/SessionFacebook.h"
#include "startup/platform/SessionTwitter.h"
#include "startup/platform/SessionUnityAds.h"

namespace {

using platform::FacebookLoginAnswer;
using platform::TwitterAnswer;

// Adds a local account service and a stored account token, so that the requests which follow a
// social login can be received and their parameters checked.
class SocialSessionsTest : public SessionTest {
protected:
    void SetUp() override {
        // The base sets its own accountServiceUrl and discards the stored settings, so both lines
        // below have to come after it.
        SessionTest::SetUp();
        PlatformSettings::getInstance().accountServiceUrl = service.url();
        store("token", "account-token");
    }

    // Destroyed after TearDown has run, so late replies can still land while the stub exists.
    AccountServiceStub service;
};

TEST_F(SocialSessionsTest, InitsResetTheSessionsAndRegisterThemAsListeners) {
    SessionTwitter& twitter = *SessionTwitter::getInstance();
    SessionFacebook& facebook = *SessionFacebook::getInstance();
    // Stale values make the reset visible; on a fresh session the checks below would pass without
    // it.
    twitter.loggedIn = facebook.loggedIn = true;
    twitter.authToken = twitter.authTokenSecret = facebook.accessToken = "stale";
    // The registration is kept in a variable because its end would clear the callback, and then
    // nothing would show that init() does so.
    auto twitterRegistration = twitter.completeCallback.set([] {});
    auto facebookRegistration = facebook.completeCallback.set([] {});
    twitter.init();
    facebook.init();
    SessionAdMob::getInstance()->init();
    EXPECT_FALSE(twitter.isLogin());
    EXPECT_TRUE(twitter.authToken.empty() && twitter.authTokenSecret.empty() && !twitter.completeCallback);
    EXPECT_FALSE(facebook.isLogin());
    EXPECT_TRUE(facebook.accessToken.empty() && !facebook.completeCallback);
    // Twitter's session listens on the share SDK; its login goes through the host instead, as the
    // login tests show.
    EXPECT_EQ(fakes.share().listener(), &twitter);
    EXPECT_EQ(fakes.facebook().listener(), &facebook);
    EXPECT_EQ(fakes.ads().listener(), SessionAdMob::getInstance());
    EXPECT_EQ(fakes.journal().calls(),
              (std::vector<std::string>{"share.init", "share.setListener", "facebook.init",
                                        "facebook.setListener", "ads.init", "ads.setListener"}));
}

TEST_F(SocialSessionsTest, TwitterLoginChecksOrManagesTheLinkByMode) {
    SessionTwitter& twitter = *SessionTwitter::getInstance();
    twitter.init();
    struct Case {
        int mode;
        const char* path;
    };
    // Mode 0 asks the service to check the link, mode 1 to manage it; the parameters are the same
    // for both.
    const Case cases[] = {{0, "/gamekxapi/common2/chkLinkSNS2.php"},
                          {1, "/gamekxapi/common2/mngLinkSNS.php"}};
    for (const auto& c : cases) {
        int completions = 0;
        // Ends with each round, before the counter it captures goes out of scope.
        auto registration = twitter.completeCallback.set([&] { ++completions; });
        // Due after 2 frames, so the first step must not complete the login and the second must.
        fakes.twitter().answers().push(TwitterAnswer::success("tw-tok", "tw-sec", 2));
        twitter.login(c.mode);
        frames(1);
        EXPECT_EQ(completions, 0);
        frames(1);
        EXPECT_EQ(completions, 1) << c.mode;
        EXPECT_TRUE(twitter.isLogin());
        EXPECT_EQ(twitter.authToken, "tw-tok");
        // The completion callback runs as soon as the host answers, without waiting for the
        // service, so the request has to be waited for separately.
        ASSERT_TRUE(pumpUntil([&] { return service.received(c.path).size() == 1; })) << c.path;
        const auto request = service.received(c.path)[0];
        EXPECT_EQ(request.param("token"), "account-token");
        // Twitter is sent as type 2, Facebook as type 1 further down.
        EXPECT_EQ(request.param("snsType"), "2");
        EXPECT_EQ(request.param("accessToken"), "tw-tok");
        EXPECT_EQ(request.param("accessTokenSecret"), "tw-sec");
    }
    EXPECT_EQ(fakes.journal().count("host", "loginTwitter"), 2u);
    // The access secret goes to the service but must stay out of the log.
    EXPECT_FALSE(logMentions("tw-sec"));
}

TEST_F(SocialSessionsTest, FailedTwitterLoginKeepsTheHostsValuesAndStillCompletes) {
    SessionTwitter& twitter = *SessionTwitter::getInstance();
    twitter.init();
    // Raised beforehand to show that a failed login clears it.
    twitter.loggedIn = true;
    int completions = 0;
    auto registration = twitter.completeCallback.set([&] { ++completions; });
    fakes.twitter().answers().push(TwitterAnswer::failure(1, "partial", "half"));
    twitter.login(0);
    frames(1);
    EXPECT_FALSE(twitter.isLogin());
    // Whatever the host delivers is taken over even on failure, so a filled authToken does not
    // mean logged in; ask isLogin().
    EXPECT_EQ(twitter.authToken, "partial");
    EXPECT_EQ(twitter.authTokenSecret, "half");
    EXPECT_EQ(completions, 1);
    // The condition never holds, so this waits out all 10 frames and gives an unwanted request
    // real time to arrive.
    pumpUntil([] { return false; }, 10);
    EXPECT_TRUE(service.received().empty());
}

TEST_F(SocialSessionsTest, TwitterShareUsesTheDialogAndAPictureOnlyWhenGiven) {
    SessionTwitter& twitter = *SessionTwitter::getInstance();
    twitter.init();
    fakes.journal().clear();
    twitter.share("スクショ", "", "/tmp/shot.png");
    twitter.share("text only", "https://example.jp", "");
    const auto shares = fakes.journal().find("share", "share");
    ASSERT_EQ(shares.size(), 2u);
    // The arguments are network, text, link, picture path and mode; a link or picture that is not
    // given goes through as an empty string.
    EXPECT_EQ(shares[0].args,
              (std::vector<std::string>{"twitter", "スクショ", "", "/tmp/shot.png", "dialog"}));
    EXPECT_EQ(shares[1].args,
              (std::vector<std::string>{"twitter", "text only", "https://example.jp", "", "dialog"}));
    frames(2);  // the share results reach the session, which ignores them
}

TEST_F(SocialSessionsTest, TwitterLogoutLeavesTheFlag) {
    SessionTwitter& twitter = *SessionTwitter::getInstance();
    twitter.init();
    twitter.loggedIn = true;
    // Neither changes the flag nor calls the host's login, so isLogin() stays true until init() or
    // a later login result changes it.
    twitter.logout();
    EXPECT_TRUE(twitter.isLogin());
    EXPECT_TRUE(fakes.journal().find("host", "loginTwitter").empty());
}

TEST_F(SocialSessionsTest, FacebookLoginOutcomes) {
    SessionFacebook& facebook = *SessionFacebook::getInstance();
    facebook.init();
    struct Case {
        const char* what;
        FacebookLoginAnswer answer;
        int mode;
        bool loggedIn;
        const char* token;
        const char* path;  // the request sent, or null
    };
    // Two successes differ in mode and so in request path; failure and cancel both end logged out,
    // with an empty token and no request. The callback runs once in all four cases.
    const Case cases[] = {
        {"check", FacebookLoginAnswer::succeed("fb-1"), 0, true, "fb-1",
         "/gamekxapi/common2/chkLinkSNS2.php"},
        {"manage", FacebookLoginAnswer::succeed("fb-2", 3), 1, true, "fb-2",
         "/gamekxapi/common2/mngLinkSNS.php"},
        {"failure", FacebookLoginAnswer::fail("error"), 0, false, "", nullptr},
        {"cancel", FacebookLoginAnswer::cancel(), 1, false, "", nullptr},
    };
    for (const auto& c : cases) {
        int completions = 0;
        // Refilled in each round, so failure and cancel have to empty the token themselves.
        facebook.accessToken = "stale";
        auto registration = facebook.completeCallback.set([&] { ++completions; });
        fakes.facebook().loginAnswers().push(c.answer);
        // The stub keeps requests across the rounds, so each case is measured against the count
        // before it.
        const size_t before = service.received().size();
        facebook.login(c.mode);
        // Steps exactly as many frames as the answer needs, for example 3 for "manage".
        frames(c.answer.frames);
        EXPECT_EQ(completions, 1) << c.what;
        EXPECT_EQ(facebook.isLogin(), c.loggedIn) << c.what;
        EXPECT_EQ(facebook.accessToken, c.token) << c.what;
        if (c.path == nullptr) {
            pumpUntil([] { return false; }, 10);
            // An unchanged count after the wait shows that no request was sent.
            EXPECT_EQ(service.received().size(), before) << c.what;
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] { return service.received().size() == before + 1; })) << c.what;
        const auto request = service.received().back();
        EXPECT_EQ(request.path, c.path) << c.what;
        EXPECT_EQ(request.param("snsType"), "1");
        EXPECT_EQ(request.param("accessToken"), c.token);
        // Facebook has no token secret, so the parameter is left out entirely and not sent empty.
        EXPECT_FALSE(request.hasParam("accessTokenSecret")) << c.what;
    }
}

TEST_F(SocialSessionsTest, FacebookFriendsAreAskedForOnlyWhileLoggedIn) {
    SessionFacebook& facebook = *SessionFacebook::getInstance();
    facebook.init();
    // Right after init() the session is logged out, so this call must not reach the SDK.
    facebook.fetchFriends();
    EXPECT_EQ(fakes.journal().count("facebook", "fetchFriends"), 0u);
    // Set by hand to skip the login; the flag alone decides whether friends are fetched.
    facebook.loggedIn = true;
    facebook.fetchFriends();
    // Lets the SDK's reply reach the listener within the test.
    frames(1);
    EXPECT_EQ(fakes.journal().count("facebook", "fetchFriends"), 1u);
    facebook.logout();
    EXPECT_TRUE(facebook.isLogin()) << "the owner clears the flag";
    EXPECT_EQ(fakes.journal().count("facebook", "logout"), 1u);
}

TEST_F(SocialSessionsTest, AdvertisementsAreCachedAndShownByNameWithTheMusicPaused) {
    SessionAdMob& ads = *SessionAdMob::getInstance();
    ads.init();
    ads.cache("gameover");
    // Caching finishes a frame later, so an advertisement is not available right after it is asked
    // for.
    EXPECT_FALSE(ads.isAvailable("gameover"));
    frames(1);
    EXPECT_TRUE(ads.isAvailable("gameover"));
    // Availability is kept by name; caching one advertisement does not open another.
    EXPECT_FALSE(ads.isAvailable("other"));
    ads.show("gameover");
    // Leaves room for the advertisement's events to arrive; none of them resumes the music.
    frames(3);
    EXPECT_EQ(hookCalls, std::vector<std::string>{"pauseMusic"}) << "the music stays paused";
    EXPECT_EQ(fakes.journal().find("ads", "show")[0].args, std::vector<std::string>{"gameover"});
}

TEST_F(SocialSessionsTest, VideoRewardRunsOnlyForAWatchedVideo) {
    SessionUnityAds& video = *SessionUnityAds::getInstance();
    video.init();
    int rewards = 0;
    auto registration = video.setCompleteCallback([&] { ++rewards; });
    // A null callback gives back an inactive registration and leaves the earlier callback in
    // place, as the rewards counted below confirm.
    auto none = video.setCompleteCallback(nullptr);  // keeps the stored one
    EXPECT_FALSE(none.active());

    struct Case {
        bool flag;
        int rewardsAfter;
    };
    // The flag is true for a video that earns nothing, so false pays out. The totals run on: 1
    // after the first case, still 1 after the second, 2 after the third.
    const Case cases[] = {{false, 1}, {true, 1}, {false, 2}};
    for (const auto& c : cases) {
        hookCalls.clear();
        fakes.videoAds().answers().push(platform::VideoAnswer{2, "rewardedVideo", c.flag});
        video.show();
        // The music pauses inside show(), before a frame passes, and resumes with the answer
        // whether or not a reward is due.
        EXPECT_EQ(hookCalls, std::vector<std::string>{"pauseMusic"});
        frames(2);
        EXPECT_EQ(hookCalls, (std::vector<std::string>{"pauseMusic", "resumeMusic"})) << c.flag;
        EXPECT_EQ(rewards, c.rewardsAfter) << c.flag;
    }
    fakes.videoAds().setCanShow(0);
    EXPECT_FALSE(video.CanShow());
    // Zero alone reads as no; another value such as -1 counts as yes.
    fakes.videoAds().setCanShow(-1);
    EXPECT_TRUE(video.CanShow());

    // The registration is still in scope here, so a total that stays at 2 shows that init() itself
    // removed the callback.
    video.init();
    video.show();
    frames(1);
    EXPECT_EQ(rewards, 2) << "init clears the callback";
}

TEST_F(SocialSessionsTest, VideoNativeReadsAnyNonZeroFlagAsTrue) {
    SessionUnityAds& video = *SessionUnityAds::getInstance();
    video.init();
    int rewards = 0;
    auto registration = video.setCompleteCallback([&] { ++rewards; });
    // Calls the entry point directly, so the result is there without stepping frames. The flag is
    // an int: 2 counts as true like 1 and gives no reward, while 0 gives one.
    nativeSessionShowUnityAdsCallback("p", 2);
    EXPECT_EQ(rewards, 0);
    nativeSessionShowUnityAdsCallback("p", 0);
    EXPECT_EQ(rewards, 1);
}

TEST_F(SocialSessionsTest, AnOwnersCallbackEndsWithItsRegistration) {
    // A rewarded video that completes after its owner went must not reach the owner.
    SessionUnityAds& video = *SessionUnityAds::getInstance();
    video.init();
    int rewards = 0;
    {
        auto registration = video.setCompleteCallback([&] { ++rewards; });
        EXPECT_TRUE(registration.active());
    }
    // Leaving the block destroyed the registration, which empties the slot; the native call below
    // then finds nothing to run.
    EXPECT_FALSE(static_cast<bool>(video.completeCallback));
    nativeSessionShowUnityAdsCallback("p", 0);
    EXPECT_EQ(rewards, 0);

    // A later owner's registration replaces the earlier one, whose end leaves it alone.
    auto first = video.setCompleteCallback([&] { rewards += 10; });
    // Setting a second callback makes the first registration inactive at once. The first would add
    // 10 and the second adds 1, so the total of 1 proves which one ran.
    auto second = video.setCompleteCallback([&] { ++rewards; });
    EXPECT_FALSE(first.active());
    // Ending a replaced registration must not clear the slot, which by now belongs to another
    // owner.
    first.reset();
    nativeSessionShowUnityAdsCallback("p", 0);
    EXPECT_EQ(rewards, 1);

    // Moving a registration keeps the callback; the moved-from one ends nothing.
    auto moved = std::move(second);
    // The callback now belongs to moved, so this reset has no effect and the next call raises the
    // total from 1 to 2.
    second.reset();
    nativeSessionShowUnityAdsCallback("p", 0);
    EXPECT_EQ(rewards, 2);
    // This one does own the callback, so the total stays at 2 afterwards.
    moved.reset();
    nativeSessionShowUnityAdsCallback("p", 0);
    EXPECT_EQ(rewards, 2);

    // The same holds for the social logins' and the link check's callbacks.
    SessionTwitter& twitter = *SessionTwitter::getInstance();
    twitter.init();
    {
        auto registration = twitter.completeCallback.set([&] { ++rewards; });
    }
    // Even a failed login runs the completion callback, so an unchanged total shows that the ended
    // registration removed it.
    fakes.twitter().answers().push(TwitterAnswer::failure(1, "", ""));
    twitter.login(0);
    frames(2);
    EXPECT_EQ(rewards, 2);
}

}  // namespace
