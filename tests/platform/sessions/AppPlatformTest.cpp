/*
 * Checks how the static AppPlatform calls reach the host and what they give back when the host
 * lacks the method. The tests drive AppPlatform directly and then read the fakes' journal, which
 * records the calls with their arguments in order. One test swaps the fakes for the desktop
 * defaults and follows a login through SessionQIRO instead.
 */
#include "startup/platform/AppPlatform.h"

#include <functional>

#include "SessionTestSupport.h"

namespace {

class AppPlatformTest : public SessionTest {};

TEST_F(AppPlatformTest, MissingHostMethodGivesTheDefaultWithoutCalling) {
    struct Case {
        const char* method;
        std::function<engine::Variant()> call;
        engine::Variant fallback;
    };
    // Calls without a result return an empty Variant, so that they compare equal to the {}
    // fallback and fit the same table as the calls that do return something.
    const Case cases[] = {
        {"QIROStartAuthInJava",
         [] {
             AppPlatform::QIROStartAuth();
             return engine::Variant();
         },
         {}},
        {"QIROStartLoginIdAuthInJava",
         [] {
             AppPlatform::QIROStartLoginIdAuth();
             return engine::Variant();
         },
         {}},
        {"QIROInvalidateAuthTokenInJava",
         [] {
             AppPlatform::QIROInvalidateAuthToken();
             return engine::Variant();
         },
         {}},
        {"QIROUpdateAuthTokenInJava",
         [] {
             AppPlatform::QIROUpdateAuthToken("t");
             return engine::Variant();
         },
         {}},
        {"QIROStartConnectRemoteInJava",
         [] {
             AppPlatform::QIROStartConnectRemote();
             return engine::Variant();
         },
         {}},
        {"QIROSetPushServerUrlInJava",
         [] {
             AppPlatform::QIROSetPushServerUrl("a", "b");
             return engine::Variant();
         },
         {}},
        {"QIROUpdateRegistrationInJava",
         [] { return engine::Variant(AppPlatform::QIROUpdatePushRegistration("t", "s")); },
         engine::Variant(false)},
        {"QIRORegisterPushInJava", [] { return engine::Variant(AppPlatform::QIRORegisterPush("t", "s")); },
         engine::Variant(false)},
        {"loginTwitter",
         [] {
             AppPlatform::TwitterLogin();
             return engine::Variant();
         },
         {}},
        {"canShowUnityAds", [] { return engine::Variant(AppPlatform::UnityAdsCanShow()); },
         engine::Variant(0)},
        {"showUnityAds",
         [] {
             AppPlatform::UnityAdsShow();
             return engine::Variant();
         },
         {}},
        {"getOSVersion", [] { return engine::Variant(AppPlatform::getOSVersion()); }, engine::Variant("")},
        {"getDeviceModel", [] { return engine::Variant(AppPlatform::getDeviceModel()); },
         engine::Variant("")},
    };
    // The fakes are set to answer true and 1, the opposite of the fallbacks false and 0. A call
    // that wrongly reached the fake would therefore show in its result as well as in the journal.
    fakes.accountSdk().setPushRegistrationResult(true);
    fakes.videoAds().setCanShow(1);
    for (const auto& c : cases) {
        // Each pass first brings back the method removed by the pass before, so exactly one method
        // is missing at a time.
        fakes.host().restoreMethods();
        fakes.host().removeMethod(c.method);
        fakes.journal().clear();
        EXPECT_EQ(c.call(), c.fallback) << c.method;
        EXPECT_TRUE(fakes.journal().entries().empty()) << c.method << " was called";

        // The second half calls the same entry with the method present. It proves that the name in
        // the table is the one really used; a misspelt name would pass the first half for the
        // wrong reason.
        fakes.host().restoreMethods();
        c.call();
        EXPECT_EQ(fakes.journal().count("host", c.method), 1u) << c.method << " was not called when present";
    }
    frames(2);
}

TEST_F(AppPlatformTest, ArgumentsGoInTableOrderAndTextsPassUnchanged) {
    fakes.host().setOsVersion("アンドロイド 14");
    fakes.host().setDeviceModel("機種-Ω");
    AppPlatform::QIROSetPushServerUrl("https://a/regPushInfo.php", "https://b/regagreelog");
    AppPlatform::QIROUpdateAuthToken("トークン&=");
    EXPECT_EQ(AppPlatform::getOSVersion(), "アンドロイド 14");
    EXPECT_EQ(AppPlatform::getDeviceModel(), "機種-Ω");
    const auto& entries = fakes.journal().entries();
    // The two getters above are journalled too, which makes four entries. The two calls with
    // arguments came first and so sit at indexes 0 and 1.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].args,
              (std::vector<std::string>{"https://a/regPushInfo.php", "https://b/regagreelog"}));
    EXPECT_EQ(entries[1].args, std::vector<std::string>{"トークン&="});
}

TEST_F(AppPlatformTest, TwitterLogoutCallsNoHostMethod) {
    AppPlatform::TwitterLogout();
    // The whole journal must be empty, not just its host entries, so a call to another platform
    // piece would fail here too.
    EXPECT_TRUE(fakes.journal().entries().empty());
}

TEST_F(AppPlatformTest, TheDesktopHostAnswersLoginsAsNotAvailable) {
    platform::Platform::useDesktopDefaults();
    SessionQIRO::getInstance()->startAuth(0);
    // One frame must be enough for the refusal to arrive: the callback flag is set while the login
    // state stays false, so waiting code is released without a login.
    frames(1);
    EXPECT_TRUE(SessionQIRO::getInstance()->isStartAuthCallBack());
    EXPECT_FALSE(SessionQIRO::getInstance()->isLogin());
    EXPECT_EQ(AppPlatform::UnityAdsCanShow(), 0);
}

}  // namespace
