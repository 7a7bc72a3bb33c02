// The tarvessa-server command line and the settings file it reads its body key from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/CommandLine.h"
#include "server/ServerSettings.h"

namespace loopback {
namespace {

// Checks how arguments become a CommandLine, which settings files ServerSettings accepts, and when
// a LoopbackServer starts. The command line tests go through parse(), which puts a program name in
// front as a real argv has. The settings tests write candidate texts to a temporary file and load
// it back, and one loads the project's own file. The last tests start servers directly, first
// without a key and then several in turn on one port.
bool parse(std::vector<const char*> args, CommandLine& out, std::string& error) {
    // The vector is a copy, so the caller's list stays unchanged. It has no closing null pointer,
    // so the parser must go by the count.
    args.insert(args.begin(), "tarvessa-server");
    return CommandLine::parse(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(CommandLineTest, ReadsEveryOption) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(parse({"--port", "8123", "--port-file", "p.txt", "--assets", "a", "--accounts", "acc.json",
                       "--config", "c.json", "--fault", "Login:http=500", "--fault", "*:delay=5", "--review",
                       "--time", "1800000000", "--rewrite-bytes", "4096"},
                      line, error))
        << error;
    EXPECT_EQ(line.options.port, 8123);
    EXPECT_EQ(line.portFile, "p.txt");
    EXPECT_EQ(line.options.assetsDir, "a");
    EXPECT_TRUE(line.assetsGiven);
    EXPECT_EQ(line.options.accountsFile, "acc.json");
    EXPECT_EQ(line.options.configPath, "c.json");
    EXPECT_TRUE(line.configGiven);
    // Repeated --fault options add up in the order given. The size is asserted first because the
    // lines below index the list.
    ASSERT_EQ(line.options.faults.size(), 2u);
    EXPECT_EQ(line.options.faults[0].command, "Login");
    EXPECT_EQ(line.options.faults[0].fault.httpStatus, 500);
    EXPECT_EQ(line.options.faults[1].fault.delayMs, 5);
    EXPECT_TRUE(line.options.review);
    EXPECT_EQ(line.fixedTime, std::optional<int64_t>(1800000000));
    EXPECT_EQ(line.options.journalCompactBytes, 4096u);
    EXPECT_FALSE(line.help);
}

TEST(CommandLineTest, DefaultsAndHelp) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(parse({}, line, error));
    EXPECT_EQ(line.options.port, 0) << "the system picks the port";
    // The path is filled in even when no option is given, so the path alone cannot show whether
    // --config was used; configGiven tells that.
    EXPECT_EQ(line.options.configPath, ServerSettings::kDefaultPath);
    EXPECT_TRUE(line.options.accountsFile.empty());
    EXPECT_FALSE(line.fixedTime) << "the system clock";
    EXPECT_EQ(line.options.journalCompactBytes, AccountStoreJournal::kCompactBytes);
    CommandLine help;
    // Parsing --help succeeds and only sets a flag; showing the text is left to the caller.
    ASSERT_TRUE(parse({"--help"}, help, error));
    EXPECT_TRUE(help.help);
    EXPECT_NE(CommandLine::usage().find("--port-file"), std::string::npos);
}

TEST(CommandLineTest, RefusesBadArguments) {
    // Covers missing values, values out of range and numbers with trailing characters, such as
    // "12x" or "4k". Port 0 is refused although it is the default, so a system-chosen port is had
    // only by leaving --port out; 70000 is above the highest port, 65535.
    const std::vector<std::vector<const char*>> cases = {
        {"--port"},
        {"--port", "0"},
        {"--port", "70000"},
        {"--port", "12x"},
        {"--fault", "Login"},
        {"--bogus"},
        {"--assets"},
        {"--time"},
        {"--time", "-1"},
        {"--time", "1e9"},
        {"--time", ""},
        {"--rewrite-bytes", "0"},
        {"--rewrite-bytes", "-5"},
        {"--rewrite-bytes", "4k"},
        {"--rewrite-bytes"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front());
        // Fresh objects each round, so a message left by an earlier case cannot satisfy the check
        // for this one.
        CommandLine line;
        std::string error;
        EXPECT_FALSE(parse(args, line, error));
        EXPECT_FALSE(error.empty());
    }
}

class ServerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time from sharing a file.
        path_ = (std::filesystem::temp_directory_path() /
                 ("tarvessa-settings-" + std::to_string(::getpid()) + ".json"))
                    .string();
    }
    // Removing a file that was never written is no error; remove() just returns false.
    void TearDown() override { std::filesystem::remove(path_); }
    void write(const std::string& text) {
        // Truncating matters when a loop writes a shorter text over a longer one. The stream
        // closes at the end of the method, so the text is in the file before load() reads it.
        std::ofstream out(path_, std::ios::trunc);
        out << text;
    }
    std::string path_;
};

TEST_F(ServerSettingsTest, TakesTheSixteenCharacterKey) {
    write(R"({"gameServerKey":"abcdefgh12345678","appVersion":"1.2.2","gameServerHost":"h"})");
    ServerSettings settings;
    std::string error;
    ASSERT_TRUE(ServerSettings::load(path_, settings, error)) << error;
    EXPECT_EQ(settings.gameServerKey, "abcdefgh12345678");
    EXPECT_EQ(settings.appVersion, "1.2.2");
}

TEST_F(ServerSettingsTest, RefusesFilesWithoutAUsableKey) {
    // An empty file, a non-object, broken JSON, a key of five characters, a key of sixteen digits
    // given as a number, and no key at all.
    for (const char* text : {"", "[]", "{", R"({"gameServerKey":"short"})",
                             R"({"gameServerKey":1234567890123456})", R"({"appVersion":"1.2.2"})"}) {
        SCOPED_TRACE(text);
        write(text);
        ServerSettings settings;
        std::string error;
        EXPECT_FALSE(ServerSettings::load(path_, settings, error));
        EXPECT_NE(error.find(path_), std::string::npos);
        // This also keeps the word "short" out of the wording: a message such as "key too short"
        // would fail here.
        EXPECT_EQ(error.find("short"), std::string::npos) << "a key never appears in a message";
    }
    ServerSettings settings;
    std::string error;
    EXPECT_FALSE(ServerSettings::load(path_ + ".missing", settings, error));
}

TEST(ShippedSettingsTest, ConfigFileHoldsTheSettingsTheGameAndServerRead) {
    ServerSettings settings;
    std::string error;
    const std::string path = std::string(TARVESSA_SOURCE_DIR) + "/config/tarvessa.json";
    ASSERT_TRUE(ServerSettings::load(path, settings, error)) << error;
    EXPECT_EQ(settings.appVersion, "1.2.2");
    // load() has already accepted the key; this narrows the project's own key to lowercase letters
    // and digits.
    for (char c : settings.gameServerKey) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
}

TEST(LoopbackServerStartTest, RefusesToStartWithoutAKey) {
    LoopbackServerOptions options;
    // No key is set in the options, so start() depends on this file, and its error must name the
    // path.
    options.configPath = "/nonexistent/tarvessa.json";
    LoopbackServer server(options);
    std::string error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_FALSE(server.running());
    EXPECT_NE(error.find("/nonexistent/tarvessa.json"), std::string::npos);
}

TEST(LoopbackServerStartTest, ListensOnLoopbackOnAChosenPortAndFreesIt) {
    LoopbackServerOptions options;
    options.key = "0123456789abcdef";
    LoopbackServer first(options);
    ASSERT_TRUE(first.start());
    // Kept in a variable because the later servers need the number after the first one has
    // stopped.
    const int port = first.port();
    EXPECT_GT(port, 0);
    EXPECT_EQ(first.host(), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(first.baseUrl(), "http://127.0.0.1:" + std::to_string(port) + "/tarvessa/api/");
    options.port = port;
    LoopbackServer busy(options);
    std::string error;
    EXPECT_FALSE(busy.start(&error)) << "the port is taken";
    // The same port must be refused while the first server listens and usable again right after
    // stop().
    first.stop();
    LoopbackServer again(options);
    EXPECT_TRUE(again.start(&error)) << error;
    EXPECT_EQ(again.port(), port);
}

}  // namespace
}  // namespace loopback
