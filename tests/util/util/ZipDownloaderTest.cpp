/*
 * Runs ZipDownloader for real, against a fresh temporary folder and, for downloads, an HTTP server
 * on the loopback address. ZipBuilder makes the archives in memory, unpacking goes on away from
 * the test thread, and the tests play the main thread: they call unzipLoadUnLock() once per frame
 * to pace the unpacking and drain MainThreadQueue to receive completion callbacks. The downloader,
 * the queue and FileUtils are process-wide, so the fixture resets them around each test. Results
 * are read back from the disk, from the downloader's counters and from the captured log.
 */
#include "Util/ZipDownloader.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "ZipBuilder.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/system/FileUtils.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A missing file gives an empty string, so a
// comparison with the expected content fails instead of throwing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The writable folder sits one level below the temporary root. An entry that climbs out with "../"
// would therefore land in root_, where a test can look for it and where TearDown() still removes
// it.
class ZipDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() overwrites the X's in place, so this has to be a modifiable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tarvessa-zip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        writable_ = root_ / "writable";
        fs::create_directories(writable_);
        engine::FileUtils::getInstance()->resetForTesting();
        engine::FileUtils::getInstance()->setWritablePath(writable_.string());
        // Jobs left in the shared queue could hold callbacks that refer to the locals of a test
        // that has already ended.
        engine::MainThreadQueue::getInstance().discardAll();
    }
    void TearDown() override {
        // The downloader goes first: while its threads live they could still queue callbacks after
        // the discard, or write into the folder that is about to be removed.
        ZipDownloader::destroyInstance();
        engine::MainThreadQueue::getInstance().discardAll();
        engine::FileUtils::getInstance()->resetForTesting();
        fs::remove_all(root_);
    }

    // Steps "frames" (the pacing call and the main-thread queue) until `done`, for at most ten seconds.
    static bool runFramesUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // One call counts as one frame. The unzip thread is let on to its next file after
            // kFramesPerFile of them.
            ZipDownloader::getInstance()->unzipLoadUnLock();
            engine::MainThreadQueue::getInstance().drain();
            // Checked after the drain, so a callback delivered in this very frame already counts.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Giving up with false turns a stuck thread into a failed assertion instead of a test run
        // that hangs.
        return false;
    }

    // Waits, without stepping frames, until `done`, for at most ten seconds.
    static bool waitUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Queued callbacks are still delivered here, but nothing calls unzipLoadUnLock(), so
            // an unzip thread held between two files stays held.
            engine::MainThreadQueue::getInstance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    fs::path root_;
    fs::path writable_;
};

// Mixes good entries with four that point outside the folder and one that cannot be written, and
// expects the bad ones to be skipped without ending the archive.
TEST_F(ZipDownloaderTest, UnpacksIntoTheWritableFolderAndRefusesEntriesThatLeaveIt) {
    fs::create_directories(writable_ / "blocked.txt");  // a folder where a file should go: the write fails
    ZipBuilder zip;
    zip.addDirectory("pack/");
    zip.add("pack/a.txt", "alpha");
    zip.add("../escaped.txt", "out");
    // An absolute path into root_, so that a write which honoured it would leave a file the test
    // can find.
    zip.add((root_ / "absolute.txt").string(), "out");
    zip.add("pack/../../escaped2.txt", "out");
    // Resolves to the writable folder itself, which is no place for a file, so it is refused like
    // the three before it.
    zip.add("pack/..", "out");
    zip.add("blocked.txt", "never");
    // The last entry is a good one: its arrival shows that unpacking went on after the refusals
    // and the failed write.
    zip.add("pack/b.txt", std::string(3000, 'b'), true);
    const std::string archive = zip.build();
    // The count covers each entry in the archive, whatever happens to it later: one folder, two
    // good files, four refused names and the blocked one make 8.
    EXPECT_EQ(ZipDownloader::getZipFileDataNum(archive.data(), archive.size()), 8);
    EXPECT_EQ(ZipDownloader::getZipFileDataNum("not a zip", 9), 0);

    LogCapture log;
    std::atomic<int> progress{0};
    // Plain variables are enough for the name and size, because the completion callback runs
    // inside drain() on this thread. The progress counter is atomic and does not depend on that.
    std::string doneName;
    size_t doneSize = 0;
    auto* downloader = ZipDownloader::getInstance();
    downloader->unzip(
        "resource.zip", archive.data(), archive.size(),
        [&](const std::string& name, const char*, size_t size) {
            doneName = name;
            doneSize = size;
        },
        [&] { ++progress; });
    ASSERT_TRUE(runFramesUntil([&] { return !doneName.empty(); }));

    EXPECT_EQ(doneName, "resource.zip");
    EXPECT_EQ(doneSize, archive.size());
    EXPECT_EQ(readFile(writable_ / "pack/a.txt"), "alpha");
    EXPECT_EQ(readFile(writable_ / "pack/b.txt"), std::string(3000, 'b'));
    EXPECT_FALSE(fs::exists(root_ / "escaped.txt"));
    EXPECT_FALSE(fs::exists(root_ / "absolute.txt"));
    EXPECT_FALSE(fs::exists(root_ / "escaped2.txt"));
    EXPECT_TRUE(fs::is_directory(writable_ / "blocked.txt"));
    // Only a.txt and b.txt count as progress. The folder entry, the refused names and the failed
    // write do not.
    EXPECT_EQ(progress, 2);
    EXPECT_EQ(downloader->getEntriesWritten(), 2);
    EXPECT_EQ(downloader->getLastEntryName(), "pack/b.txt");
    EXPECT_EQ(downloader->getPendingCount(), 0);
    // Ending the threads before the log is counted means that no further line can come from them.
    ZipDownloader::destroyInstance();
    EXPECT_EQ(log.count("refused entry"), 4);
    EXPECT_EQ(log.count("cannot write"), 2);  // the file utilities' line and ours
    EXPECT_EQ(log.count("fileName:pack/"), 2);
    EXPECT_FALSE(log.contains("Assertion failed"));
}

TEST_F(ZipDownloaderTest, MakesTheFoldersOfFilesWhoseFoldersHaveNoEntries) {
    fs::create_directories(writable_ / "taken");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before unpacking starts.
    std::ofstream(writable_ / "plain") << "a file, not a folder";
    ZipBuilder zip;
    zip.add("deep/er/c.txt", "gamma");  // no entries for "deep/" or "deep/er/"
    zip.add("taken/d.txt", "delta");    // the folder is there already
    zip.add("plain/e.txt", "never");    // a file stands where the folder should be
    // Two folders down and three up ends one level above the writable folder, at root_/f.txt,
    // which is the path checked below.
    zip.add("deep/er/../../../f.txt", "out");
    const std::string archive = zip.build();

    LogCapture log;
    bool done = false;
    ZipDownloader::getInstance()->unzip("folders.zip", archive.data(), archive.size(),
                                        [&](const std::string&, const char*, size_t) { done = true; }, {});
    ASSERT_TRUE(runFramesUntil([&] { return done; }));
    EXPECT_EQ(readFile(writable_ / "deep/er/c.txt"), "gamma");
    EXPECT_EQ(readFile(writable_ / "taken/d.txt"), "delta");
    EXPECT_EQ(readFile(writable_ / "plain"), "a file, not a folder");
    EXPECT_FALSE(fs::exists(root_ / "f.txt"));
    // c.txt and d.txt. The entry under "plain" fails for want of a folder and the last one is
    // refused.
    EXPECT_EQ(ZipDownloader::getInstance()->getEntriesWritten(), 2);
    ZipDownloader::destroyInstance();
    EXPECT_EQ(log.count("cannot create the folder of"), 1);
    EXPECT_EQ(log.count("refused entry"), 1);
}

TEST_F(ZipDownloaderTest, WritesOneFilePerFiveFramesAndCountsFilesOnly) {
    ZipBuilder zip;
    zip.addDirectory("many/");
    for (int i = 0; i < 11; ++i) zip.add("many/" + std::to_string(i) + ".txt", "file " + std::to_string(i));
    const std::string archive = zip.build();

    std::atomic<int> progress{0};
    bool done = false;
    auto* downloader = ZipDownloader::getInstance();
    // Seven calls are more than one full wait of five. If idle frames were saved up, the second
    // file would come early and the check inside the loop would fail.
    for (int i = 0; i < 7; ++i) downloader->unzipLoadUnLock();  // nothing queued: only the counter moves
    downloader->unzip(
        "many.zip", archive.data(), archive.size(),
        [&](const std::string&, const char*, size_t) { done = true; }, [&] { ++progress; });
    // The first file goes at once; each further one, and the end of the archive, waits for five frames.
    auto written = [&] { return downloader->getEntriesWritten(); };
    ASSERT_TRUE(waitUntil([&] { return written() == 1; }));
    int frames = 0;
    // The cap of 200 frames ends the loop if the completion callback never comes.
    while (!done && frames < 200) {
        const int before = written();
        for (int i = 0; i < ZipDownloader::kFramesPerFile; ++i) {
            // Checked before each of the five frames, so a file released after four or fewer is
            // caught.
            EXPECT_EQ(written(), before) << "a file was written after " << i << " frames";
            ++frames;
            downloader->unzipLoadUnLock();
        }
        ASSERT_TRUE(waitUntil(
            [&] { return written() == before + 1 || engine::MainThreadQueue::getInstance().pending() > 0; }));
        engine::MainThreadQueue::getInstance().drain();
        // The archive holds 11 files, so written() > 10 first becomes true with the last one.
        // chedckLoadFix() has to turn true at that point, a round before the completion callback.
        EXPECT_EQ(downloader->chedckLoadFix(), written() > 10) << "after " << written() << " files";
    }
    EXPECT_TRUE(done);
    // Eleven waits of five frames: one for each of the ten files after the first, and one for the
    // end of the archive.
    EXPECT_EQ(frames, 55);
    EXPECT_EQ(progress, 11);
    EXPECT_EQ(downloader->getEntriesWritten(), 11);
    EXPECT_TRUE(downloader->chedckLoadFix());
}

// Covers shutdown in the middle of an archive, when the unzip thread is waiting for frames that
// will not come.
TEST_F(ZipDownloaderTest, DestroyingWhileUnpackingEndsBothThreads) {
    ZipBuilder zip;
    for (int i = 0; i < 5; ++i) zip.add(std::to_string(i) + ".txt", "x");
    const std::string archive = zip.build();
    LogCapture log;
    // Both callbacks are left empty, which unzip() has to accept.
    ZipDownloader::getInstance()->unzip("held.zip", archive.data(), archive.size(), {}, {});
    // waitUntil() and not runFramesUntil(): stepping frames would release the thread that this
    // test needs held.
    ASSERT_TRUE(waitUntil([&] { return ZipDownloader::getInstance()->getEntriesWritten() == 1; }));
    ZipDownloader::destroyInstance();  // the unzip thread is held between files; this must not hang
    // Being destroyed with work unfinished is reported in the log. The first test checks that no
    // such line appears once an archive is complete.
    EXPECT_TRUE(log.contains("Assertion failed: Classes/Util/ZipDownloader"));
    // The last of the five files: its absence shows that the rest was abandoned and not hurriedly
    // written out.
    EXPECT_FALSE(fs::exists(writable_ / "4.txt"));
}

// Adds a server on its own thread. Requests for /held.zip block in their handler until a test
// opens the gate, which lets a test hold downloads in flight for as long as it needs.
class ZipDownloaderHttpTest : public ZipDownloaderTest {
protected:
    void SetUp() override {
        ZipDownloaderTest::SetUp();
        ZipBuilder zip;
        zip.addDirectory("dl/");
        zip.add("dl/data.json", R"({"a":1})", true);
        // Set before the server starts and not changed afterwards, so the handlers can read it
        // from the server's threads without a lock.
        archive_ = zip.build();
        server_.Get("/pack.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(archive_, "application/zip");
        });
        server_.Get("/missing.zip",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server_.Get("/held.zip", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(gateMutex_);
            ++heldArrived_;
            // wait() gives up the mutex while it sleeps, so several requests can be counted and
            // wait here together. gateOpen_ is a number of passes, each good for one request,
            // while closing_ lets all of them through.
            gate_.wait(lock, [this] { return gateOpen_ > 0 || closing_; });
            // When closing_ ended the wait there may be no pass to take, and the count must not go
            // below zero.
            if (gateOpen_ > 0) --gateOpen_;
            res.set_content(archive_, "application/zip");
        });
        server_.set_keep_alive_max_count(1);  // no idle connection holds stop() up
        // Binding here, before the thread starts, makes the port known for url() and lets the
        // system choose a free one.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Returning earlier would let a test send its request before the server is listening.
        ASSERT_TRUE(waitUntil([this] { return server_.is_running(); }));
    }
    void TearDown() override {
        ZipDownloader::destroyInstance();
        {
            std::lock_guard<std::mutex> lock(gateMutex_);
            // Set under the mutex, so a handler that has just found the gate shut cannot miss the
            // notification. It must also come before stop(), because a handler still waiting would
            // keep the join below from returning.
            closing_ = true;
        }
        gate_.notify_all();
        server_.stop();
        thread_.join();
        ZipDownloaderTest::TearDown();
    }

    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int heldArrived() {
        std::lock_guard<std::mutex> lock(gateMutex_);
        return heldArrived_;
    }
    // Lets one held request through. All waiters wake, but the first to run takes the pass and the
    // others go back to sleep. A pass given before a request arrives is kept for it.
    void openGate() {
        {
            std::lock_guard<std::mutex> lock(gateMutex_);
            ++gateOpen_;
        }
        gate_.notify_all();
    }

    std::string archive_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex gateMutex_;
    std::condition_variable gate_;
    // Counts arrivals and never goes down, so an answered request is still included.
    int heldArrived_ = 0;
    int gateOpen_ = 0;
    bool closing_ = false;
};

TEST_F(ZipDownloaderHttpTest, ADownloadHandsItsBodyOverAndUnpacks) {
    auto* downloader = ZipDownloader::getInstance();
    std::string gotUrl;
    std::string body;
    bool unpacked = false;
    downloader->download(url("/pack.zip"), [&](const std::string& u, const char* data, size_t size) {
        gotUrl = u;
        // Uses the given size, since archive bytes may contain zeros that would end a C string
        // early.
        body.assign(data, size);
        EXPECT_EQ(ZipDownloader::getZipFileDataNum(data, size), 2);
        // Started from inside the download's callback, as a caller would chain the two steps. The
        // frames stepped below then carry the unpacking to its end.
        downloader->unzip("pack.zip", data, size,
                          [&](const std::string&, const char*, size_t) { unpacked = true; }, {});
    });
    ASSERT_TRUE(runFramesUntil([&] { return unpacked; }));
    EXPECT_EQ(gotUrl, url("/pack.zip"));
    EXPECT_EQ(body, archive_);
    EXPECT_EQ(readFile(writable_ / "dl/data.json"), R"({"a":1})");
    EXPECT_EQ(downloader->getPendingCount(), 0);
}

TEST_F(ZipDownloaderHttpTest, FailedDownloadsAreDroppedAndGiveTheirSlotBack) {
    LogCapture log;
    auto* downloader = ZipDownloader::getInstance();
    int failedCalls = 0;
    // Fills all the download slots with requests that get a 404. The request after them can run
    // only if a failure frees its slot.
    for (int i = 0; i < ZipDownloader::kMaxDownloadsInFlight; ++i) {
        downloader->download(url("/missing.zip"),
                             [&](const std::string&, const char*, size_t) { ++failedCalls; });
    }
    bool arrived = false;
    downloader->download(url("/pack.zip"), [&](const std::string&, const char*, size_t) { arrived = true; });
    ASSERT_TRUE(waitUntil([&] { return arrived; }));
    // A failed download does not run its callback.
    EXPECT_EQ(failedCalls, 0);
    EXPECT_EQ(log.count("download failed"), 3);
    EXPECT_EQ(downloader->getPendingCount(), 0);
    ZipDownloader::destroyInstance();
}

TEST_F(ZipDownloaderHttpTest, AFourthDownloadWaitsForOneOfTheFirstThree) {
    auto* downloader = ZipDownloader::getInstance();
    int delivered = 0;
    for (int i = 0; i < 4; ++i) {
        downloader->download(url("/held.zip"), [&](const std::string&, const char*, size_t) { ++delivered; });
    }
    ASSERT_TRUE(waitUntil([&] { return heldArrived() == 3; }));
    // Nothing can answer while the gate is shut, so a fourth request would have had its chance by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(heldArrived(), 3);
    openGate();
    // One pass answers one of the first three, and the slot it frees lets the fourth request out.
    ASSERT_TRUE(waitUntil([&] { return heldArrived() == 4; }));
    // Three passes for the three still held: two of the first batch and the fourth.
    for (int i = 0; i < 3; ++i) openGate();
    ASSERT_TRUE(waitUntil([&] { return delivered == 4; }));
    EXPECT_EQ(downloader->getPendingCount(), 0);
}
