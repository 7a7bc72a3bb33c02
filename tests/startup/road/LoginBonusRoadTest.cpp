// The login bonuses of a fifth login day against the loopback server when one of their exchanges fails:
// the total bonus due stays due through the alert, the way back to the title and the next login, which
// pays it; nothing is paid twice, and the next day pays only its own daily bonus.
#include <functional>

#include "engine/system/HttpClient.h"
#include "server/Fault.h"
#include "startup/support/StartupTestSupport.h"

namespace {

using startuptest::StartupTest;

constexpr int64_t kDay = 86400;
constexpr int64_t kFifthDay = 20000 * kDay + 10 * 3600;  // 10:00 UTC of a day
constexpr int kStones = 5;
constexpr int kCoins = 100;
// The fixed daily bonuses of login days 5 and 6, and the total bonus of every fifth day.
constexpr int kFifthDayCoins = 1500;
constexpr int kSixthDayStones = 3;
constexpr int kTotalBonusStones = 5;

class LoginBonusRoadTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        startServer();
    }
    void TearDown() override {
        StartupTest::TearDown();
        if (savedReadTimeout_ > 0) engine::HttpClient::getInstance()->setTimeoutForRead(savedReadTimeout_);
    }

    // A player past the tutorial whose fifth login day is today.
    void onTheFifthDay() {
        firstStart();
        server_->setFixedTime(kFifthDay);
        account([](loopback::Account& a) {
            a.tutorialStep = 8;
            a.loginDays = 4;
            a.lastBonusDay = static_cast<int>(kFifthDay / kDay) - 1;
            a.freeStone = kStones;
            a.paymentStone = 0;
            a.coin = kCoins;
        });
    }

    // The reply of the command's first request is held back past the client's read time-out, after the
    // command has run.
    void loseFirstReply(const std::string& command) {
        engine::HttpClient* http = engine::HttpClient::getInstance();
        if (savedReadTimeout_ == 0) savedReadTimeout_ = http->getTimeoutForRead();
        http->setTimeoutForRead(1);
        server_->setFault(command, loopback::faultOnce(loopback::FaultKind::LateReply));
    }

    // From the title's tap to the world map, or to an alert on the way.
    void logIn() {
        ASSERT_TRUE(waitForScene(2));
        tapScreen();
        ASSERT_TRUE(waitUntil([] { return currentId() == 5 || alertOnScreen() != nullptr; }))
            << "at scene " << currentId() << ", step " << step();
    }

    struct Held {
        int stones = 0;
        int coins = 0;
        int loginDays = 0;
    };
    Held held() {
        Held h;
        account([&](loopback::Account& a) { h = {a.freeStone + a.paymentStone, a.coin, a.loginDays}; });
        return h;
    }

    void playTheFifthDay(const std::function<void()>& fail);

    int savedReadTimeout_ = 0;
};

// The fifth day's login with one exchange failing, then the logins after it.
void LoginBonusRoadTest::playTheFifthDay(const std::function<void()>& fail) {
    onTheFifthDay();
    fail();
    relaunch();
    logIn();
    DialogLayer* alert = alertOnScreen();
    ASSERT_NE(alert, nullptr) << "the failed exchange is shown";
    tapDialogButton(alert, 0);

    // The alert leads back to the title; the next login asks for the bonuses again and is paid what was
    // due.
    server_->clearRequests();
    logIn();
    ASSERT_EQ(currentId(), 5);
    EXPECT_EQ(count("GetTotalLoginBonus"), 1);
    Held h = held();
    EXPECT_EQ(h.loginDays, 5);
    EXPECT_EQ(h.stones, kStones + kTotalBonusStones);
    EXPECT_EQ(h.coins, kCoins + kFifthDayCoins);

    // Once paid, a login the same day fetches no bonus, and the next day pays only its daily one.
    relaunch();
    logIn();
    ASSERT_EQ(currentId(), 5);
    EXPECT_EQ(count("GetLoginBonus") + count("GetTotalLoginBonus"), 0);
    server_->setFixedTime(kFifthDay + kDay);
    relaunch();
    logIn();
    ASSERT_EQ(currentId(), 5);
    EXPECT_EQ(count("GetTotalLoginBonus"), 1);
    h = held();
    EXPECT_EQ(h.loginDays, 6);
    EXPECT_EQ(h.stones, kStones + kTotalBonusStones + kSixthDayStones);
    EXPECT_EQ(h.coins, kCoins + kFifthDayCoins);
}

TEST_F(LoginBonusRoadTest, AFiveHundredOnTheTotalBonusNotAppliedLeavesItDueForTheNextLogin) {
    playTheFifthDay([this] { fault("GetTotalLoginBonus:http=500,times=1"); });
}

TEST_F(LoginBonusRoadTest, ADailyBonusReplyLostAfterItPaidLeavesTheTotalBonusDueForTheNextLogin) {
    playTheFifthDay([this] { loseFirstReply("GetLoginBonus"); });
}

}  // namespace
