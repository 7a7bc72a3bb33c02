/*
 * Checks how PlatformSettings takes values from a JSON file: the shipped configuration, a partial
 * file and files that cannot be used. Each test loads into the one shared settings object and
 * compares its fields with the values in place before the load. The log is read too, both for the
 * error line and to see that the broadcast secret stays out of it.
 */
#include "startup/platform/PlatformSettings.h"

#include <fstream>

#include "SessionTestSupport.h"

namespace {

class PlatformSettingsTest : public SessionTest {
protected:
    // Every call writes the same settings.json, so a second call replaces the first text. The
    // temporary stream closes at the end of its statement, so the file is complete before the path
    // is returned.
    std::string writeFile(const std::string& text) {
        const std::string path = (folder_ / "settings.json").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    PlatformSettings& settings = PlatformSettings::getInstance();
};

TEST_F(PlatformSettingsTest, TheProgramsSettingsFileHoldsEveryPlatformSetting) {
    ASSERT_TRUE(settings.loadFile(TARVESSA_SOURCE_DIR "/config/tarvessa.json"));
    EXPECT_FALSE(settings.accountServiceUrl.empty());
    EXPECT_FALSE(settings.pushServiceUrl.empty());
    EXPECT_FALSE(settings.officialSiteUrl.empty());
    EXPECT_EQ(settings.broadcastApplicationId.size(), 16u);
    EXPECT_EQ(settings.broadcastApplicationSecret.size(), 32u);
    EXPECT_FALSE(settings.broadcastPublisherName.empty());
    EXPECT_NE(settings.accountServiceUrl.back(), '/') << "paths are appended with their own /";
    EXPECT_FALSE(logMentions(settings.broadcastApplicationSecret));
}

TEST_F(PlatformSettingsTest, KeysPresentReplaceTheOthersStay) {
    const std::string path =
        writeFile(R"({"accountServiceUrl":"https://a.example","broadcastApplicationSecret":7})");
    ASSERT_TRUE(settings.loadFile(path));
    EXPECT_EQ(settings.accountServiceUrl, "https://a.example");
    // A value of the wrong type is skipped like an absent key, and the load still succeeds.
    EXPECT_EQ(settings.broadcastApplicationSecret, "SeNhIx1213576607GmPrHy4756287303")
        << "a number is no secret";
    EXPECT_EQ(settings.pushServiceUrl, "https://push.example.jp");
}

TEST_F(PlatformSettingsTest, UnreadableOrMalformedFilesChangeNothing) {
    const std::string cases[] = {writeFile("{\"accountServiceUrl\": "), (folder_ / "missing.json").string()};
    for (const auto& path : cases) {
        log.clear();
        EXPECT_FALSE(settings.loadFile(path)) << path;
        EXPECT_EQ(settings.accountServiceUrl, "http://127.0.0.1:9") << path;
        EXPECT_EQ(log.size(), 1u) << path;
    }
}

}  // namespace
