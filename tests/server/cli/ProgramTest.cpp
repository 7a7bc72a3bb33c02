// The tarvessa-server program itself, as scripts/play runs it: --help, the port printed and written to
// the port file, the settings file's key, a line per request, and a clean end on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs the program with its output to a file; returns the child's id.
pid_t launch(const std::vector<std::string>& args, const fs::path& output) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string program = programPath().string();
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        FILE* out = std::freopen(output.c_str(), "w", stdout);
        (void)out;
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

}  // namespace
}  // namespace loopback::testing
