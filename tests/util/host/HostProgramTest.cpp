// The desktop host as a person starts it: the real tarvessa program of this build, run from other folders
// than the source tree. It finds its package and settings beside its project or its install prefix, or
// takes them from the command line; anything missing or misspelt stops it with one line and a non-zero
// status; --server reaches the game server client and the account service; the dumps name what does not
// resolve.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/system/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// The program sits beside this test's folder in the build tree (build/<preset>/host/tarvessa).
fs::path hostProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "host" / "tarvessa";
}

// The program placed at `to` the way an install or another checkout would hold it: a hard link where the
// file system allows one (the program is large), else a copy. The program finds its files from the path
// it was started by, so either stands for a program of its own.
void placeProgram(const fs::path& to) {
    fs::create_directories(to.parent_path());
    std::error_code ec;
    fs::create_hard_link(hostProgram(), to, ec);
    if (ec) fs::copy_file(hostProgram(), to);
}

// The package of the source tree, for runs that are not about finding them.
std::string sourcePackage() {
    return "--assets '" + std::string(TARVESSA_ASSETS_DIR) + "'";
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class HostProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(hostProgram())) << hostProgram() << " is built with the tests";
    }

    // Runs the program with `args` (shell words) in `cwd`, the temporary folder by default.
    Outcome run(const std::string& args, const fs::path& program = hostProgram(), fs::path cwd = {},
                const fs::path& shellScript = {}) {
        if (cwd.empty()) cwd = folder_.path();
        const fs::path out = fs::path(folder_.path()) / "stdout.txt";
        const fs::path err = fs::path(folder_.path()) / "stderr.txt";
        const std::string what = shellScript.empty() ? "'" + program.string() + "' " + args
                                                     : "/bin/sh '" + shellScript.string() + "'";
        const std::string command = "cd '" + cwd.string() + "' && " + what + " >'" + out.string() + "' 2>'" +
                                    err.string() + "' </dev/null";
        const int raw = std::system(command.c_str());
        Outcome result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readAll(out);
        result.err = readAll(err);
        return result;
    }
    // Runs the program in the temporary folder against a loopback game server of its own, started there
    // first (its accounts in accounts.json); `args` may name the server's URL as $URL.
    Outcome runWithServer(const std::string& args) {
        const std::string server = "'" + std::string(TARVESSA_SERVER_BINARY) + "' --assets '" +
                                   TARVESSA_ASSETS_DIR + "' --config '" + TARVESSA_SOURCE_DIR +
                                   "/config/tarvessa.json' --accounts accounts.json --port-file port "
                                   "--time 1800000000 >server.log 2>&1 & server=$!; "
                                   "for i in $(seq 1 200); do [ -s port ] && break; sleep 0.05; done; "
                                   "URL=http://127.0.0.1:$(cat port)/; ";
        const std::string wrapped = "'" + hostProgram().string() + "' " + args;
        const fs::path script = path("with-server.sh");
        std::ofstream(script) << server << wrapped
                              << "; status=$?; kill $server; wait $server; exit $status\n";
        return run("", "/bin/sh", {}, script);
    }
    fs::path path(const std::string& relative) const { return fs::path(folder_.path()) / relative; }
    void write(const std::string& relative, const std::string& text) const {
        fs::create_directories(path(relative).parent_path());
        std::ofstream(path(relative), std::ios::binary) << text;
    }

    testsupport::TemporaryFolder folder_;
};

TEST_F(HostProgramTest, HelpListsEveryOption) {
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--fast", "--frames N", "--script FILE", "--dump-scene-at FRAME", "--assets DIR", "--config FILE",
          "--writable DIR", "--log FILE", "--server URL", "--frame-size WxH", "--dump-layout-rows",
          "--dump-widget-paths", "--stb", "--dump-widget-index", "--dump-screen ID", "--help"}) {
        EXPECT_NE(help.out.find("  " + std::string(option) + " "), std::string::npos) << option;
    }
}

TEST_F(HostProgramTest, WhatIsMissingOrMisspeltStopsItWithOneLine) {
    write("empty/readme.txt", "not a package");
    write("garbage.json", "[1, 2]");
    const std::string src = TARVESSA_SOURCE_DIR;
    struct Case {
        std::string args;
        std::string line;
    };
    const Case cases[] = {
        {"--bogus", "tarvessa: unknown option --bogus (tarvessa --help lists the options)"},
        {"--fast --bogus 3", "tarvessa: unknown option --bogus (tarvessa --help lists the options)"},
        {"--frames", "tarvessa: missing value for --frames (tarvessa --help lists the options)"},
        {"--server ftp://127.0.0.1:9",
         "tarvessa: bad value for --server: ftp://127.0.0.1:9 (tarvessa --help lists the options)"},
        {"--server http://127.0.0.1:9/api",
         "tarvessa: bad value for --server: http://127.0.0.1:9/api (tarvessa --help lists the options)"},
        {"--server http://me@127.0.0.1",
         "tarvessa: bad value for --server: http://me@127.0.0.1 (tarvessa --help lists the options)"},
        {"--server http://127.0.0.1:70000",
         "tarvessa: bad value for --server: http://127.0.0.1:70000 (tarvessa --help lists the options)"},
        {"--dump-screen 145", "tarvessa: --dump-screen 145: phone screens are 0 to 144"},
        {"--assets /nonexistent/package --fast --frames 1",
         "tarvessa: application package /nonexistent/package: no such folder"},
        {"--assets empty --fast --frames 1",
         "tarvessa: application package " + path("empty").string() + ": it holds no csv/ssbpListGlobal.csv"},
        {"--config /nonexistent/tarvessa.json --fast --frames 1 " + sourcePackage(),
         "tarvessa: settings file /nonexistent/tarvessa.json: no such file"},
        {"--config garbage.json --fast --frames 1 " + sourcePackage(),
         "tarvessa: settings file " + path("garbage.json").string() + ": it holds no settings object"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(linesOf(r.err), std::vector<std::string>{c.line}) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(HostProgramTest, StartedFromAnotherFolderItFindsThePackageAndSettingsBesideItsProject) {
    // A project of its own: the package and settings at its top, the program built a few folders below.
    fs::create_directories(path("project/config"));
    fs::create_directory_symlink(fs::path(TARVESSA_ASSETS_DIR), path("project/assets"));
    fs::copy_file(fs::path(TARVESSA_SOURCE_DIR) / "config" / "tarvessa.json",
                  path("project/config/tarvessa.json"));
    placeProgram(path("project/build/ci/host/tarvessa"));
    fs::create_directories(path("elsewhere"));
    const Outcome r = run("--fast --frames 3 --writable writable --log game.log",
                          path("project/build/ci/host/tarvessa"), path("elsewhere"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = readAll(path("elsewhere/game.log"));
    const std::string settings = path("project/config/tarvessa.json").lexically_normal();
    EXPECT_NE(log.find("tarvessa: game server http://127.0.0.1:8980, account service http://127.0.0.1:8980 "
                       "(settings " +
                       settings + ")"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("cannot read"), std::string::npos) << log;
    EXPECT_NE(log.find("tarvessa: 3 frames run"), std::string::npos) << log;
}

// Every path option may be relative to the folder the program starts in. The writable folder above all:
// the engine takes a relative file name for one of the package's, so the master data saved to a relative
// folder was never read back, the tables stayed empty and the first dungeon never loaded.
TEST_F(HostProgramTest, RelativePathOptionsAreTheStartingFolders) {
    write("roads/first-dig.road",
          "scene 1\nscene 3\nscene 2\ntap-at 375 300\ntap DialogLayer/Widget_06/Button_01\nscene 4\n"
          "tap FirstActionLayer/Button_01\ntap FirstActionLayer/Button_01\ntap FirstActionLayer/Button_01\n"
          "tap null_arrow/Widget\nscene 23\nscene 7\n");
    fs::create_directories(path("package"));
    fs::create_directory_symlink(fs::path(TARVESSA_ASSETS_DIR), path("package/assets"));
    fs::create_directories(path("config"));
    fs::copy_file(fs::path(TARVESSA_SOURCE_DIR) / "config" / "tarvessa.json", path("config/tarvessa.json"));
    const Outcome r = runWithServer(
        "--assets package/assets --config ./config/tarvessa.json --writable device/../writable --road "
        "roads/first-dig.road --dump-dir dumps --log game.log --server $URL");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("road: ok, 12 steps, 6 scene changes, 6 dumps, ended at scene 7 GameScene\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::is_regular_file(path("dumps/06-GameScene.txt")));
    EXPECT_TRUE(fs::is_regular_file(path("writable/item.plist")));
    EXPECT_FALSE(fs::exists(path("device")));
    EXPECT_NE(readAll(path("game.log")).find("(settings " + path("config/tarvessa.json").string() + ")"),
              std::string::npos);
}

// A run without a road says in one line where it stopped and why, not only in log lines.
TEST_F(HostProgramTest, AHandMadeRunSaysWhereItStoppedAndWhy) {
    const Outcome title = runWithServer(
        "--fast --frames 600 --writable writable --log game.log --server $URL " + sourcePackage());
    EXPECT_EQ(title.status, 0) << title.err;
    EXPECT_NE(
        title.out.find("tarvessa: stopped after 600 frames at scene 2 TitleScene: --frames 600 reached; "
                       "the screen was waiting for a touch\n"),
        std::string::npos)
        << title.out;

    // Stopped before the script's last touches: they are named.
    write("touches.txt", "500 tap 375 300\n900 tap 375 300\n");
    const Outcome early = runWithServer(
        "--fast --frames 40 --script touches.txt --writable writable2 --server $URL " + sourcePackage());
    EXPECT_EQ(early.status, 0) << early.err;
    EXPECT_NE(early.out.find("tarvessa: stopped after 40 frames at scene "), std::string::npos) << early.out;
    EXPECT_NE(early.out.find(" --frames 40 reached; "), std::string::npos) << early.out;
    EXPECT_NE(early.out.find("; 4 of the script's touch events (frame 40 on) not played\n"),
              std::string::npos)
        << early.out;
}

TEST_F(HostProgramTest, InstalledUnderAPrefixItFindsShareTarvessa) {
    placeProgram(path("prefix/bin/tarvessa"));
    fs::create_directories(path("prefix/share/tarvessa/config"));
    fs::create_directory_symlink(fs::path(TARVESSA_ASSETS_DIR), path("prefix/share/tarvessa/assets"));
    write("prefix/share/tarvessa/config/tarvessa.json",
          R"({"gameServerHost": "10.1.2.3:81", "gameServerKey": "0123456789abcdef",
              "accountServiceUrl": "http://10.1.2.3:82"})");
    const Outcome r =
        run("--fast --frames 2 --writable writable --log game.log", path("prefix/bin/tarvessa"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = readAll(path("game.log"));
    EXPECT_NE(log.find("tarvessa: game server http://10.1.2.3:81, account service http://10.1.2.3:82"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("cannot read"), std::string::npos) << log;

    // Without the shared folder there is nothing to run.
    fs::remove_all(path("prefix/share"));
    const Outcome bare = run("--fast --frames 2", path("prefix/bin/tarvessa"));
    EXPECT_EQ(bare.status, 2);
    ASSERT_EQ(linesOf(bare.err).size(), 1u) << bare.err;
    EXPECT_EQ(bare.err.rfind("tarvessa: cannot find the application package: no assets beside ", 0), 0u)
        << bare.err;
}

TEST_F(HostProgramTest, TheServerOptionReachesTheGameServerClientAndTheAccountService) {
    write("config.json", R"({"gameServerHost": "192.0.2.1:1", "gameServerKey": "0123456789abcdef",
                             "accountServiceUrl": "http://192.0.2.1:2", "pushServiceUrl": "http://192.0.2.1:3"})");
    for (const std::string url :
         {"http://127.0.0.1:43210/", "http://localhost:43210", "http://game.example"}) {
        const Outcome r =
            run("--fast --frames 1 --config config.json --writable writable --log game.log --server " + url +
                " " + sourcePackage());
        EXPECT_EQ(r.status, 0) << r.err;
        std::string host = url.substr(7);
        if (host.back() == '/') host.pop_back();
        const std::string log = readAll(path("game.log"));
        EXPECT_NE(log.find("tarvessa: game server http://" + host + ", account service http://" + host + " "),
                  std::string::npos)
            << url << "\n"
            << log;
        fs::remove(path("game.log"));
    }
}

TEST_F(HostProgramTest, TheTableDumpsPrintEitherSet) {
    struct Case {
        std::string args;
        size_t lines;
        std::string first;
    };
    const Case cases[] = {
        {"--dump-layout-rows", 456, "0\t0\t0\t18\ttemp\t-1\t-1\t\t750\t1334\t0\t0\t0\n"},
        {"--dump-layout-rows --stb", 187, "0\t0\t0\t17\ttemp_stb\t-1\t-1\t\t1920\t1080\t0\t0\t0\n"},
        {"--stb --dump-widget-paths", 353, "0\t1\t5\tPanel_01/Image_01\n"},
    };
    for (const Case& c : cases) {
        const Outcome dump = run(c.args);
        EXPECT_EQ(dump.status, 0) << c.args << ": " << dump.err;
        EXPECT_EQ(static_cast<size_t>(std::count(dump.out.begin(), dump.out.end(), '\n')), c.lines) << c.args;
        EXPECT_EQ(dump.out.substr(0, dump.out.find('\n') + 1), c.first) << c.args;
    }
}

TEST_F(HostProgramTest, TheDumpsNameEveryPathThatDoesNotResolve) {
    const Outcome screen = run("--dump-screen 10 " + sourcePackage());
    EXPECT_EQ(screen.status, 0) << screen.err;
    EXPECT_NE(screen.out.find("\nBaseUI \"\" (0, 0)-(0, 0) visible=1 touch=-\n"), std::string::npos)
        << screen.out;
    EXPECT_NE(screen.out.find("Node \"common_bg_02\" (0, 0)-(750, 1334) visible=1 touch=-"),
              std::string::npos);
    EXPECT_NE(screen.out.find("Layout \"Panel_01\" (0, 0)-(750, 1334) visible=1 touch=1"), std::string::npos);
    EXPECT_NE(
        screen.out.find("\nslots:\n  node 0 row 1 Panel_01 -> Layout \"Panel_01\" (0, 0)-(750, 1334)\n"),
        std::string::npos)
        << screen.out;
    const Outcome index = run("--dump-widget-index " + sourcePackage());
    EXPECT_EQ(index.status, 0) << index.err;
    EXPECT_EQ(linesOf(index.out).size(), 1180u);

    // A package whose dialog window lost its first text.
    fs::copy(TARVESSA_ASSETS_DIR, path("package"), fs::copy_options::recursive);
    std::string dialog = readAll(path("package/csb/pop_01.csb"));
    const size_t at = dialog.find("\"SysFont_01\"");
    ASSERT_NE(at, std::string::npos);
    dialog.replace(at, 12, "\"SysFont_99\"");
    write("package/csb/pop_01.csb", dialog);
    const Outcome broken = run("--dump-widget-index --assets package");
    EXPECT_EQ(broken.status, 1);
    const std::vector<std::string> named = {"screen 10 row 4: Panel_01/SysFont_01 does not resolve",
                                            "screen 46 row 4: Panel_01/SysFont_01 does not resolve"};
    for (const std::string& line : named) EXPECT_NE(broken.err.find(line), std::string::npos) << broken.err;
    const Outcome brokenScreen = run("--dump-screen 10 --assets package");
    EXPECT_EQ(brokenScreen.status, 1);
    EXPECT_NE(brokenScreen.out.find("  text 0 row 4 Panel_01/SysFont_01 -> unresolved\n"), std::string::npos);
    EXPECT_NE(brokenScreen.err.find("tarvessa: screen 10 row 4: Panel_01/SysFont_01 does not resolve"),
              std::string::npos)
        << brokenScreen.err;
}

}  // namespace
