// The real launch brings the platform pieces up in its order, before any scene can use them.
#include <algorithm>

#include "Util/GameApplication.h"
#include "startup/platform/SessionAdMob.h"
#include "util/support/FrameTestSupport.h"

namespace {

class LaunchOrderTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Runs before the test body, so the closed server is chosen by the time the application
        // launches.
        useClosedGameServer();
    }

    void TearDown() override {
        // Ends the game first, while the base fixture it was launched under is still set up.
        endGame();
        FrameTest::TearDown();
    }
};

TEST_F(LaunchOrderTest, TheLaunchBringsThePlatformUpInItsOrder) {
    ASSERT_NE(driver().launch<GameApplication>(), nullptr);
    // The names of the first fourteen journal entries, with their order as part of the check.
    const std::vector<std::string> expected = {"share.init",
                                               "share.setListener",
                                               "facebook.init",
                                               "facebook.setListener",
                                               "host.QIROSetPushServerUrlInJava",
                                               "games.init",
                                               "games.signin",
                                               "games.setListener",
                                               "ads.init",
                                               "ads.setListener",
                                               "ads.cache",
                                               "purchase.init",
                                               "broadcast.init",
                                               "broadcast.setConfigurationMode"};
    const std::vector<std::string> calls = fakes_.journal().calls();
    // Fatal on purpose: the next line builds a range ending at begin() + 14, which would run past
    // the end of a shorter journal.
    ASSERT_GE(calls.size(), expected.size());
    // Compares only the prefix, so calls journalled after these fourteen don't matter.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected);
    EXPECT_EQ(fakes_.journal().find("ads", "cache")[0].args, std::vector<std::string>{"gameover"});
    // Availability is asked for after two frames, under the name the launch cached.
    driver().step(2);
    EXPECT_TRUE(SessionAdMob::getInstance()->isAvailable("gameover"));
}

}  // namespace
