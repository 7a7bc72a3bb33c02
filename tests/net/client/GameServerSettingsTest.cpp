// The game server's settings file: the keys it takes, what it refuses, and that the key stays out of the log.
#include "net/GameServerSettings.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/system/support/TemporaryFolder.h"
#include "engine/testing/Driver.h"

namespace {

// The settings are a singleton that outlives each test, so the fixture saves host, key and
// version, puts known values in their place and restores them afterwards. The exchange deadline is
// not among them; the test that changes it puts it back itself.
class GameServerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameServerSettings& s = GameServerSettings::getInstance();
        saved_ = {s.getGameServerHost(), s.getGameServerKey(), s.getAppVersion()};
        // These markers differ from what the tests' own files hold, so a value that was kept can
        // be told from one that was taken. The key is 16 characters long because the setter
        // refuses other lengths.
        s.setGameServerHost("before:1");
        s.setGameServerKey("before0000000000");
        s.setAppVersion("0.0.0");
    }
    void TearDown() override {
        GameServerSettings& s = GameServerSettings::getInstance();
        s.setGameServerHost(saved_[0]);
        // The saved key may itself be one the setter refuses; the marker then replaces whatever
        // key the test loaded.
        if (!s.setGameServerKey(saved_[1])) s.setGameServerKey("before0000000000");
        s.setAppVersion(saved_[2]);
    }

    std::string writeFile(const std::string& text) {
        folder_.write("tarvessa.json", text);
        return folder_.file("tarvessa.json");
    }

    engine::testing::Driver driver_;  // captures the log
    testsupport::TemporaryFolder folder_;
    // Host, key and version, in the order TearDown reads them back.
    std::array<std::string, 3> saved_;
};

TEST_F(GameServerSettingsTest, TakesTheHostKeyAndVersionAndNeverLogsTheKey) {
    GameServerSettings& s = GameServerSettings::getInstance();
    // The unknown entry "other" must not make the load fail.
    ASSERT_TRUE(s.loadFile(writeFile(
        R"({"gameServerHost":"game.example:8443","gameServerKey":"s3cr3tk3y0f16chr","appVersion":"1.2.2","other":1})")));
    EXPECT_EQ(s.getGameServerHost(), "game.example:8443");
    EXPECT_EQ(s.getGameServerKey(), "s3cr3tk3y0f16chr");
    EXPECT_EQ(s.getAppVersion(), "1.2.2");
    for (const std::string& line : driver_.getLogLines())
        EXPECT_EQ(line.find("s3cr3tk3y0f16chr"), std::string::npos) << line;
}

TEST_F(GameServerSettingsTest, AKeyThatIsNotSixteenCharactersIsRefusedAndTheRestTaken) {
    GameServerSettings& s = GameServerSettings::getInstance();
    // Lengths 15, 17 and 0: one short, one over and empty.
    for (const char* key : {"short-key-15chr", "a-key-of-17-chars", ""}) {
        SCOPED_TRACE(key);
        // A refused key does not fail the load: it returns true and the host beside the key is
        // still taken.
        ASSERT_TRUE(s.loadFile(
            writeFile(std::string(R"({"gameServerHost":"h:2","gameServerKey":")") + key + R"("})")));
        EXPECT_EQ(s.getGameServerKey(), "before0000000000");
        EXPECT_EQ(s.getGameServerHost(), "h:2");
        EXPECT_FALSE(s.setGameServerKey(key));
    }
    EXPECT_TRUE(driver_.hasLogLine("game server settings: " + folder_.file("tarvessa.json") +
                                   " holds a gameServerKey that is not 16 characters"));
}

TEST_F(GameServerSettingsTest, AMissingOrMalformedFileChangesNothing) {
    GameServerSettings& s = GameServerSettings::getInstance();
    // The last text is valid JSON with values of the wrong type. Its key number has 16 digits, so
    // its length cannot be the reason it is refused.
    const std::string texts[] = {"not json", "[1,2]",
                                 R"({"gameServerHost":5,"gameServerKey":1234567890123456})"};
    EXPECT_FALSE(s.loadFile(folder_.file("absent.json")));
    // The results are not compared; what counts is that the three markers survive every text.
    for (const std::string& text : texts) s.loadFile(writeFile(text));
    EXPECT_EQ(s.getGameServerHost(), "before:1");
    EXPECT_EQ(s.getGameServerKey(), "before0000000000");
    EXPECT_EQ(s.getAppVersion(), "0.0.0");
}

TEST_F(GameServerSettingsTest, TheExchangeDeadlineIsTakenInItsRangeAndOtherwiseKept) {
    GameServerSettings& s = GameServerSettings::getInstance();
    const int saved = s.getExchangeTimeoutSeconds();
    // Gives the first row a known starting value that none of the rows uses.
    ASSERT_TRUE(s.setExchangeTimeoutSeconds(45));
    struct Case {
        const char* value;
        int taken;
    };
    // The rows build on each other, so their order matters: 600 is taken by the second, must
    // survive 0, 601, -5 and the quoted "30", and gives way only to the final 1. Both ends of the
    // range, 1 and 600, are thus accepted.
    for (const Case& c : {Case{"12", 12}, Case{"600", 600}, Case{"0", 600}, Case{"601", 600}, Case{"-5", 600},
                          Case{"\"30\"", 600}, Case{"1", 1}}) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(s.loadFile(writeFile(std::string(R"({"exchangeTimeoutSeconds":)") + c.value + "}")));
        EXPECT_EQ(s.getExchangeTimeoutSeconds(), c.taken);
    }
    EXPECT_TRUE(driver_.hasLogLine("game server settings: " + folder_.file("tarvessa.json") +
                                   " holds an exchangeTimeoutSeconds that is not 1 to 600"));
    // The deadline is still 1 from the last row, so a load that reset it to some default would
    // show here.
    ASSERT_TRUE(s.loadFile(writeFile(R"({"appVersion":"1"})")));
    EXPECT_EQ(s.getExchangeTimeoutSeconds(), 1) << "a file without it keeps the one set";
    s.setExchangeTimeoutSeconds(saved);
}

TEST_F(GameServerSettingsTest, TheProgramsSettingsFileHoldsAUsableServerSetting) {
    GameServerSettings& s = GameServerSettings::getInstance();
    // The path is built from the source directory, so the test does not depend on where it is run
    // from.
    ASSERT_TRUE(s.loadFile(std::string(TARVESSA_SOURCE_DIR) + "/" + GameServerSettings::kDefaultPath));
    EXPECT_EQ(s.getGameServerKey().size(), 16u);
    EXPECT_FALSE(s.getGameServerHost().empty());
    EXPECT_FALSE(s.getAppVersion().empty());
    EXPECT_EQ(s.getExchangeTimeoutSeconds(), 60);
}

}  // namespace
