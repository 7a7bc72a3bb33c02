/*
 * Exercises the file layer on real temporary folders: name lookup, whole-file reads and writes,
 * folder handling, checked joins and property lists. The FileUtils instance is shared by the
 * process, so the fixture resets it around each of its tests and points it at a new package folder
 * and a new writable folder. Relative names go through the search paths and then the package root,
 * while absolute names are used as they are. Several failure tests also capture the log, because a
 * failed read or write shows as an empty or false result plus a log line.
 */
#include "engine/system/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/system/PropertyList.h"
#include "engine/system/support/TemporaryFolder.h"
#include "engine/system/support/VariantPrinter.h"
#include "support/LogCapture.h"

namespace {

using engine::FileUtils;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;
using testsupport::LogCapture;
using testsupport::TemporaryFolder;

class FileUtilsTest : public ::testing::Test {
protected:
    // The reset has to come first: it puts the writable path back to its default, so run last it
    // would undo the call that sets it.
    void SetUp() override {
        files->resetForTesting();
        files->setPackageRoot(package.path());
        files->setWritablePath(writable.path());
    }
    void TearDown() override { files->resetForTesting(); }

    // Points to the shared instance and does not own it. The two folders below are new for each
    // test, because googletest builds a new fixture object every time.
    FileUtils* files = FileUtils::getInstance();
    TemporaryFolder package;
    TemporaryFolder writable;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderBeforeThePackageRoot) {
    package.write("res/shared.txt", "from res");
    package.write("shared.txt", "from root");
    package.write("root-only.txt", "root only");
    package.write("extra/shared.txt", "from extra");

    files->addSearchPath("res");
    files->addSearchPath("extra");
    files->addSearchPath("res");  // a repeated entry is not added twice
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"res/", "extra/"}));
    EXPECT_EQ(files->fullPathForFilename("shared.txt"), package.file("res/shared.txt"));
    EXPECT_EQ(files->getStringFromFile("root-only.txt"), "root only");

    // With true the entry is tried first even though extra already stands second in the list, so
    // shared.txt now comes from extra/ and no longer from res/. The same name with a slash leaves
    // that result unchanged.
    files->addSearchPath("extra", true);
    files->addSearchPath("extra/", true);
    EXPECT_EQ(files->getStringFromFile("shared.txt"), "from extra");

    files->setSearchPaths({writable.path()});  // absolute entries are taken as they are
    writable.write("shared.txt", "from writable");
    EXPECT_EQ(files->getStringFromFile("shared.txt"), "from writable");

    // With no search paths left, the package root itself is still tried.
    files->setSearchPaths({});
    EXPECT_EQ(files->getStringFromFile("shared.txt"), "from root");
}

TEST_F(FileUtilsTest, RelativeSearchPathsFollowALaterPackageRoot) {
    TemporaryFolder other;
    other.write("res/a.txt", "other");
    files->addSearchPath("res");
    // The entry is added and looked up once under the first root, which has no a.txt. The lookup
    // after the root change must succeed, so neither the entry nor the earlier miss may stay tied
    // to the old root.
    EXPECT_FALSE(files->isFileExist("a.txt"));
    files->setPackageRoot(other.path());
    EXPECT_EQ(files->getStringFromFile("a.txt"), "other");
}

TEST_F(FileUtilsTest, ResolutionOfAbsoluteMissingAndFolderNames) {
    writable.write("abs.txt", "x");
    package.write("folder/inner.txt", "y");
    EXPECT_EQ(files->fullPathForFilename(writable.file("abs.txt")), writable.file("abs.txt"));
    // An absolute name skips the search but must still exist. A miss gives an empty string for
    // both kinds of name, so callers can test for that.
    EXPECT_EQ(files->fullPathForFilename(writable.file("nope.txt")), "");
    EXPECT_EQ(files->fullPathForFilename("nope.txt"), "");
    EXPECT_EQ(files->fullPathForFilename("folder"), "");  // a folder is not a file
    EXPECT_EQ(files->fullPathForFilename(""), "");
    EXPECT_TRUE(files->isFileExist("folder/inner.txt"));
    EXPECT_TRUE(files->isDirectoryExist(package.file("folder")));
    EXPECT_FALSE(files->isDirectoryExist(package.file("folder/inner.txt")));
}

TEST_F(FileUtilsTest, MissingFileReadsEmptyWithOneLogLine) {
    LogCapture log;
    EXPECT_EQ(files->getStringFromFile("csv/missing.csv"), "");
    EXPECT_EQ(log.count("csv/missing.csv"), 1u);
    EXPECT_TRUE(files->getDataFromFile("csv/missing.csv").empty());
    EXPECT_EQ(log.count("csv/missing.csv"), 2u);
}

TEST_F(FileUtilsTest, WritesReplaceWholeFilesAndLeaveNoTemporaries) {
    const std::string path = writable.file("data.bin");
    // A zero byte, a byte above 127 and a line feed show that content is neither cut at the zero
    // nor converted as text.
    const std::vector<char> bytes = {'a', '\0', '\xff', '\n', 'z'};
    ASSERT_TRUE(files->writeDataToFile(bytes, path));
    EXPECT_EQ(files->getDataFromFile(path), bytes);
    ASSERT_TRUE(files->writeStringToFile("short", path));
    EXPECT_EQ(files->getStringFromFile(path), "short");
    // Writing nothing still leaves a file, of length zero, so existing and being empty are
    // separate answers. This is also the write that shows old content being cut off, as the two
    // before it are both five bytes long.
    ASSERT_TRUE(files->writeStringToFile("", path));
    EXPECT_TRUE(files->isFileExist(path));
    EXPECT_EQ(files->getStringFromFile(path), "");
    // After three writes the folder lists the target alone, so any helper file a write uses must
    // be renamed or removed by the time it returns.
    EXPECT_EQ(files->listFiles(writable.path()), std::vector<std::string>{"data.bin"});

    EXPECT_TRUE(files->removeFile(path));
    EXPECT_FALSE(files->isFileExist(path));
    EXPECT_FALSE(files->removeFile(path));
}

TEST_F(FileUtilsTest, FailedWritesReportFalseAndLog) {
    LogCapture log;
    EXPECT_FALSE(files->writeStringToFile("x", writable.file("no/such/folder/file.txt")));
    EXPECT_FALSE(files->writeStringToFile("x", writable.path()));
    ASSERT_TRUE(files->createDirectory(writable.file("taken")));
    EXPECT_FALSE(files->writeStringToFile("x", writable.file("taken")));  // a folder is in the way
    // One line for each refusal: a parent folder that does not exist, the writable folder itself,
    // and the folder named taken. A write does not create missing parents.
    EXPECT_EQ(log.count("cannot write"), 3u);
    EXPECT_EQ(files->listFiles(writable.path()), std::vector<std::string>{"taken"});
}

TEST_F(FileUtilsTest, PrivateFilesAreOwnerOnly) {
    const std::string path = writable.file("secret.plist");
    // The file is there first, with the wider mode 0644, so the check covers tightening an old
    // file to 0600 and not just creating a new one.
    ASSERT_TRUE(files->writeStringToFile("old", path));
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(files->writePrivateFile("token", path));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions of
    // owner, group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(files->getStringFromFile(path), "token");
}

TEST_F(FileUtilsTest, FoldersAreCreatedWithTheirParentsAndListed) {
    const std::string deep = writable.file("a/b/c");
    EXPECT_TRUE(files->createDirectory(deep));
    EXPECT_TRUE(files->isDirectoryExist(deep));
    EXPECT_TRUE(files->createDirectory(deep + "/"));  // existing is fine
    writable.write("a/z.txt", "");
    writable.write("a/m.txt", "");
    // m.txt was written after z.txt but is listed before it: the result is sorted. It holds bare
    // names, includes the folder b and does not go down into it.
    EXPECT_EQ(files->listFiles(writable.file("a")), (std::vector<std::string>{"b", "m.txt", "z.txt"}));
    EXPECT_TRUE(files->listFiles(writable.file("missing")).empty());
    // A plain file stands where a parent folder would be needed, so creating the path below it has
    // to fail.
    writable.write("file", "");
    EXPECT_FALSE(files->createDirectory(writable.file("file/sub")));
}

TEST_F(FileUtilsTest, WritablePathEndsWithSlashAndIsCreated) {
    const std::string folder = writable.file("nested/save");
    files->setWritablePath(folder);
    // The folder was given without a slash. Callers rely on the added one when they append a file
    // name directly, as the property list test does.
    EXPECT_EQ(files->getWritablePath(), folder + "/");
    EXPECT_TRUE(files->isDirectoryExist(folder));
}

TEST_F(FileUtilsTest, DefaultWritablePathFollowsTheUserDataFolder) {
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // The text is copied at once because setenv may invalidate what getenv returned. Afterwards
    // the old pointer serves only to tell set from unset.
    const std::string savedData = oldData ? oldData : "";
    ::setenv("XDG_DATA_HOME", writable.file("xdg").c_str(), 1);
    // SetUp has given an explicit writable path; the reset drops it, so that the default is worked
    // out from the variable just set.
    files->resetForTesting();
    EXPECT_EQ(files->getWritablePath(), writable.file("xdg/tarvessa/"));
    EXPECT_TRUE(files->isDirectoryExist(writable.file("xdg/tarvessa")));

    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", writable.file("home").c_str(), 1);
    files->resetForTesting();
    EXPECT_EQ(files->getWritablePath(), writable.file("home/.local/share/tarvessa/"));

    oldData ? ::setenv("XDG_DATA_HOME", savedData.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(FileUtilsTest, CheckedJoinKeepsOutsideNamesInsideTheBase) {
    struct Case {
        const char* relative;
        const char* joined;  // nullptr: refused
    };
    // Refusal goes by whole path parts, not by where the path would end: a/.. would only lead back
    // to the base and is refused, while a..b, ..a and ... merely have dots in a name and pass.
    // Empty and absolute names are refused as well. Accepted names are joined as written, so ./x
    // gives /base/./x.
    const Case cases[] = {
        {"img/a.png", "/base/img/a.png"},
        {"dir/", "/base/dir/"},
        {"a..b/c", "/base/a..b/c"},
        {"..a/b", "/base/..a/b"},
        {"./x", "/base/./x"},
        {"...", "/base/..."},
        {"", nullptr},
        {"/etc/passwd", nullptr},
        {"..", nullptr},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a/..", nullptr},
        {"a/../", nullptr},
    };
    for (const Case& c : cases) {
        const auto joined = FileUtils::joinChecked("/base", c.relative);
        if (c.joined) {
            EXPECT_EQ(joined.value_or("(refused)"), c.joined) << c.relative;
        } else {
            EXPECT_FALSE(joined.has_value()) << c.relative << " gave " << joined.value_or("");
        }
    }
    // The length 3 keeps the zero byte in the string; built from the bare literal it would be just
    // a. System calls that take C strings would stop at that zero, so the name is refused.
    EXPECT_FALSE(FileUtils::joinChecked("/base", std::string("a\0b", 3)).has_value());
    EXPECT_EQ(FileUtils::joinChecked("/base/", "x").value_or(""), "/base/x");
}

TEST_F(FileUtilsTest, PropertyListFilesRoundTrip) {
    const VariantList rows = {Variant(VariantMap{{"id", Variant(1)}, {"name", Variant("森のほこら")}}),
                              Variant(VariantMap{{"id", Variant(2)}, {"rate", Variant(0.5)}})};
    const std::string listPath = files->getWritablePath() + "stage3_maze_path.plist";
    ASSERT_TRUE(files->writeVariantListToFile(rows, listPath));
    EXPECT_EQ(files->getVariantListFromFile(listPath), rows);

    // A write does not create missing parents, so an empty file is first put at the target to
    // bring the folder plist into being.
    const VariantMap sheet = {{"frames", Variant(VariantMap{{"a.png", Variant(true)}})}};
    package.write("plist/sheet.plist", "");
    ASSERT_TRUE(files->writeVariantMapToFile(sheet, package.file("plist/sheet.plist")));
    EXPECT_EQ(files->getVariantMapFromFile("plist/sheet.plist"), sheet);  // resolved like any asset
}

TEST_F(FileUtilsTest, UnreadablePropertyListsGiveEmptyWithOneLogLine) {
    writable.write("garbage.plist", "<plist><array><integer>x</integer></array></plist>");
    writable.write("truncated.plist", "<?xml version=\"1.0\"?><plist><array><dict><key>a</key>");
    // These two files are well formed but hold the other kind of value at the top: map.plist is
    // read as a list and list.plist as a map, and each must come back empty.
    ASSERT_TRUE(files->writeVariantMapToFile({{"a", Variant(1)}}, writable.file("map.plist")));
    ASSERT_TRUE(files->writeVariantListToFile({Variant(1)}, writable.file("list.plist")));
    // Oversized: a sparse file just past the limit is refused before anything is read.
    const std::string huge = writable.file("huge.plist");
    writable.write("huge.plist", "");
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(engine::PropertyList::kMaxBytes + 1)), 0);

    const char* listCases[] = {"missing.plist", "garbage.plist", "truncated.plist", "map.plist",
                               "huge.plist"};
    for (const char* name : listCases) {
        // A new capture for each file keeps the counts apart, so one line in total and one line
        // with the name together mean that the single line names the file.
        LogCapture log;
        EXPECT_TRUE(files->getVariantListFromFile(writable.file(name)).empty()) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
        EXPECT_EQ(log.count(name), 1u) << name;
    }
    LogCapture log;
    EXPECT_TRUE(files->getVariantMapFromFile(writable.file("list.plist")).empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(FileUtilsTest, TooDeepValuesAreNotWritten) {
    Variant deep(VariantList{});
    // Wrapping the empty list kMaxDepth + 1 times gives kMaxDepth + 2 nested lists, so the limit
    // is passed whether or not the outermost list is counted.
    for (int i = 0; i < engine::PropertyList::kMaxDepth + 1; ++i) deep = Variant(VariantList{deep});
    LogCapture log;
    const std::string path = writable.file("deep.plist");
    EXPECT_FALSE(files->writeVariantListToFile(deep.asVariantList(), path));
    EXPECT_FALSE(files->isFileExist(path));
    EXPECT_EQ(log.count("deep.plist"), 1u);
}

// Cache files are written and read on detached threads while the main thread resolves assets.
TEST_F(FileUtilsTest, ConcurrentPropertyListsAndSearchPathChanges) {
    package.write("res/asset.txt", "asset");
    constexpr int kThreads = 6;
    constexpr int kRounds = 20;
    // The threads count failures here and the main thread checks the sum after joining them, so
    // one check covers every round.
    std::atomic<int> mismatches{0};
    std::atomic<bool> done{false};
    std::thread pathChanger([&] {
        // Both steps leave res in the list, so asset.txt has to be found at each lookup, however
        // often the list is replaced.
        while (!done) {
            files->addSearchPath("res");
            if (files->fullPathForFilename("asset.txt").empty()) ++mismatches;
            files->setSearchPaths({"res", "other"});
        }
    });
    std::vector<std::thread> workers;
    // The full folder path is taken before the workers start, so their files do not depend on the
    // search paths that change meanwhile.
    const std::string folder = files->getWritablePath();
    for (int t = 0; t < kThreads; ++t) {
        // The number t is captured by value because the loop variable moves on while the thread
        // runs. The rest may be captured by reference, as the workers are joined before those
        // variables go away.
        workers.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                VariantList rows;
                for (int i = 0; i < 20; ++i)
                    rows.emplace_back(VariantMap{{"t", Variant(t)}, {"i", Variant(i + round)}});
                // Every thread also rewrites one shared file; a reader sees some whole version of it.
                const std::string own = folder + "table" + std::to_string(t) + ".plist";
                if (!files->writeVariantListToFile(rows, own) || files->getVariantListFromFile(own) != rows)
                    ++mismatches;
                files->writeVariantListToFile(rows, folder + "shared.plist");
                // Whichever thread wrote last, a whole version has 20 rows, so the size shows a
                // torn or missing file. The rows themselves cannot be compared, since another
                // thread may have replaced them since the write above.
                if (files->getVariantListFromFile(folder + "shared.plist").size() != rows.size())
                    ++mismatches;
            }
        });
    }
    for (auto& worker : workers) worker.join();
    done = true;
    pathChanger.join();
    EXPECT_EQ(mismatches, 0);
    // Six tables of the workers' own and shared.plist make seven files.
    EXPECT_EQ(files->listFiles(folder).size(), static_cast<size_t>(kThreads + 1));  // no temporaries left
}

}  // namespace

namespace {

// A package root given relative to the working folder still names one file per name: the resolved
// full path reads back without the root put in front of it again.
TEST(FileUtilsRootTest, ARelativePackageRootResolvesToFullPathsThatReadBack) {
    TemporaryFolder package;
    package.write("res/ssbp/x.txt", "found");
    // With a null buffer and size 0, glibc allocates the result, which is why it is freed below.
    // The working folder belongs to the whole process, so it has to be put back for later tests.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(package.path().c_str()), 0);
    FileUtils* files = FileUtils::getInstance();
    files->resetForTesting();
    files->setPackageRoot(".");
    files->addSearchPath("res");

    const std::string full = files->fullPathForFilename("ssbp/x.txt");
    EXPECT_TRUE(files->isAbsolutePath(full)) << full;
    EXPECT_EQ(files->getStringFromFile(full), "found");
    EXPECT_EQ(files->getStringFromFile("ssbp/x.txt"), "found");

    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
    EXPECT_EQ(files->getStringFromFile(full), "found") << "the root stays where it was when set";
    files->resetForTesting();
}

}  // namespace
