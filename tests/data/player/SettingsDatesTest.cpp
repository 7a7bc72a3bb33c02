// The player manager's stored settings across restarts, the data-version checks, and the date rules on the
// server's clock broken down in local time (the fixture's zone is nine hours east of UTC).
#include "data/player/PlayerFixture.h"

namespace playertest {
namespace {

// Local times (UTC+9) as server times.
constexpr int k0307_0905 = 1457309100;    // 2016-03-07 09:05:00
// Together with the next constant, one second later, this brackets midnight in local time.
constexpr int k0307_2359 = 1457362799;    // 2016-03-07 23:59:59
// It is 15:00 on 03/07 in UTC, so a date broken down in UTC would miss the change of day.
constexpr int k0308_0000 = 1457362800;    // 2016-03-08 00:00:00 (still 03/07 in UTC)
constexpr int kJune2016 = 1465959600;     // 2016-06-15 12:00:00
constexpr int kNewYear2016 = 1451592000;  // 2016-01-01 05:00:00 (2015 in UTC)
// The very next second, 1479394800, already belongs to 11-18 in local time.
constexpr int kGiftCutOff = 1479394799;   // 2016-11-17 23:59:59

// Works without commands: replies are parsed from JSON and merged directly, and the server's clock
// is set by hand. restart() separates what is kept in the stored settings from what lives in
// memory only.
class SettingsDatesTest : public PlayerFixture {
protected:
    static engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }
    // Takes the user_info object as JSON text and merges it as the only key of a result, just as a
    // login reply would bring it.
    static void loginReplyWith(const std::string& userInfo) {
        manager()->mergeResultData(parse(R"({"user_info":)" + userInfo + "}"));
    }
    // The notice checks take no time argument, so this clock decides what day it is for them.
    static void setServerTime(int time) { ServerApiCalls::getInstance()->serverTime = time; }
};

TEST_F(SettingsDatesTest, MasterDataVersionIsStoredAndComparedWithTheServersAcrossRestarts) {
    EXPECT_TRUE(manager()->getIsFirstLogin());
    EXPECT_EQ(manager()->masterDataVersion, "masterDataEmpty");
    EXPECT_TRUE(manager()->checkUpdateMasterData()) << "nothing stored and no version from the server";

    loginReplyWith(R"({"master_data_version":"12"})");
    EXPECT_TRUE(manager()->checkUpdateMasterData());
    // Records the server's version as the one now held, so stored "12" and server "12" agree and
    // no update is due.
    manager()->setIsUpdateMasterData("12");
    EXPECT_EQ(settings()->getStringForKey("masterDataVersion"), "12");
    EXPECT_EQ(valueOf(param().user_info, "master_data_version").asString(), "12");
    EXPECT_FALSE(manager()->checkUpdateMasterData());

    // The stored version is loaded again, but the version in user_info came from a reply and is
    // gone. Without something to compare with, the check asks for an update.
    restart();
    EXPECT_EQ(manager()->masterDataVersion, "12");
    EXPECT_TRUE(manager()->checkUpdateMasterData()) << "before the login reply brings the server's version";
    loginReplyWith(R"({"master_data_version":"12"})");
    EXPECT_FALSE(manager()->checkUpdateMasterData());
    loginReplyWith(R"({"master_data_version":"13"})");
    EXPECT_TRUE(manager()->checkUpdateMasterData());
}

TEST_F(SettingsDatesTest, PolicyVersionFollowsTheSameRule) {
    EXPECT_TRUE(manager()->checkUpdatePolicyData());
    loginReplyWith(R"({"policy_version":"3"})");
    manager()->setIsUpdatePolicyData("3");
    EXPECT_FALSE(manager()->checkUpdatePolicyData());
    restart();
    EXPECT_EQ(manager()->policyDataVersion, "3");
    loginReplyWith(R"({"policy_version":"3"})");
    EXPECT_FALSE(manager()->checkUpdatePolicyData());
    // Here both sides hold the same marker. Equality alone would mean that no update is needed, so
    // the marker itself has to count as out of date.
    loginReplyWith(R"({"policy_version":"policyDataEmpty"})");
    manager()->policyDataVersion = "policyDataEmpty";
    EXPECT_TRUE(manager()->checkUpdatePolicyData()) << "both empty markers";
}

TEST_F(SettingsDatesTest, FirstLoginAndNewUser) {
    EXPECT_TRUE(manager()->getIsFirstLogin());
    // The stored text "true" means that the first login is over, so the getter turns false after
    // the restart. The key must keep exactly this spelling, or the setting is not found.
    settings()->setStringForKey("isFisrtLogin", "true");
    restart();
    EXPECT_FALSE(manager()->getIsFirstLogin());

    EXPECT_FALSE(manager()->checkIsNewUser()) << "no login reply yet";
    manager()->mergeResultData(parse(R"({"info":{"is_new_user":true}})"));
    EXPECT_TRUE(manager()->checkIsNewUser());
    manager()->mergeResultData(parse(R"({"info":{"is_new_user":false}})"));
    EXPECT_FALSE(manager()->checkIsNewUser());
}

// The limit is 7200 seconds and must be exceeded: with the last video at 1000, time 8200 gives
// exactly 7200 and is refused, while 8201 is accepted.
TEST_F(SettingsDatesTest, RewardedVideoOnlyMoreThanTwoHoursAfterTheLast) {
    EXPECT_TRUE(manager()->checkAdMobCanWatch(7201)) << "never watched reads as time 0";
    EXPECT_FALSE(manager()->checkAdMobCanWatch(7200));
    manager()->setTimeWatchedAdmob(1000);
    // After the restart the last time can only come from the stored settings, so the checks below
    // also cover storing it.
    restart();
    EXPECT_FALSE(manager()->checkAdMobCanWatch(8200));
    EXPECT_TRUE(manager()->checkAdMobCanWatch(8201));
    EXPECT_TRUE(manager()->checkAdMobCanWatch(INT32_MAX));
    // The difference is -4294967295, which does not fit in 32 bits; the correct answer for this
    // negative value is no.
    manager()->setTimeWatchedAdmob(INT32_MAX);
    EXPECT_FALSE(manager()->checkAdMobCanWatch(INT32_MIN)) << "no overflow in the difference";
}

TEST_F(SettingsDatesTest, DailyNoticeHiddenForTheLocalDateOfTheServerClock) {
    setServerTime(k0307_0905);
    EXPECT_TRUE(manager()->checkNotification());
    // Passing true stores the month and day of the server's clock. The notice stays hidden while
    // the current date gives the same text, so 23:59:59 is still hidden and the following second
    // is not.
    manager()->setNotification(true);
    EXPECT_EQ(settings()->getStringForKey("isShowNotification"), "03/07");
    EXPECT_FALSE(manager()->checkNotification());
    setServerTime(k0307_2359);
    EXPECT_FALSE(manager()->checkNotification());
    setServerTime(k0308_0000);
    EXPECT_TRUE(manager()->checkNotification()) << "the next local day";
}

TEST_F(SettingsDatesTest, DailyNoticeClosedWithoutHidingStaysClosedUntilARestart) {
    setServerTime(k0307_0905);
    // Passing false stores a text that matches no date. What keeps the notice closed is
    // isNotificationClosed, which has no regard for the date and so lasts past midnight, but is
    // lost on a restart.
    manager()->setNotification(false);
    EXPECT_EQ(settings()->getStringForKey("isShowNotification"), "notShow");
    EXPECT_TRUE(manager()->isNotificationClosed);
    EXPECT_FALSE(manager()->checkNotification());
    setServerTime(k0308_0000);
    EXPECT_FALSE(manager()->checkNotification());
    restart();
    EXPECT_TRUE(manager()->checkNotification());
}

TEST_F(SettingsDatesTest, DatesAreBrokenDownInLocalTime) {
    std::string text;
    manager()->changeUnixtimestampToDatatime(k0307_0905, text);
    EXPECT_EQ(text, "03/07 09:05:00");
    manager()->changeUnixtimestampToDatatime(k0308_0000, text);
    EXPECT_EQ(text, "03/08 00:00:00");
    EXPECT_EQ(manager()->getTimeStampYear(kNewYear2016), 2016);
    // The constant stands at 05:00 local time, so going back five hours and one second reaches
    // 23:59:59 on the last day of 2015.
    EXPECT_EQ(manager()->getTimeStampYear(kNewYear2016 - 5 * 3600 - 1), 2015);
}

// Completed years from the birth year and month (1-based): the birthday month counts as reached.
TEST_F(SettingsDatesTest, AgeCountsTheBirthMonthAsReachedAndNotMore) {
    struct Case {
        int year, month, time, age;
    };
    // The age is the difference in years, less one while the birth month is still ahead. In June
    // 2016 a birth in 2000/6 gives 16 and one in 2000/7 gives 15. The January rows also depend on
    // local time: in UTC it is still 2015, and 2000/1 would give 15.
    const Case cases[] = {
        {2000, 5, kJune2016, 16},     {2000, 6, kJune2016, 16},    {2000, 7, kJune2016, 15},
        {2000, 12, kJune2016, 15},    {2000, 1, kNewYear2016, 16}, {2000, 2, kNewYear2016, 15},
        {1999, 12, kNewYear2016, 16},
    };
    for (const Case& c : cases) {
        param().user_info["year"] = c.year;
        param().user_info["month"] = c.month;
        EXPECT_EQ(manager()->getPlayerAge(c.time), c.age) << "born " << c.year << "/" << c.month;
    }
}

TEST_F(SettingsDatesTest, PreOrderGiftDueUntilTheLastSecondOfNovemberSeventeenth) {
    // One day before the limit, the limit itself and one second after it: the last second is still
    // included.
    EXPECT_TRUE(manager()->checkReservationGift(kGiftCutOff - 86400));
    EXPECT_TRUE(manager()->checkReservationGift(kGiftCutOff));
    EXPECT_FALSE(manager()->checkReservationGift(kGiftCutOff + 1));
}

TEST_F(SettingsDatesTest, UserConfigurationAndApplicationVersion) {
    EXPECT_EQ(manager()->getUserConfig(PlayerManager::UserConfigType::Bgm), 0);
    // The values belong to Bgm, Sound and OperationHelp in this order, as the three reads below
    // confirm.
    manager()->setUserConfigs(1, 2, 3);
    EXPECT_EQ(valueOf(param().user_config_info, "param_bgm").asInt(), 1);
    EXPECT_EQ(manager()->getUserConfig(PlayerManager::UserConfigType::Sound), 2);
    EXPECT_EQ(manager()->getUserConfig(PlayerManager::UserConfigType::OperationHelp), 3);
    // A value that matches none of the settings reads as 0, just like a setting that was not set
    // yet.
    EXPECT_EQ(manager()->getUserConfig(static_cast<PlayerManager::UserConfigType>(7)), 0);

    EXPECT_FALSE(manager()->checkAppVersion("1.2.2"));
    // With no version stored yet, the player's side of the comparison is logged as 0.0.0.
    EXPECT_TRUE(logged("verPlayer:0.0.0 verApp:1.2.2"));
    manager()->updateAppVersion("1.2.2");
    EXPECT_TRUE(manager()->checkAppVersion("1.2.2"));
    EXPECT_EQ(manager()->versionPrefix, "S");
    EXPECT_EQ(manager()->appVersion, "1.2.2");
}

}  // namespace
}  // namespace playertest
