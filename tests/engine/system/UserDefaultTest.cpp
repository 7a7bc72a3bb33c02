/*
 * Tests the UserDefault settings store against a real file in a temporary folder. A test sets
 * values through the singleton, calls restart() to drop it and load the file into a new one, and
 * then checks what survived. Other tests put a corrupt file, a cut-off temporary file or a folder
 * in the way first and check what the store reads, logs and cleans up. Since restart() destroys
 * the old instance, pointers taken before it must not be used afterwards; the tests assign its
 * result to settings again.
 */
#include "engine/system/UserDefault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/system/FileUtils.h"
#include "engine/system/support/TemporaryFolder.h"
#include "support/LogCapture.h"

namespace {

using engine::FileUtils;
using engine::UserDefault;
using testsupport::LogCapture;
using testsupport::TemporaryFolder;

// Gives each test its own empty folder as the writable path, so no settings pass from one test to
// the next.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // UserDefault is a singleton, so an instance left over from earlier code would still hold
        // that code's values. It goes first, and the next getInstance() then starts out with the
        // new path.
        UserDefault::destroyInstance();
        FileUtils::getInstance()->setWritablePath(folder.path());
    }
    void TearDown() override {
        // The instance is dropped while the writable path still points at the test's folder, and
        // only then is FileUtils put back. The folder is a member, so it outlives this call.
        UserDefault::destroyInstance();
        FileUtils::getInstance()->resetForTesting();
    }

    // A new instance reading the file, as after a restart.
    UserDefault* restart() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    std::string settingsPath() const { return folder.file(UserDefault::kFileName); }
    std::string settingsText() const { return FileUtils::getInstance()->getStringFromFile(settingsPath()); }

    TemporaryFolder folder;
};

// On a fresh folder, keys give the kind's zero value or, where the caller passes a default, that
// default.
TEST_F(UserDefaultTest, KeysNeverWrittenGiveTheDefaults) {
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getStringForKey("token"), "");
    EXPECT_EQ(settings->getIntegerForKey("admob_watched_time_stamp"), 0);
    EXPECT_FALSE(settings->getBoolForKey("caught_preorder_privilege_key"));
    EXPECT_EQ(settings->getFloatForKey("f"), 0.0f);
    EXPECT_EQ(settings->getDoubleForKey("d"), 0.0);
    EXPECT_EQ(settings->getIntegerForKey("volumeBgm", 5), 5);
    EXPECT_TRUE(settings->getBoolForKey("isMuteBgm", true));
    EXPECT_EQ(settings->getStringForKey("token", "ない"), "ない");
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));  // reading creates nothing
}

TEST_F(UserDefaultTest, ValuesPersistAcrossARestartWithTheirKinds) {
    UserDefault* settings = UserDefault::getInstance();
    // Markup characters and a trailing newline check that the file format escapes text and does
    // not trim it.
    settings->setStringForKey("token", "tok&en<1>\n");
    settings->setStringForKey("loginid", "ユーザー@@AUTOID");
    settings->setStringForKey("isFisrtLogin", "true");
    settings->setIntegerForKey("volumeBgm", 7);
    settings->setIntegerForKey("admob_watched_time_stamp", -2147483647);
    settings->setBoolForKey("isMuteSound", true);
    settings->setBoolForKey("isMuteBgm", false);
    settings->setFloatForKey("f", 0.1f);
    settings->setDoubleForKey("d", 1.0 / 3.0);
    settings->setStringForKey("empty", "");
    EXPECT_TRUE(settings->flush());

    settings = restart();
    EXPECT_EQ(settings->getStringForKey("token"), "tok&en<1>\n");
    EXPECT_EQ(settings->getStringForKey("loginid"), "ユーザー@@AUTOID");
    EXPECT_EQ(settings->getStringForKey("isFisrtLogin"), "true");
    // The defaults passed in these reads differ from the stored values (5 against 7, true against
    // false, "default" against ""), so a key lost on the way cannot pass for a stored one.
    EXPECT_EQ(settings->getIntegerForKey("volumeBgm", 5), 7);
    EXPECT_EQ(settings->getIntegerForKey("admob_watched_time_stamp"), -2147483647);
    EXPECT_TRUE(settings->getBoolForKey("isMuteSound"));
    EXPECT_FALSE(settings->getBoolForKey("isMuteBgm", true));
    // Exact equality is meant here: 0.1f and 1.0 / 3.0 have no short decimal form, so they match
    // just when enough digits were written.
    EXPECT_EQ(settings->getFloatForKey("f"), 0.1f);
    EXPECT_EQ(settings->getDoubleForKey("d"), 1.0 / 3.0);
    EXPECT_EQ(settings->getStringForKey("empty", "default"), "");
}

TEST_F(UserDefaultTest, EverySetIsStoredWithoutAnExplicitFlush) {
    UserDefault::getInstance()->setBoolForKey("caught_preorder_privilege_key", true);
    UserDefault::getInstance()->setStringForKey("masterDataVersion", "12");
    // No flush() was called, so what is read here got to the file through the set calls or, at the
    // latest, when restart() destroyed the instance.
    UserDefault* settings = restart();
    EXPECT_TRUE(settings->getBoolForKey("caught_preorder_privilege_key"));
    EXPECT_EQ(settings->getStringForKey("masterDataVersion"), "12");
}

TEST_F(UserDefaultTest, DeletedAndOverwrittenValuesStayThatWay) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey("token", "first");
    settings->setStringForKey("UUID", "abc");
    settings->setStringForKey("token", "second");
    settings->deleteValueForKey("UUID");
    // Deleting a key that was never set must be harmless and leave the other values alone.
    settings->deleteValueForKey("never-there");
    settings = restart();
    EXPECT_EQ(settings->getStringForKey("token"), "second");
    // The default "gone" shows that the key is really absent; a key kept with an empty value would
    // give "".
    EXPECT_EQ(settings->getStringForKey("UUID", "gone"), "gone");
}

TEST_F(UserDefaultTest, KindsConvertOnRead) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey("text", "42");
    settings->setIntegerForKey("number", 3);
    settings->setStringForKey("falseText", "false");
    EXPECT_EQ(settings->getIntegerForKey("text"), 42);
    EXPECT_EQ(settings->getStringForKey("number"), "3");
    // The text "false" counts as false although it is not empty. The default is true, so the
    // result must come from the stored text.
    EXPECT_FALSE(settings->getBoolForKey("falseText", true));
    // Any number but zero should read as true; here it is 3.
    EXPECT_TRUE(settings->getBoolForKey("number"));
}

TEST_F(UserDefaultTest, TheFileIsOwnerOnly) {
    UserDefault::getInstance()->setStringForKey("token", "secret");
    // The keyword struct is needed because stat is also the name of the function called below.
    struct stat info {};
    ASSERT_EQ(::stat(settingsPath().c_str(), &info), 0);
    // The mask 0777 drops the file type bits. What is left, 0600, is read and write for the owner
    // and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultTest, CorruptFilesAreReportedOnceAndReadAsEmpty) {
    // Three texts fail as XML or for being empty or cut off, and two are well-formed but have the
    // wrong root or a value that is no number. In the oversized case the string alone has
    // kMaxFileBytes characters, so with the markup around it the file is over the limit while its
    // content is in order.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"garbage", "\x01\x02 not a property list"},
        {"empty file", ""},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>token</key><string>ab"},
        {"array root", "<plist><array><string>token</string></array></plist>"},
        {"bad value", "<plist><dict><key>volumeBgm</key><integer>loud</integer></dict></plist>"},
        {"oversized", "<plist><dict><key>k</key><string>" + std::string(UserDefault::kMaxFileBytes, 'x') +
                          "</string></dict></plist>"},
    };
    for (const auto& [name, text] : cases) {
        FileUtils::getInstance()->writeStringToFile(text, settingsPath());
        // From the second case on, the instance still holds "fresh" from the round before. It has
        // to go, or getInstance() would return it and the corrupt file would not be read.
        UserDefault::destroyInstance();
        // Made after the old instance is gone and before the new one loads, so the lines counted
        // below belong to this load and the two reads.
        LogCapture log;
        UserDefault* settings = UserDefault::getInstance();
        EXPECT_EQ(settings->getStringForKey("token", "none"), "none") << name;
        EXPECT_EQ(settings->getIntegerForKey("volumeBgm", 5), 5) << name;
        // Together the two checks say that there was a single line and that it came from
        // UserDefault: one report per load, not one per key read.
        EXPECT_EQ(log.count("UserDefault"), 1u) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;

        // The next write replaces the corrupt file with a good one.
        settings->setStringForKey("token", "fresh");
        EXPECT_EQ(restart()->getStringForKey("token"), "fresh") << name;
    }
}

// What a crash in the middle of a write leaves behind: the real file untouched and a temporary file
// beside it, cut short. The next start reads the old settings and clears the leftover away.
TEST_F(UserDefaultTest, ACrashMidWriteLeavesTheOldSettings) {
    UserDefault::getInstance()->setStringForKey("token", "old-token");
    UserDefault::getInstance()->setIntegerForKey("volumeBgm", 3);
    // Half of the real settings text serves as the leftover, which makes it a believable beginning
    // of a file that cannot be parsed.
    const std::string before = settingsText();
    const std::string leftover = settingsPath() + ".tmp-4242-0";
    FileUtils::getInstance()->writeStringToFile(before.substr(0, before.size() / 2), leftover);

    UserDefault* settings = restart();
    EXPECT_EQ(settings->getStringForKey("token"), "old-token");
    EXPECT_EQ(settings->getIntegerForKey("volumeBgm"), 3);
    // Loading removes the leftover; without that, each crash would add another file to the folder.
    EXPECT_FALSE(std::filesystem::exists(leftover));

    settings->setStringForKey("token", "new-token");
    EXPECT_EQ(restart()->getStringForKey("token"), "new-token");
    // The settings file is the sole entry, so the writes made by this test left no temporary files
    // of their own either.
    EXPECT_EQ(FileUtils::getInstance()->listFiles(folder.path()),
              std::vector<std::string>{UserDefault::kFileName});
}

TEST_F(UserDefaultTest, ACrashBeforeTheFirstWriteLeavesNoSettings) {
    // Here just the temporary file exists and no settings file. It must be taken neither for the
    // settings nor for a sign of damage.
    FileUtils::getInstance()->writeStringToFile("<?xml version=\"1.0\"?><plist><dict><key>tok",
                                                settingsPath() + ".tmp-1-0");
    LogCapture log;
    EXPECT_EQ(restart()->getStringForKey("token"), "");
    EXPECT_TRUE(log.lines().empty());  // nothing was stored, so nothing is corrupt
}

// A write that cannot reach the disk keeps the values in memory, and flush() tries again.
TEST_F(UserDefaultTest, AFailedWriteIsRetriedByFlush) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey("token", "kept");

    // A folder squatting on the file's name makes the rename fail.
    std::filesystem::remove(settingsPath());
    // Creates a folder at the settings path and a child in it. A file cannot be renamed onto a
    // folder, and the child keeps a simple remove from clearing the way.
    std::filesystem::create_directories(settingsPath() + "/blocker");
    {
        // The block limits the capture to the two writes that are meant to fail; after it, log
        // lines go their normal way again.
        LogCapture log;
        settings->setStringForKey("token", "pending");
        EXPECT_FALSE(settings->flush());
        // The set and the flush may each log the failure, so the check asks for at least one line
        // and not for an exact count.
        EXPECT_GE(log.count("cannot write"), 1u);
    }
    EXPECT_EQ(settings->getStringForKey("token"), "pending");  // still held in memory

    // remove_all is needed because the folder is not empty.
    std::filesystem::remove_all(settingsPath());
    // Nothing was set since the failure, so flush() must have remembered that "pending" is still
    // unwritten.
    EXPECT_TRUE(settings->flush());
    EXPECT_EQ(restart()->getStringForKey("token"), "pending");
}

}  // namespace
