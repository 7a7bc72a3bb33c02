// The accounts journal: every answered change survives the server being killed at any moment, and none is
// applied twice. A kill leaves on disk what the running server had written, so copying the files while it
// runs shows what a restart after a kill would find; the real program is killed outright too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "server/AccountStoreJournal.h"
#include "server/ResultCode.h"
#include "server/ServerSettings.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AccountJournalTest : public ServerTest {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("tarvessa-journal-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "crash");
        file_ = (folder_ / "accounts.json").string();
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(folder_);
    }
    LoopbackServerOptions withFile(const std::string& file) {
        LoopbackServerOptions options = testOptions();
        options.accountsFile = file;
        return options;
    }
    // What a kill at this moment would leave: the file and its journal as they are on disk now.
    std::string snapshot() {
        const fs::path to = folder_ / "crash" / "accounts.json";
        fs::remove(to);
        fs::remove(AccountStoreJournal::journalPath(to.string()));
        fs::copy_file(file_, to);
        fs::copy_file(AccountStoreJournal::journalPath(file_), AccountStoreJournal::journalPath(to.string()));
        return to.string();
    }
    bool buyStone(WireClient& client, const std::string& receipt) {
        return client
            .call("BuyStone",
                  R"({"shop_id":1001,"purchase_info":")" + receipt + R"(","signature":"s","debug_flag":0})")
            .ok();
    }
    int diamonds(WireClient& client) {
        return client.call("GetPlayerStatus").intAt("user_info", "payment_stone");
    }

    fs::path folder_;
    std::string file_;
};

TEST_F(AccountJournalTest, AChangeIsInTheJournalBeforeItsAnswerAndTheFileIsNotRewritten) {
    startServer(withFile(file_));
    ASSERT_TRUE(client().createAccount("journal-token").ok());
    const std::string fileAfterCreate = readAll(file_);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(buyStone(client(), "r-" + std::to_string(i)));
    EXPECT_EQ(readAll(file_), fileAfterCreate) << "small changes only append to the journal";
    const std::string crashed = snapshot();
    server_.reset();

    startServer(withFile(crashed));
    ASSERT_TRUE(client().login("journal-token").ok());
    EXPECT_EQ(diamonds(client()), 50);
    EXPECT_FALSE(buyStone(client(), "r-4")) << "the receipt was taken before the crash";
}

// Each case damages the journal a kill (or a crash while folding it into the file) can leave, or one it
// cannot: the torn last record of an unanswered change, a journal whose records the file already holds,
// a record missing in the middle.
TEST_F(AccountJournalTest, WhatAKillLeavesIsReadBackAndADamagedJournalIsRefused) {
    startServer(withFile(file_));
    ASSERT_TRUE(client().createAccount("journal-token").ok());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(buyStone(client(), "r-" + std::to_string(i)));
    const std::string journalBefore = readAll(AccountStoreJournal::journalPath(file_));
    ASSERT_TRUE(buyStone(client(), "r-3"));
    const std::string journal = readAll(AccountStoreJournal::journalPath(file_));
    const std::string file = readAll(file_);
    ASSERT_GT(journal.size(), journalBefore.size());
    const std::string lastRecord = journal.substr(journalBefore.size());
    // The server stops cleanly: the file takes everything and the journal empties.
    server_.reset();
    const std::string folded = readAll(file_);
    EXPECT_EQ(readAll(AccountStoreJournal::journalPath(file_)), "");

    struct Case {
        const char* name;
        std::string file;
        std::string journal;
        int diamonds;  // -1: refused
    };
    const Case cases[] = {
        {"the whole journal", file, journal, 40},
        {"the last record torn halfway", file, journalBefore + lastRecord.substr(0, lastRecord.size() / 2),
         30},
        {"the last record without its line end", file,
         journalBefore + lastRecord.substr(0, lastRecord.size() - 1), 30},
        {"folded into the file, the journal not yet emptied", folded, journal, 40},
        {"folded into the file, an older journal left", folded, journalBefore, 40},
        {"a record missing in the middle", file,
         journalBefore.substr(0, journalBefore.find('\n') + 1) + lastRecord, -1},
        {"a record spoiled in the middle", file, "{\"seq\":1,\"acc\n" + journalBefore + lastRecord, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder_ / "crash" / "case.json").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        std::ofstream(AccountStoreJournal::journalPath(path), std::ios::binary | std::ios::trunc)
            << c.journal;
        LoopbackServer restarted(withFile(path));
        std::string error;
        if (c.diamonds < 0) {
            EXPECT_FALSE(restarted.start(&error));
            EXPECT_NE(error.find(AccountStoreJournal::journalPath(path)), std::string::npos) << error;
            EXPECT_EQ(readAll(path), c.file) << "left untouched";
            EXPECT_EQ(readAll(AccountStoreJournal::journalPath(path)), c.journal) << "left untouched";
            continue;
        }
        ASSERT_TRUE(restarted.start(&error)) << error;
        WireClient again(restarted.port(), kTestKey);
        ASSERT_TRUE(again.login("journal-token").ok());
        EXPECT_EQ(diamonds(again), c.diamonds);
        // Counting goes on from the records kept: the next change lands after them.
        EXPECT_TRUE(buyStone(again, "r-next"));
        restarted.stop();
        LoopbackServer third(withFile(path));
        ASSERT_TRUE(third.start(&error)) << error;
        WireClient last(third.port(), kTestKey);
        ASSERT_TRUE(last.login("journal-token").ok());
        EXPECT_EQ(diamonds(last), c.diamonds + 10);
    }
}

// The real program, killed outright at random moments while a client buys diamonds with fresh receipts:
// after every restart each answered purchase is there once, and a purchase sent but not answered is
// either there or not; sent again, it counts once either way.
TEST_F(AccountJournalTest, KilledAtRandomMomentsTheProgramLosesNothingAnsweredAndDoublesNothing) {
    const std::string config = std::string(TARVESSA_SOURCE_DIR) + "/config/tarvessa.json";
    ServerSettings settings;
    std::string error;
    ASSERT_TRUE(ServerSettings::load(config, settings, error)) << error;
    std::mt19937 random(20261227);
    std::vector<std::string> answered, unanswered;
    int counter = 0;
    constexpr int kRuns = 8;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path portFile = folder_ / ("port-" + std::to_string(run));
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string program = TARVESSA_SERVER_BINARY;
            const std::string assets = testMasterAssets();
            const std::string port = portFile.string();
            FILE* quiet = std::freopen("/dev/null", "w", stdout);
            (void)quiet;
            execl(program.c_str(), program.c_str(), "--config", config.c_str(), "--assets", assets.c_str(),
                  "--accounts", file_.c_str(), "--port-file", port.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(portFile));
        WireClient buyer(std::stoi(readAll(portFile)), settings.gameServerKey);
        buyer.http().set_read_timeout(5, 0);
        ASSERT_TRUE(run == 0 ? buyer.createAccount("kill-token").ok() : buyer.login("kill-token").ok());
        std::atomic<bool> stop{false};
        std::mutex lock;
        std::string inFlight;
        std::thread buying([&] {
            while (!stop) {
                const std::string receipt = "kill-" + std::to_string(counter++);
                {
                    std::lock_guard<std::mutex> hold(lock);
                    inFlight = receipt;
                }
                const bool ok = buyStone(buyer, receipt);
                std::lock_guard<std::mutex> hold(lock);
                inFlight.clear();
                if (ok) {
                    answered.push_back(receipt);
                } else {
                    unanswered.push_back(receipt);
                    return;  // the server is gone
                }
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        stop = true;
        buying.join();
    }
    ASSERT_GT(answered.size(), static_cast<size_t>(kRuns)) << "the kills came before any purchase";

    startServer(withFile(file_));
    ASSERT_TRUE(client().login("kill-token").ok());
    const int before = diamonds(client());
    EXPECT_GE(before, static_cast<int>(answered.size()) * 10) << "an answered purchase was lost";
    EXPECT_LE(before, static_cast<int>(answered.size() + unanswered.size()) * 10)
        << "a purchase counted twice";
    for (const std::string& receipt : unanswered) buyStone(client(), receipt);
    EXPECT_EQ(diamonds(client()), static_cast<int>(answered.size() + unanswered.size()) * 10);
    EXPECT_FALSE(buyStone(client(), answered.back())) << "an answered receipt is taken once";
}

}  // namespace
}  // namespace loopback::testing
