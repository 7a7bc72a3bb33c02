// The host's seeded replay of a dungeon floor: the same touches on the same floor with the same seed give
// the same run, whose digest is held in golden/. The program of this build is run as a person would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/system/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// Runs the built host program as a child process through the shell and compares what it prints
// with stored text. The fixture's replay() builds the command, sends both output streams to files
// and sorts their text into a Replay, which the tests then check, exit status first. One temporary
// folder serves as working directory, writable directory and home of the output files, so a second
// replay in a test overwrites the first one's files. That does no harm because their text is read
// into strings before replay() returns.
const fs::path kGolden = fs::path(TARVESSA_SOURCE_DIR) / "tests" / "dungeon" / "replay" / "golden";

// Follows the Linux link to the running test binary, drops the file name and then its directory,
// and looks in the sibling directory "host": a binary at build/replay/test gives
// build/host/tarvessa. If the link can't be read, the result is the relative path host/tarvessa.
fs::path hostProgram() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "host" / "tarvessa";
}

// A file that can't be opened reads as an empty string, with no error raised.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Replay {
    // -1 means there was no normal exit. It can't be mistaken for an exit code, since those run
    // from 0 to 255.
    int status = -1;
    // The run's change lines ("<frame> <what>") and its closing line.
    std::vector<std::string> changes;
    std::string summary;
    std::string err;
};

class ReplayDigestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(hostProgram())) << hostProgram(); }

    Replay replay(const std::string& args) {
        const fs::path out = fs::path(folder_.path()) / "out.txt";
        const fs::path err = fs::path(folder_.path()) / "err.txt";
        // Paths are quoted so that spaces in them survive, while args goes in bare because it
        // carries several options. Input comes from /dev/null, so a program that reads it gets end
        // of file instead of waiting.
        const std::string command = "cd '" + folder_.path() + "' && '" + hostProgram().string() +
                                    "' --assets '" + TARVESSA_SOURCE_DIR + "/assets' --writable '" +
                                    folder_.path() + "' " + args + " >'" + out.string() + "' 2>'" +
                                    err.string() + "' </dev/null";
        // The call returns a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512, and WEXITSTATUS turns it back into 2.
        const int raw = std::system(command.c_str());
        Replay r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = readAll(err);
        std::istringstream lines(readAll(out));
        for (std::string line; std::getline(lines, line);) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test. Lines that begin with neither the prefix nor a digit are dropped.
            if (line.rfind("replay: ", 0) == 0)
                r.summary = line;
            else if (!line.empty() && line[0] >= '0' && line[0] <= '9')
                r.changes.push_back(line);
        }
        return r;
    }
    // Trailing line ends are stripped because getline has already taken them off the summary this
    // text is compared with.
    static std::string golden(const std::string& name) {
        std::string text = readAll(kGolden / name);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

    testsupport::TemporaryFolder folder_;
};

TEST_F(ReplayDigestTest, TheRecordedFloorReplaysToItsGoldenDigestEveryTime) {
    const std::string args =
        "--replay 1:0 --seed 1 --frames 3000 --script '" + (kGolden / "stage1_floor1.touches").string() + "'";
    const Replay first = replay(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.summary, golden("stage1_floor1.digest"));
    // The second run starts with whatever the first left in the writable folder, and must still
    // come out the same.
    const Replay second = replay(args);
    EXPECT_EQ(second.summary, first.summary);
    EXPECT_EQ(second.changes, first.changes);
    // The run did something worth a digest: play began, blocks took hits, a reward was paid.
    auto has = [&first](const std::string& what) {
        for (const std::string& line : first.changes)
            if (line.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(" state 0>1"));
    EXPECT_TRUE(has(" hit "));
    EXPECT_TRUE(has(" gold "));
}

TEST_F(ReplayDigestTest, AnotherSeedOrNoTouchesGiveAnotherRun) {
    const std::string touches =
        " --frames 3000 --script '" + (kGolden / "stage1_floor1.touches").string() + "'";
    // Floor, frame count and touches match the golden run, so a different summary can only come
    // from the seed.
    const Replay seeded = replay("--replay 1:0 --seed 2" + touches);
    ASSERT_EQ(seeded.status, 0) << seeded.err;
    EXPECT_NE(seeded.summary, golden("stage1_floor1.digest"));
    // Without touches the run never starts: the floor waits for its first touch.
    const Replay idle = replay("--replay 1:0 --frames 300");
    ASSERT_EQ(idle.status, 0) << idle.err;
    for (const std::string& line : idle.changes) EXPECT_EQ(line.find("state 0>1"), std::string::npos) << line;
}

TEST_F(ReplayDigestTest, AFloorThePackageLacksStopsWithOneLine) {
    struct Case {
        std::string args;
        std::string line;
    };
    const Case cases[] = {
        {"--replay 1:9", "tarvessa: --replay 1:9: no floor 9 of stage 1 in the package\n"},
        {"--replay 99:0", "tarvessa: --replay 99:0: no floor 0 of stage 99 in the package\n"},
        {"--replay 1", "tarvessa: bad value for --replay: 1 (tarvessa --help lists the options)\n"},
    };
    for (const Case& c : cases) {
        const Replay r = replay(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        // The expected text is searched for inside the error output, and its closing newline pins
        // the end of the message.
        EXPECT_NE(r.err.find(c.line), std::string::npos) << c.args << ": " << r.err;
        EXPECT_TRUE(r.summary.empty()) << c.args;
    }
}

}  // namespace
