// The tarvessa-server program itself, as scripts/play runs it: --help, the port printed and written to
// the port file, the settings file's key, a line per request, and a clean end on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/ServerSettings.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

namespace fs = std::filesystem;

// The program the build made for these tests.
fs::path programPath() {
    return TARVESSA_SERVER_BINARY;
}

// Runs the program (this build's, or a copy) with its output to a file, in `cwd` when given; returns the
// child's id. Standard error goes to `output` + ".err".
pid_t launch(const std::vector<std::string>& args, const fs::path& output,
             const fs::path& program = programPath(), const fs::path& cwd = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string path = program.string();
        argv.push_back(path.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        FILE* out = std::freopen(output.c_str(), "w", stdout);
        FILE* err = std::freopen((output.string() + ".err").c_str(), "w", stderr);
        (void)out;
        (void)err;
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Like waitFor(), but a program still running after `ms` is killed and -1 returned.
int waitAtMost(pid_t pid, int ms) {
    int status = 0;
    for (int waited = 0; waited < ms; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(programPath())) << "build the tarvessa-server target first: " << programPath();
        folder_ = fs::temp_directory_path() / ("tarvessa-program-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(ProgramTest, HelpExitsZero) {
    const pid_t pid = launch({"--help"}, folder_ / "help.txt");
    EXPECT_EQ(waitFor(pid), 0);
    EXPECT_NE(readFile(folder_ / "help.txt").find("--port-file"), std::string::npos);
    EXPECT_EQ(waitFor(launch({"--no-such-option"}, folder_ / "bad.txt")), 2);
}

TEST_F(ProgramTest, ServesOnThePortItReportsUntilTerminated) {
    const std::string config = std::string(TARVESSA_SOURCE_DIR) + "/config/tarvessa.json";
    const fs::path portFile = folder_ / "port";
    const pid_t pid =
        launch({"--config", config, "--assets", testMasterAssets(), "--port-file", portFile.string()},
               folder_ / "out.txt");
    for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(portFile));
    const int port = std::stoi(readFile(portFile));
    ServerSettings settings;
    std::string error;
    ASSERT_TRUE(ServerSettings::load(config, settings, error)) << error;
    WireClient client(port, settings.gameServerKey);
    WireReply reply = client.callWithoutSession("CheckReview");
    EXPECT_TRUE(reply.ok()) << "the program uses the settings file's key";
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid), 0);
    // Each request is reported by its command and result code, never its body.
    EXPECT_EQ(readFile(folder_ / "out.txt"),
              "listening on 127.0.0.1:" + std::to_string(port) + "\nrequest 1 CheckReview result 0\n");
}

// A stop that cannot write the accounts into their file says so and exits non-zero; the journal still
// holds every change answered, and the next start has them.
TEST_F(ProgramTest, AStopThatCannotSaveExitsNonZeroAndTheNextStartHasEveryChange) {
    const std::string config = std::string(TARVESSA_SOURCE_DIR) + "/config/tarvessa.json";
    const fs::path accounts = folder_ / "accounts.json";
    ServerSettings settings;
    std::string error;
    ASSERT_TRUE(ServerSettings::load(config, settings, error)) << error;
    auto run = [&](const char* name) {
        const fs::path portFile = folder_ / (std::string(name) + ".port");
        const pid_t pid = launch({"--config", config, "--assets", testMasterAssets(), "--accounts",
                                  accounts.string(), "--port-file", portFile.string()},
                                 folder_ / (std::string(name) + ".txt"));
        for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::make_pair(pid, fs::exists(portFile) ? std::stoi(readFile(portFile)) : 0);
    };
    const auto [first, port] = run("first");
    ASSERT_GT(port, 0);
    WireClient client(port, settings.gameServerKey);
    ASSERT_TRUE(client.createAccount("unsaved-token", "kept").ok());
    // The first change writes the missing file beside the requests; the stop is the write meant to fail.
    ASSERT_TRUE(eventually([&] { return fs::exists(accounts); }));
    // The new file is written beside the old one first: a folder in its place makes every write fail
    // (whoever runs the test, root too).
    fs::create_directories(accounts.string() + ".tmp/in-the-way");
    kill(first, SIGTERM);
    EXPECT_EQ(waitAtMost(first, 20000), 1);
    EXPECT_NE(readFile(folder_ / "first.txt.err").find("journal"), std::string::npos)
        << readFile(folder_ / "first.txt.err");
    fs::remove_all(accounts.string() + ".tmp");

    const auto [second, again] = run("second");
    ASSERT_GT(again, 0);
    WireClient back(again, settings.gameServerKey);
    EXPECT_TRUE(back.login("unsaved-token").ok());
    kill(second, SIGTERM);
    EXPECT_EQ(waitAtMost(second, 20000), 0);
}

// Without --config the program takes the settings beside its project or under its install prefix, never
// from the folder it is started in; with neither it stops with one line.
TEST_F(ProgramTest, FindsItsSettingsBesideItsProjectOrUnderItsPrefixNotInTheWorkingFolder) {
    const fs::path config = fs::path(TARVESSA_SOURCE_DIR) / "config" / "tarvessa.json";
    ServerSettings settings;
    std::string error;
    ASSERT_TRUE(ServerSettings::load(config.string(), settings, error)) << error;
    // The working folder holds a settings file with another key: a server that read it would answer
    // nothing the real key encrypts.
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directories(elsewhere / "config");
    std::ofstream(elsewhere / "config" / "tarvessa.json") << R"({"gameServerKey": "zzzzzzzzzzzzzzzz"})";

    struct Layout {
        const char* name;
        fs::path program;   // where the copy of the program goes
        fs::path settings;  // where its settings file goes
    };
    const Layout layouts[] = {
        {"built below its project", folder_ / "project/build/ci/server/tarvessa-server",
         folder_ / "project/config/tarvessa.json"},
        {"installed under a prefix", folder_ / "prefix/bin/tarvessa-server",
         folder_ / "prefix/share/tarvessa/config/tarvessa.json"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        fs::create_directories(layout.program.parent_path());
        fs::copy_file(programPath(), layout.program, fs::copy_options::overwrite_existing);
        fs::create_directories(layout.settings.parent_path());
        fs::copy_file(config, layout.settings, fs::copy_options::overwrite_existing);
        const fs::path portFile = folder_ / "port";
        fs::remove(portFile);
        const pid_t pid = launch({"--assets", testMasterAssets(), "--port-file", portFile.string()},
                                 folder_ / "found.txt", layout.program, elsewhere);
        for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(portFile)) {
            kill(pid, SIGTERM);
            waitFor(pid);
            ADD_FAILURE() << readFile(folder_ / "found.txt.err");
            continue;
        }
        WireClient client(std::stoi(readFile(portFile)), settings.gameServerKey);
        EXPECT_TRUE(client.callWithoutSession("CheckReview").ok());
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid), 0);

        fs::remove(layout.settings);
        const pid_t bare =
            launch({"--assets", testMasterAssets()}, folder_ / "bare.txt", layout.program, elsewhere);
        EXPECT_EQ(waitAtMost(bare, 5000), 2) << "it stops at once";
        const std::string err = readFile(folder_ / "bare.txt.err");
        EXPECT_EQ(
            err.rfind("tarvessa-server: cannot find the settings file: no config/tarvessa.json beside " +
                          layout.program.string(),
                      0),
            0u)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

}  // namespace
}  // namespace loopback::testing
