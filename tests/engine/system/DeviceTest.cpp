/*
 * Checks the process-wide device description and the URL opener. The device tests go through
 * static functions, so a value set in one test would still be there in the next; the fixture
 * resets them after each. The locale test changes the real environment of the process and puts it
 * back at its end. The opener test uses a shared instance, which it clears before and after use.
 */
#include "engine/system/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/system/UrlOpener.h"

namespace {

using engine::Device;
using engine::UrlOpener;

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override { Device::reset(); }
};

TEST_F(DeviceTest, FixedDefaultsUntilSetOrRead) {
    Device::reset();
    EXPECT_EQ(Device::getLanguageCode(), "ja");
    EXPECT_EQ(Device::getOSVersion(), "");
    EXPECT_EQ(Device::getDeviceModel(), "");
    Device::setLanguageCode("en");
    Device::setOSVersion("6.0.1");
    Device::setDeviceModel("SO-02H");
    EXPECT_EQ(Device::getLanguageCode(), "en");
    EXPECT_EQ(Device::getOSVersion(), "6.0.1");
    EXPECT_EQ(Device::getDeviceModel(), "SO-02H");
}

TEST_F(DeviceTest, LanguageFromLocaleNames) {
    // The language is the part before the first '_', '-', '.' or '@', in lower case: FR gives fr
    // and sr@latin gives sr. Two or three letters pass; one letter, seven letters, a digit as in
    // e1, and the names C and POSIX give an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"ja_JP.UTF-8", "ja"}, {"en_US", "en"},   {"FR", "fr"},    {"de.UTF-8", "de"},
        {"sr@latin", "sr"},    {"fil_PH", "fil"}, {"zh-TW", "zh"}, {"C", ""},
        {"C.UTF-8", ""},       {"POSIX", ""},     {"", ""},        {"x", ""},
        {"toolong", ""},       {"e1_US", ""},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(Device::languageFromLocale(locale), language) << locale;
}

TEST_F(DeviceTest, ReadFromSystemTakesTheFirstLocaleVariableSet) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(names[i]);
        // Unset and set-to-empty are told apart, so the restore can unset the variable instead of
        // leaving it empty.
        had[i] = value != nullptr;
        saved[i] = value ? value : "";
    }
    ::unsetenv("LC_ALL");
    ::setenv("LC_MESSAGES", "en_GB.UTF-8", 1);
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    Device::readFromSystem();
    EXPECT_EQ(Device::getLanguageCode(), "en");
    EXPECT_FALSE(Device::getOSVersion().empty());
    EXPECT_FALSE(Device::getDeviceModel().empty());

    ::setenv("LC_ALL", "C", 1);  // names no language: the default stands
    Device::readFromSystem();
    EXPECT_EQ(Device::getLanguageCode(), "ja");

    for (int i = 0; i < 3; ++i) had[i] ? ::setenv(names[i], saved[i].c_str(), 1) : ::unsetenv(names[i]);
}

TEST(UrlOpenerTest, EveryUrlIsJournaledAndHandedToTheHost) {
    UrlOpener* opener = UrlOpener::getInstance();
    opener->clear();
    std::vector<std::string> handed;
    opener->setHandler([&](const std::string& url) { handed.push_back(url); });
    EXPECT_TRUE(opener->openURL("https://example.invalid/member/regist?no=ない"));
    EXPECT_TRUE(opener->openURL("http://example.invalid/b"));
    // An empty handler takes the lambda out, so the third URL is journaled and returns true while
    // handed stays at two. It also ends the reference to the local vector.
    opener->setHandler({});
    EXPECT_TRUE(opener->openURL("http://example.invalid/c"));
    EXPECT_EQ(opener->getOpenedUrls(),
              (std::vector<std::string>{"https://example.invalid/member/regist?no=ない",
                                        "http://example.invalid/b", "http://example.invalid/c"}));
    EXPECT_EQ(handed.size(), 2u);
    opener->clear();
    EXPECT_TRUE(opener->getOpenedUrls().empty());
}

}  // namespace
