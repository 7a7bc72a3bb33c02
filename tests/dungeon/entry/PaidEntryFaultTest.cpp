// The setting screen's paid roads against a loopback server that spoils exactly one command (refused,
// HTTP 500, an undecodable reply, a time-out), one row per road and fault: the life-limit upgrade and a
// boost spent on departure. After each row the device holds the diamonds, coins, items and stamina the
// server holds, the life limit counts exactly the upgrades the server was paid for, a boost works only
// when the server took its item, an alert stands on the screen and a finger gets on. Beside them: a
// refused start keeps the screen's music, and an upgrade survives a restart.
#include "Util/Kob_SoundManager.h"
#include "data/LifeUpgrade.h"
#include "dungeon/entry/EntryTestSupport.h"
#include "dungeon/screens/DungeonLoadScene.h"
#include "dungeon/support/CommandFaults.h"
#include "engine/audio/AudioEngine.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"

namespace entrytest {
namespace {

using dungeontest::CommandFault;

constexpr int kLoadingScene = 23;
constexpr int kStones = 12;

class PaidEntryFaultTest : public SettingTest {
protected:
    void SetUp() override {
        SettingTest::SetUp();
        putLayer<DungeonLoadScene>(kLoadingScene);
        putLayer<WorldProbe>(MultiResolutionLayer::kTitleSceneReturn);
        mine([](loopback::Account& a) {
            a.freeStone = kStones;
            a.paymentStone = 0;
            a.coin = 700;
            a.items[kGoldBoost] = 2;
        });
        setInfo({{"free_stone", kStones}, {"payment_stone", 0}, {"money", 700}});
    }

    int serverStones() {
        int n = 0;
        mine([&n](loopback::Account& a) { n = a.stones(); });
        return n;
    }
    // What the device shows of the player's holdings equals what the server holds.
    void expectDeviceHoldsTheServersRecord() {
        mine([](loopback::Account& a) {
            EXPECT_EQ(info()["free_stone"].asInt() + info()["payment_stone"].asInt(), a.stones())
                << "diamonds";
            EXPECT_EQ(info()["money"].asInt(), a.coin) << "coins";
            EXPECT_EQ(info()["stamina"].asInt(), a.stamina) << "stamina";
            for (int id : {kLifeBoost, kGoldBoost, kMagicBoost, kContinueFruit})
                EXPECT_EQ(heldCount(id), a.itemCount(id)) << "item " << id;
        });
    }
    std::vector<DialogLayer*> alerts() {
        std::vector<DialogLayer*> out;
        for (engine::Node* node : driver().findAllByType("DialogLayer"))
            out.push_back(static_cast<DialogLayer*>(node));
        return out;
    }
    void buyLifeUp(DungeonSettingLayer* setting) {
        tapButton(setting->getPanel(), DungeonSettingLayer::kLifeUpButton);
        PopUpLayer* popup = setting->getLifeUpPopup();
        ASSERT_NE(popup, nullptr);
        driver().step(kSettleFrames);
        tapButton(popup->getButton(1));
        ASSERT_TRUE(waitUntil([setting] { return !setting->isLifeUpgradeUnderWay(); }));
        ASSERT_TRUE(waitIdle());
        driver().step(kSettleFrames);
    }
    std::string lifeText(DungeonSettingLayer* setting) {
        return textOf(setting->getPanel(), PartText, DungeonSettingLayer::kLifeText);
    }
    std::string lifeWith(int upgrades) {
        return std::to_string(PlayerManager::getInstance()->getPlayerLife(3) + 5 * upgrades);
    }
    // The alert of a failed exchange has one button, back to the title.
    void expectTheAlertLeadsToTheTitle(DialogLayer* alert) {
        driver().step(kSettleFrames);
        tapButton(alert->getButtons().at(0));
        EXPECT_TRUE(waitUntil([] { return currentId() == MultiResolutionLayer::kTitleSceneReturn; }));
    }
    void closeAlert(DialogLayer* alert) {
        driver().step(kSettleFrames);
        tapButton(alert->getButtons().at(0));
        driver().step(kSettleFrames);
        EXPECT_TRUE(alerts().empty());
    }
};

class LifeUpgradeFaultTest : public PaidEntryFaultTest, public ::testing::WithParamInterface<CommandFault> {};

TEST_P(LifeUpgradeFaultTest, TheLifeLimitCountsWhatTheServerWasPaidAndAFingerGetsOn) {
    const CommandFault f = GetParam();
    DungeonSettingLayer* setting = open();
    ASSERT_NE(setting, nullptr);
    ASSERT_EQ(info()["free_stone"].asInt(), kStones);
    {
        dungeontest::ReadWaitGuard wait(f);
        fault(dungeontest::faultText("UseStone", f));
        buyLifeUp(setting);
    }
    const int paidFor = (kStones - serverStones()) / LifeUpgrade::kPrice;
    EXPECT_EQ(paidFor, f == CommandFault::TimeOut ? 1 : 0) << "the late reply's payment went through";
    EXPECT_EQ(record()->lifeUpCount, paidFor);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(LifeUpgrade::kStoredCountKey), paidFor);
    if (paidFor > 0) {
        EXPECT_EQ(lifeText(setting), lifeWith(paidFor));
    }
    expectDeviceHoldsTheServersRecord();
    const std::vector<DialogLayer*> shown = alerts();
    ASSERT_EQ(shown.size(), 1u) << "the error watch's alert";
    if (f != CommandFault::Refused) {
        expectTheAlertLeadsToTheTitle(shown[0]);
        return;
    }
    closeAlert(shown[0]);
    // The player may buy again: one payment, one upgrade.
    buyLifeUp(setting);
    EXPECT_EQ(serverStones(), kStones - LifeUpgrade::kPrice);
    EXPECT_EQ(record()->lifeUpCount, 1);
    EXPECT_EQ(lifeText(setting), lifeWith(1));
    expectDeviceHoldsTheServersRecord();
}

INSTANTIATE_TEST_SUITE_P(Faults, LifeUpgradeFaultTest, ::testing::ValuesIn(dungeontest::kCommandFaults),
                         [](const ::testing::TestParamInfo<CommandFault>& info) {
                             return std::string(dungeontest::faultName(info.param));
                         });

class BoostFaultTest : public PaidEntryFaultTest, public ::testing::WithParamInterface<CommandFault> {};

TEST_P(BoostFaultTest, ABoostWorksOnlyWhenTheServerTookItsItemAndAFingerGetsOn) {
    const CommandFault f = GetParam();
    DungeonSettingLayer* setting = open();
    ASSERT_NE(setting, nullptr);
    ASSERT_EQ(setting->getBoostSlotKinds(), (std::vector<int32_t>{1})) << "the gold boost's slot only";
    tapButton(setting->getPanel(), DungeonSettingLayer::kFirstBoostButton);
    server_->clearRequests();
    {
        dungeontest::ReadWaitGuard wait(f);
        fault(dungeontest::faultText("UseItem", f));
        tapButton(setting->getDepartButton());
        ASSERT_TRUE(waitUntil([this] { return countOf("UseItem") > 0; }));
        ASSERT_TRUE(waitUntil([this] { return !alerts().empty() || currentId() == kLoadingScene; }));
        ASSERT_TRUE(waitIdle());
    }
    driver().step(kSettleFrames);
    int held = 0;
    mine([&held](loopback::Account& a) { held = a.itemCount(kGoldBoost); });
    const bool taken = held == 1;
    EXPECT_EQ(taken, f == CommandFault::TimeOut) << "only the late reply's use went through";
    EXPECT_EQ(record()->boostItemIds[0], taken ? kGoldBoost : 0);
    // The result pays the boost's gold only for a boost the server took.
    record()->gameGold = 100;
    EXPECT_EQ(StageManager::getInstance()->getResultGold(), taken ? 130 : 100);
    expectDeviceHoldsTheServersRecord();
    const std::vector<DialogLayer*> shown = alerts();
    ASSERT_EQ(shown.size(), 1u) << "the alert stands on the setting screen";
    EXPECT_EQ(currentId(), 5);
    if (f != CommandFault::Refused) {
        expectTheAlertLeadsToTheTitle(shown[0]);
        return;
    }
    // Past the refusal the run goes ahead without the boost.
    closeAlert(shown[0]);
    EXPECT_TRUE(waitUntil([] { return currentId() == kLoadingScene; }));
    EXPECT_EQ(record()->boostItemIds[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, BoostFaultTest, ::testing::ValuesIn(dungeontest::kCommandFaults),
                         [](const ::testing::TestParamInfo<CommandFault>& info) {
                             return std::string(dungeontest::faultName(info.param));
                         });

TEST_F(PaidEntryFaultTest, ARefusedStartLeavesTheScreensMusicPlaying) {
    DungeonSettingLayer* setting = open();
    ASSERT_NE(setting, nullptr);
    Kob_SoundManager::PlayMusic(1);
    ASSERT_EQ(Kob_SoundManager::MusicNowPlaying, 1);
    fault("StartQuest:result=35,times=1");
    tapButton(setting->getDepartButton());
    ASSERT_TRUE(waitUntil([this] { return countOf("StartQuest") == 1; }));
    ASSERT_TRUE(waitIdle());
    driver().step(kSettleFrames);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(Kob_SoundManager::MusicNowPlaying, 1);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    // Once accepted, the start stops it for the run's own.
    closeAlert(alerts().at(0));
    tapButton(setting->getDepartButton());
    ASSERT_TRUE(waitUntil([] { return currentId() == kLoadingScene; }));
    EXPECT_EQ(Kob_SoundManager::MusicNowPlaying, -1);
}

TEST_F(PaidEntryFaultTest, AnUpgradeBoughtBeforeARestartStillCountsAfterIt) {
    DungeonSettingLayer* setting = open();
    ASSERT_NE(setting, nullptr);
    buyLifeUp(setting);
    ASSERT_EQ(record()->lifeUpCount, 1);
    close(setting);
    // A new start makes the player record afresh from the stored settings.
    PlayerManager::getInstance()->init();
    EXPECT_EQ(record()->lifeUpCount, 1);
    info()["level"] = 3;
    setting = open();
    ASSERT_NE(setting, nullptr);
    // The upgrade popup shows the limit now and after one more.
    tapButton(setting->getPanel(), DungeonSettingLayer::kLifeUpButton);
    ASSERT_NE(setting->getLifeUpPopup(), nullptr);
    driver().step(kSettleFrames);
    EXPECT_EQ(textOf(setting->getLifeUpPopup()->getFrame(), PartBMFont, 0), lifeWith(1));
    EXPECT_EQ(PlayerManager::getInstance()->getGameLife(),
              PlayerManager::getInstance()->getPlayerLife(3) + 5 +
                  PlayerManager::getInstance()->getGamePlayerLife())
        << "the run's start life";
}

}  // namespace
}  // namespace entrytest
