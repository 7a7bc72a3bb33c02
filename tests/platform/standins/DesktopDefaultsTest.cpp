// The desktop defaults answer as a device without the services: "not available" through the same
// callbacks, never inside the call, and never blocking.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/system/Device.h"
#include "platform/desktop/DesktopAdPlugin.h"
#include "platform/desktop/DesktopFacebookPlugin.h"
#include "platform/desktop/DesktopGamesPlugin.h"
#include "platform/desktop/DesktopHostActivity.h"
#include "platform/desktop/DesktopLiveBroadcastSdk.h"
#include "platform/desktop/DesktopPurchaseKit.h"
#include "platform/desktop/DesktopSharePlugin.h"

namespace {

// The three callback functions below are free functions with no object of their own, so they reach
// the running test's event list through this pointer. They use it without a null check: it has to
// be set before a service can answer through them.
std::vector<std::string>* g_events = nullptr;

// One object listens to six services, so every recorded answer lands in a single list. That lets a
// test demand exactly one line per call and notice an extra answer from another service.
struct Listeners : platform::PurchaseListener,
                   platform::FacebookListener,
                   platform::ShareListener,
                   platform::AdListener,
                   platform::GamesListener,
                   platform::LiveBroadcastListener {
    std::vector<std::string> events;
    void add(std::string e) { events.push_back(std::move(e)); }

    void onInitialized(bool ok) override { add(std::string("purchase init ") + (ok ? "ok" : "failed")); }
    void onSuccess(const platform::PurchaseProduct& p) override { add("purchase success " + p.name); }
    // Joins product and message, so a refused purchase of item_dia_0 reads "purchase failure
    // item_dia_0: not available".
    void onFailure(const platform::PurchaseProduct& p, const std::string& m) override {
        add("purchase failure " + p.name + ": " + m);
    }
    void onCanceled(const platform::PurchaseProduct&) override { add("purchase canceled"); }
    void onRestored(const platform::PurchaseProduct&) override {}
    void onProductRequestSuccess(const std::vector<platform::PurchaseProduct>&) override {}
    void onProductRequestFailure(const std::string&) override {}
    void onRestoreComplete(bool, const std::string&) override {}

    // A failed login records the message itself, not a fixed word, so the expected line also
    // checks the text the service sent.
    void onLogin(bool ok, const std::string& m) override {
        add(std::string("facebook login ") + (ok ? "ok" : m));
    }
    void onFetchFriends(bool ok, const std::string& m) override {
        add(std::string("facebook friends ") + (ok ? "ok" : m));
    }

    // Only Failed gets its own wording. Any other state is written as "other: " and so cannot
    // match the expected line.
    void onShareState(platform::ShareState s, const std::string& m) override {
        add(std::string("share ") + (s == platform::ShareState::Failed ? "failed: " : "other: ") + m);
    }
    void onAdEvent(const std::string& name, platform::AdEvent e) override {
        add("ad " + name + (e == platform::AdEvent::LoadFailed ? " load failed" : " other"));
    }
    void onConnectionStatusChanged(int status) override { add("games status " + std::to_string(status)); }
    void onScoreSubmitted(const std::string&, long) override { add("games score"); }
    void onIncrementalAchievementUnlocked(const std::string&) override {}
    void onIncrementalAchievementStep(const std::string&, double) override {}
    void onAchievementUnlocked(const std::string&, bool) override { add("games unlocked"); }
    void niconicoDidFailWithError(const std::string& m) override { add("broadcast error: " + m); }
    void niconicoReadyForPublishing() override { add("broadcast ready"); }
};

// The brackets make empty strings visible: "auth 3 [][]" says that both the token and the login id
// came back empty.
void onAuth(int result, const std::string& token, const std::string& loginId) {
    g_events->push_back("auth " + std::to_string(result) + " [" + token + "][" + loginId + "]");
}
void onTwitter(int result, const std::string& token, const std::string&) {
    g_events->push_back("twitter " + std::to_string(result) + " [" + token + "]");
}
// std::to_string promotes the flag to int, so a flag of 1 is written as the digit 1 and not as a
// control character.
void onVideo(const std::string& placement, unsigned char flag) {
    g_events->push_back("video [" + placement + "] " + std::to_string(flag));
}

TEST(DesktopDefaultsTest, EveryServiceAnswersNotAvailableAtTheNextFrame) {
    // Declared before the services, so it is destroyed after them and the pointers they are given
    // below stay valid for their whole life.
    Listeners l;
    g_events = &l.events;
    platform::DesktopHostActivity host;
    platform::DesktopPurchaseKit purchase;
    platform::DesktopFacebookPlugin facebook;
    platform::DesktopSharePlugin share;
    platform::DesktopAdPlugin ads;
    platform::DesktopGamesPlugin games;
    platform::DesktopLiveBroadcastSdk broadcast;
    // The first four cases answer through these functions, so they must be attached before the
    // host is called.
    host.attachNatives(platform::HostNatives{&onAuth, &onTwitter, &onVideo});
    purchase.setListener(&l);
    facebook.setListener(&l);
    share.setListener(&l);
    ads.setListener(&l);
    games.setListener(&l);
    broadcast.init("id", "secret", nullptr, &l);

    // Each row pairs a call with the one line it must produce. The lambdas capture the services by
    // reference and so may run only inside this test.
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string answer;
    };
    const Case cases[] = {
        {"login", [&] { host.callStaticMethod("QIROStartAuthInJava", "()V", {}); }, "auth 3 [][]"},
        {"login-id login", [&] { host.callStaticMethod("QIROStartLoginIdAuthInJava", "()V", {}); },
         "auth 3 [][]"},
        {"Twitter login", [&] { host.callStaticMethod("loginTwitter", "()V", {}); }, "twitter 3 []"},
        {"video", [&] { host.callStaticMethod("showUnityAds", "()V", {}); }, "video [] 1"},
        {"purchase init", [&] { purchase.init(); }, "purchase init failed"},
        {"purchase", [&] { purchase.purchase("item_dia_0"); }, "purchase failure item_dia_0: not available"},
        {"facebook login", [&] { facebook.login(); }, "facebook login not available"},
        {"friends", [&] { facebook.fetchFriends(); }, "facebook friends not available"},
        {"share", [&] { share.share(platform::ShareInfo{}); }, "share failed: not available"},
        {"ad", [&] { ads.cache("gameover"); }, "ad gameover load failed"},
        {"games sign-in", [&] { games.signin(); },
         "games status " + std::to_string(platform::GamesListener::kNotAvailable)},
        {"publish view", [&] { broadcast.showPublishView("t", "d", {}); }, "broadcast error: not available"},
    };
    for (const auto& c : cases) {
        // Without this the answer of the previous row would still be in the list, and the check
        // for an early answer would fail.
        l.events.clear();
        c.call();
        EXPECT_TRUE(l.events.empty()) << c.what << " answered inside the call";
        // One drain stands for one frame. An answer that needed a second frame would miss the
        // comparison below and fail its row.
        engine::MainThreadQueue::getInstance().drain();
        // Comparing whole lists fails on a missing answer, a second answer or one from the wrong
        // service alike.
        EXPECT_EQ(l.events, std::vector<std::string>{c.answer}) << c.what;
    }

    EXPECT_EQ(host.callStaticMethod("canShowUnityAds", "()I", {}), engine::Variant(0));
    EXPECT_EQ(host.callStaticMethod("QIRORegisterPushInJava", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                    {"t", "s"}),
              engine::Variant(false));
    EXPECT_FALSE(ads.isAvailable("gameover"));
    EXPECT_FALSE(facebook.isLoggedIn());
    EXPECT_TRUE(purchase.getProducts().empty());
    EXPECT_FALSE(broadcast.isPublishing());
    // The list belongs to a local object that is destroyed when the test returns, so the pointer
    // must not outlive it.
    g_events = nullptr;
}

// The device facts are static state of engine::Device. The test sets them before asking the host
// and resets them at the end, so that later tests do not see these values.
TEST(DesktopDefaultsTest, HostReportsTheDeviceFacts) {
    engine::Device::setOSVersion("Linux 6.1.0");
    engine::Device::setDeviceModel("x86_64");
    platform::DesktopHostActivity host;
    EXPECT_EQ(host.callStaticMethod("getOSVersion", "()Ljava/lang/String;", {}),
              engine::Variant("Linux 6.1.0"));
    EXPECT_EQ(host.callStaticMethod("getDeviceModel", "()Ljava/lang/String;", {}), engine::Variant("x86_64"));
    engine::Device::reset();
}

}  // namespace
