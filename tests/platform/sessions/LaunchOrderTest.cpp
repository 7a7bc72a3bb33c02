// The platform steps of the launch sequence, in its order, reach the platform pieces in that order.
#include "SessionTestSupport.h"
#include "startup/platform/SessionAdMob.h"
#include "startup/platform/SessionFacebook.h"
#include "startup/platform/SessionNicoNico.h"
#include "startup/platform/SessionSdkboxPlay.h"
#include "startup/platform/SessionTwitter.h"

namespace {

class LaunchOrderTest : public SessionTest {};

TEST_F(LaunchOrderTest, SessionsComeUpInLaunchOrder) {
    SessionTwitter::getInstance()->init();
    SessionFacebook::getInstance()->init();
    SessionQIRO::getInstance()->init();
    SessionSdkboxPlay::getInstance()->init();
    SessionAdMob::getInstance()->init();
    SessionAdMob::getInstance()->cache("gameover");
    platform::Platform::purchaseKit().init();
    SessionNicoNico::getInstance();
    SessionNicoNico::getInstance()->init();

    EXPECT_EQ(
        fakes.journal().calls(),
        (std::vector<std::string>{"share.init", "share.setListener", "facebook.init", "facebook.setListener",
                                  "host.QIROSetPushServerUrlInJava", "games.init", "games.signin",
                                  "games.setListener", "ads.init", "ads.setListener", "ads.cache",
                                  "purchase.init", "broadcast.init", "broadcast.setConfigurationMode"}));
    // The list above holds only call names, so the cached ad's name is checked separately.
    EXPECT_EQ(fakes.journal().find("ads", "cache")[0].args, std::vector<std::string>{"gameover"});
    frames(2);
    // Availability is asked only after two frames, not straight after cache().
    EXPECT_TRUE(SessionAdMob::getInstance()->isAvailable("gameover"));
}

}  // namespace
