// The accounts journal: every answered change survives the server being killed at any moment, and none is
// applied twice. A kill leaves on disk what the running server had written, so copying the files while it
// runs shows what a restart after a kill would find; the real program is killed outright too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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

// The journal's lines with each one's checksum taken off (the form of records from earlier servers).
std::string withoutSums(const std::string& journal, size_t fromLine = 0) {
    std::istringstream in(journal);
    std::string out, line;
    for (size_t n = 0; std::getline(in, line); ++n) {
        const size_t sum = line.rfind(",\"sum\":\"");
        if (n >= fromLine && sum != std::string::npos) line = line.substr(0, sum) + "}";
        out += line + "\n";
    }
    return out;
}

// Line `index` of the journal changed by `change`, its other lines as they are.
template <typename F>
std::string changeLine(const std::string& journal, size_t index, F change) {
    std::istringstream in(journal);
    std::string out, line;
    for (size_t n = 0; std::getline(in, line); ++n) {
        if (n == index) line = change(line);
        out += line + "\n";
    }
    return out;
}

// A digit of the diamonds a record holds, changed: still valid JSON, and a record that would apply.
std::string otherDiamonds(std::string line) {
    const size_t at = line.find("\"payment_stone\":");
    if (at != std::string::npos) {
        char& digit = line[at + std::string("\"payment_stone\":").size()];
        digit = digit == '9' ? '1' : static_cast<char>(digit + 1);
    }
    return line;
}

// The record with its checksum made again for what it now holds.
std::string resealed(const std::string& line) {
    const size_t sum = line.rfind(",\"sum\":\"");
    const std::string body = line.substr(0, sum);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lx",
                  ::crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())) &
                      0xffffffffUL);
    return body + ",\"sum\":\"" + hex + "\"}";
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
    // The same with the older segments beside the journal.
    std::string snapshotWithSegments() {
        const std::string to = snapshot();
        for (int n = 1; fs::exists(AccountStoreJournal::segmentPath(file_, n)); ++n)
            fs::copy_file(AccountStoreJournal::segmentPath(file_, n), AccountStoreJournal::segmentPath(to, n),
                          fs::copy_options::overwrite_existing);
        return to;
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
    // The first account's file is written beside the requests; it is there once renamed into place.
    ASSERT_TRUE(eventually([&] { return fs::exists(file_); }));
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
// Looking over every account (random users, a link count) takes none of them for change: the next change
// writes out the accounts it changed, not the whole store under the state lock.
TEST_F(AccountJournalTest, ALookOverEveryAccountTakesNoneForChange) {
    startServer(withFile(file_));
    std::vector<std::unique_ptr<WireClient>> others;
    for (int n = 0; n < 5; ++n) {
        others.push_back(std::make_unique<WireClient>(server().port(), kTestKey));
        ASSERT_TRUE(others.back()->createAccount("other-" + std::to_string(n)).ok());
    }
    ASSERT_TRUE(client().createAccount("looker").ok());
    ASSERT_TRUE(client().call("GetRandomUser", R"({"user_num":10})").ok());
    // The looker's own session lookup takes its account alone.
    EXPECT_LE(server().withAccounts([](AccountStore& store) { return store.takenForChange(); }), 1u);
}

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
        int diamonds;         // -1: refused
        const char* named{};  // in the refusal's message
        std::string older{};  // <file>.journal.1, a segment a rewrite started (none when empty)
    };
    const std::string firstLines =
        journalBefore.substr(0, journalBefore.rfind('\n', journalBefore.size() - 2) + 1);
    // Record 2 onwards: the first purchase's record is the journal's second line.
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
        {"a middle record damaged into valid JSON", file, changeLine(journal, 2, otherDiamonds), -1,
         "checksum"},
        {"a middle record whose checksum is damaged", file,
         changeLine(journal, 1,
                    [](std::string line) {
                        line[line.size() - 3] = line[line.size() - 3] == '0' ? '1' : '0';
                        return line;
                    }),
         -1, "checksum"},
        {"a middle record that lost its checksum after ones with it", file, withoutSums(journal, 2), -1,
         "checksum"},
        {"a record holding a coin as text, its checksum remade", file,
         changeLine(journal, 1,
                    [](const std::string& line) {
                        std::string changed = line;
                        const size_t at = changed.find("\"coin\":");
                        changed.replace(at, changed.find(',', at) - at, "\"coin\":\"999\"");
                        return resealed(changed);
                    }),
         -1, "\"coin\""},
        {"records of an earlier server, without checksums", file, withoutSums(journal), 40},
        // A rewrite started: the records before it in the older segment, those after in the journal.
        {"a rewrite started, the file not yet replaced", file, lastRecord, 40, {}, journalBefore},
        {"a rewrite's file in place, the older segment not yet dropped",
         folded,
         lastRecord,
         40,
         {},
         journalBefore},
        {"a rewrite started on a journal of an earlier server",
         file,
         withoutSums(lastRecord),
         40,
         {},
         withoutSums(journalBefore)},
        {"a record missing between the segments", file, lastRecord, -1, "skips", firstLines},
        {"an older segment spoiled in the middle", file, lastRecord, -1, ".journal.1",
         changeLine(journalBefore, 1, otherDiamonds)},
        // A power cut took the older segment's unflushed last record; nothing after it was answered.
        {"an older segment torn at its end, an empty journal",
         file,
         "",
         30,
         {},
         journalBefore + lastRecord.substr(0, lastRecord.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder_ / "crash" / "case.json").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        std::ofstream(AccountStoreJournal::journalPath(path), std::ios::binary | std::ios::trunc)
            << c.journal;
        const std::string older = AccountStoreJournal::segmentPath(path, 1);
        fs::remove(older);
        if (!c.older.empty()) std::ofstream(older, std::ios::binary) << c.older;
        LoopbackServer restarted(withFile(path));
        std::string error;
        if (c.diamonds < 0) {
            EXPECT_FALSE(restarted.start(&error));
            EXPECT_NE(error.find(AccountStoreJournal::journalPath(path)), std::string::npos) << error;
            if (c.named != nullptr) {
                EXPECT_NE(error.find(c.named), std::string::npos) << error;
            }
            EXPECT_EQ(readAll(path), c.file) << "left untouched";
            EXPECT_EQ(readAll(AccountStoreJournal::journalPath(path)), c.journal) << "left untouched";
            if (!c.older.empty()) {
                EXPECT_EQ(readAll(older), c.older) << "left untouched";
            }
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
        third.stop();
        EXPECT_FALSE(fs::exists(older)) << "a clean stop drops the older segments";
    }
}

// The file is rewritten beside the requests: stopped at each step of a rewrite (a kill there leaves what
// the disk holds then) while purchases go on and are answered, a restart finds every answered purchase
// once, and so does one after a record torn in the middle of its append. The steps: the new journal
// started, the new file written beside the old, the new file in place, the older segment dropped.
TEST_F(AccountJournalTest, ARewriteStoppedAtEachStepLosesNothingAnswered) {
    using Step = AccountStoreJournal::RewriteStep;
    struct Case {
        const char* name;
        Step step;
        bool older;      // the older segment is on disk there
        bool temporary;  // the new file is written beside the old there
    };
    const Case cases[] = {
        {"the new journal started", Step::kStarted, true, false},
        {"the new file written, not in place", Step::kWritten, true, true},
        {"the new file in place, the older segment kept", Step::kReplaced, true, false},
        {"the older segment dropped", Step::kDone, false, false},
    };
    int counter = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = folder_ / ("step-" + std::to_string(static_cast<int>(c.step)));
        const fs::path image = folder / "image";
        fs::create_directories(image);
        const std::string file = (folder / "accounts.json").string();
        std::mutex mutex;
        std::condition_variable changed;
        bool armed = false, reached = false, released = false;
        LoopbackServerOptions options = withFile(file);
        options.journalCompactBytes = 1;  // every change whose journal outgrows the file starts a rewrite
        options.rewriteHook = [&](Step step) {
            std::unique_lock<std::mutex> lock(mutex);
            if (!armed || step != c.step) return;
            armed = false;
            reached = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        };
        startServer(options);
        ASSERT_TRUE(client().createAccount("step-token").ok());
        int bought = 0;
        for (int i = 0; i < 3; ++i) bought += buyStone(client(), "step-" + std::to_string(counter++)) ? 1 : 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            armed = true;
        }
        auto hasReached = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return reached;
        };
        for (int i = 0; i < 50 && !hasReached(); ++i) {
            bought += buyStone(client(), "step-" + std::to_string(counter++)) ? 1 : 0;
            eventually(hasReached, 50);
        }
        ASSERT_TRUE(hasReached()) << "no rewrite came to the step";
        // Answered while the rewrite stands still: these are in the new journal only.
        std::string lastReceipt;
        for (int i = 0; i < 3; ++i) {
            lastReceipt = "step-" + std::to_string(counter++);
            EXPECT_TRUE(buyStone(client(), lastReceipt));
            ++bought;
        }
        EXPECT_EQ(fs::exists(AccountStoreJournal::segmentPath(file, 1)), c.older);
        EXPECT_EQ(fs::exists(file + ".tmp"), c.temporary);
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) fs::copy_file(entry.path(), image / entry.path().filename());
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
        server_.reset();

        const fs::path tornImage = folder / "torn";
        fs::copy(image, tornImage);
        for (bool torn : {false, true}) {
            SCOPED_TRACE(torn ? "a record torn in its append" : "as the stop left it");
            const std::string kept = ((torn ? tornImage : image) / "accounts.json").string();
            if (torn) {
                // Half of a record like the last answered one: cut short, never answered.
                const std::string journal = AccountStoreJournal::journalPath(kept);
                const std::string text = readAll(journal);
                ASSERT_FALSE(text.empty());
                const std::string line = text.substr(text.rfind('\n', text.size() - 2) + 1);
                std::ofstream(journal, std::ios::binary | std::ios::app) << line.substr(0, line.size() / 2);
            }
            LoopbackServer restarted(withFile(kept));
            std::string error;
            ASSERT_TRUE(restarted.start(&error)) << error;
            WireClient again(restarted.port(), kTestKey);
            ASSERT_TRUE(again.login("step-token").ok());
            EXPECT_EQ(diamonds(again), 10 * bought) << "an answered purchase lost or counted twice";
            EXPECT_FALSE(buyStone(again, lastReceipt)) << "an answered receipt is taken once";
            EXPECT_TRUE(buyStone(again, "after-" + std::to_string(counter++)));
            EXPECT_EQ(diamonds(again), 10 * bought + 10);
            restarted.stop();
            EXPECT_FALSE(fs::exists(AccountStoreJournal::segmentPath(kept, 1)));
            LoopbackServer third(withFile(kept));
            ASSERT_TRUE(third.start(&error)) << error;
            WireClient last(third.port(), kTestKey);
            ASSERT_TRUE(last.login("step-token").ok());
            EXPECT_EQ(diamonds(last), 10 * bought + 10);
        }
    }
}

// Buyers on their own threads while the file is rewritten after nearly every change: each purchase is
// answered 0 (no flush or rewrite trips over a segment started beside it), and what the disk holds at
// the end, before the stop's own rewrite and after it, has every one once.
TEST_F(AccountJournalTest, RewritesBesideManyBuyersLoseNothing) {
    LoopbackServerOptions options = withFile(file_);
    options.journalCompactBytes = 1;
    std::atomic<int> rewrites{0};
    options.rewriteHook = [&](AccountStoreJournal::RewriteStep step) {
        if (step == AccountStoreJournal::RewriteStep::kDone) ++rewrites;
    };
    startServer(options);
    constexpr int kBuyers = 8;
    constexpr int kEach = 25;
    std::vector<std::unique_ptr<WireClient>> buyers;
    for (int n = 0; n < kBuyers; ++n) {
        buyers.push_back(std::make_unique<WireClient>(server().port(), kTestKey));
        ASSERT_TRUE(buyers.back()->createAccount("many-" + std::to_string(n)).ok());
    }
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < kBuyers; ++n) {
        threads.emplace_back([&, n] {
            for (int i = 0; i < kEach; ++i) {
                if (!buyStone(*buyers[n], "many-" + std::to_string(n) + "-" + std::to_string(i))) ++refused;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(refused, 0);
    EXPECT_GT(rewrites, 2) << "the file was hardly rewritten";
    auto everyPurchaseOnce = [&](LoopbackServer& restarted) {
        for (int n = 0; n < kBuyers; ++n) {
            WireClient again(restarted.port(), kTestKey);
            ASSERT_TRUE(again.login("many-" + std::to_string(n)).ok());
            EXPECT_EQ(diamonds(again), 10 * kEach) << "buyer " << n;
        }
    };
    {
        // Copied while no rewrite runs: the last one ended before the last answer or stands finished.
        ASSERT_TRUE(eventually([&] { return !fs::exists(AccountStoreJournal::segmentPath(file_, 1)); }));
        const std::string crashed = snapshot();
        LoopbackServer restarted(withFile(crashed));
        std::string error;
        ASSERT_TRUE(restarted.start(&error)) << error;
        everyPurchaseOnce(restarted);
    }
    ASSERT_TRUE(server().stop());
    LoopbackServer restarted(withFile(file_));
    std::string error;
    ASSERT_TRUE(restarted.start(&error)) << error;
    everyPurchaseOnce(restarted);
}

// Rewrites that cannot write the file (a folder where the new file goes) leave their older segments, at
// most kMaxSegments of them, while every change is still kept in the journal and answered 0; once the file
// can be written the next rewrite folds every segment into it and drops them.
TEST_F(AccountJournalTest, FailedRewritesKeepTheirSegmentsUntilOneSucceeds) {
    LoopbackServerOptions options = withFile(file_);
    options.journalCompactBytes = 1;
    std::atomic<int> done{0};
    options.rewriteHook = [&](AccountStoreJournal::RewriteStep step) {
        if (step == AccountStoreJournal::RewriteStep::kDone) ++done;
    };
    startServer(options);
    ASSERT_TRUE(client().createAccount("segments").ok());
    ASSERT_TRUE(eventually([&] { return done > 0; }));
    fs::create_directories(file_ + ".tmp/in-the-way");
    const std::string fileBefore = readAll(file_);
    int bought = 0;
    auto segments = [&] {
        int n = 0;
        while (fs::exists(AccountStoreJournal::segmentPath(file_, n + 1))) ++n;
        return n;
    };
    for (int i = 0; i < 60 && segments() < AccountStoreJournal::kMaxSegments; ++i) {
        ASSERT_TRUE(buyStone(client(), "seg-" + std::to_string(i)));
        ++bought;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(segments(), AccountStoreJournal::kMaxSegments);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(buyStone(client(), "seg-more-" + std::to_string(i)));
        ++bought;
    }
    EXPECT_EQ(segments(), AccountStoreJournal::kMaxSegments) << "no segment past the bound";
    EXPECT_EQ(readAll(file_), fileBefore) << "no rewrite got through";
    {
        LoopbackServer restarted(withFile(snapshotWithSegments()));
        std::string error;
        ASSERT_TRUE(restarted.start(&error)) << error;
        WireClient again(restarted.port(), kTestKey);
        ASSERT_TRUE(again.login("segments").ok());
        EXPECT_EQ(diamonds(again), 10 * bought) << "read through every segment";
    }

    fs::remove_all(file_ + ".tmp");
    const int before = done;
    for (int i = 0; i < 20 && done == before; ++i) {
        ASSERT_TRUE(buyStone(client(), "seg-last-" + std::to_string(i)));
        ++bought;
        eventually([&] { return done > before; }, 100);
    }
    ASSERT_GT(done, before) << "no rewrite was tried again";
    EXPECT_EQ(segments(), 0);
    server_.reset();
    LoopbackServer restarted(withFile(file_));
    std::string error;
    ASSERT_TRUE(restarted.start(&error)) << error;
    WireClient again(restarted.port(), kTestKey);
    ASSERT_TRUE(again.login("segments").ok());
    EXPECT_EQ(diamonds(again), 10 * bought);
}

// The disk fills while clients buy: every purchase answered 0 is in what a kill leaves, every purchase sent
// while the disk is full is answered with an error and not made, and once space returns purchases are
// kept again. A stop on a full disk says it could not save, and the journal has everything.
TEST_F(AccountJournalTest, AFullDiskRefusesChangesUntilSpaceReturnsAndLosesNothingAnswered) {
    LoopbackServerOptions options = withFile(file_);
    options.diskFull = std::make_shared<std::atomic<bool>>(false);
    startServer(options);
    constexpr int kClients = 4;
    constexpr int kPerPhase = 12;  // purchases each client sends in each phase
    std::vector<std::unique_ptr<WireClient>> clients;
    for (int n = 0; n < kClients; ++n) {
        clients.push_back(std::make_unique<WireClient>(server().port(), kTestKey));
        ASSERT_TRUE(clients.back()->createAccount("full-" + std::to_string(n)).ok());
    }
    enum Phase { kBefore, kFull, kAfter, kPhases };
    std::atomic<int> phase{kBefore};
    std::atomic<int> answered{0};
    std::mutex mutex;
    int kept[kClients] = {};
    int wrong = 0;               // a purchase sent and answered while full that was answered 0
    int refusedOutsideFull = 0;  // a purchase sent and answered outside the full phase that was refused
    std::vector<std::thread> threads;
    for (int n = 0; n < kClients; ++n) {
        threads.emplace_back([&, n] {
            for (int i = 0; i < kPerPhase * kPhases * 4 && phase < kPhases; ++i) {
                const int sentIn = phase;
                const WireReply reply = clients[n]->call(
                    "BuyStone", R"({"shop_id":1001,"purchase_info":"full-)" + std::to_string(n) + "-" +
                                    std::to_string(i) + R"(","signature":"s","debug_flag":0})");
                const bool sameFull = sentIn == kFull && phase == kFull;
                const bool sameClear = sentIn != kFull && phase == sentIn;
                std::lock_guard<std::mutex> lock(mutex);
                if (reply.ok()) ++kept[n];
                if (reply.ok() && sameFull) ++wrong;
                if (!reply.ok() && sameClear) ++refusedOutsideFull;
                if (!reply.ok()) {
                    EXPECT_EQ(reply.resultCode, kNotKept) << "status " << reply.status;
                }
                ++answered;
            }
        });
    }
    // Each phase lasts until every client has sent its share in it.
    for (int p = kBefore; p < kPhases; ++p) {
        const int until = (p + 1) * kClients * kPerPhase;
        for (int waited = 0; answered < until && waited < 60000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (p == kBefore) *options.diskFull = true;
        if (p == kFull) {
            // Reads go on while the disk is full.
            EXPECT_TRUE(clients[0]->call("GetPlayerStatus").ok());
            *options.diskFull = false;
        }
        phase = p + 1;
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0) << "purchases answered as kept while nothing could be saved";
    EXPECT_EQ(refusedOutsideFull, 0);
    int total = 0;
    for (int n = 0; n < kClients; ++n) {
        total += kept[n];
        EXPECT_EQ(diamonds(*clients[n]), 10 * kept[n]) << "client " << n << ": a refused purchase was made";
    }
    EXPECT_LT(total, kClients * kPerPhase * kPhases * 4) << "no purchase was refused";

    // What a kill -9 now would leave holds every purchase answered 0, and nothing refused.
    const std::string crash = snapshot();
    {
        LoopbackServer restarted(withFile(crash));
        std::string error;
        ASSERT_TRUE(restarted.start(&error)) << error;
        for (int n = 0; n < kClients; ++n) {
            WireClient again(restarted.port(), kTestKey);
            ASSERT_TRUE(again.login("full-" + std::to_string(n)).ok());
            EXPECT_EQ(diamonds(again), 10 * kept[n]) << "client " << n << " after a kill";
        }
    }
    // A stop on a full disk reports that it could not save; the journal keeps it all for the next start.
    *options.diskFull = true;
    EXPECT_FALSE(server().stop());
    LoopbackServer restarted(withFile(file_));
    std::string error;
    ASSERT_TRUE(restarted.start(&error)) << error;
    WireClient again(restarted.port(), kTestKey);
    ASSERT_TRUE(again.login("full-0").ok());
    EXPECT_EQ(diamonds(again), 10 * kept[0]);
}

// The real program, killed outright at random moments while a client buys diamonds with fresh receipts
// (half the runs rewriting the file all the time):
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
            // Every other run rewrites the file after nearly every change, so the kills land inside
            // rewrites too: the new journal started, the new file written, renamed, the old segment dropped.
            const char* rewriteBytes = run % 2 == 0 ? "4194304" : "1";
            execl(program.c_str(), program.c_str(), "--config", config.c_str(), "--assets", assets.c_str(),
                  "--accounts", file_.c_str(), "--port-file", port.c_str(), "--rewrite-bytes", rewriteBytes,
                  static_cast<char*>(nullptr));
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
