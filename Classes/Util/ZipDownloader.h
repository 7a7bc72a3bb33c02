#pragma once
// Downloads zip archives and unpacks them into the writable folder on two worker threads, pacing the
// unpacking to one file per five frames so a loading screen can draw between writes. A singleton: the
// first getInstance() starts both threads. The public calls are for the main thread (the counters'
// getters are safe from any thread); the download and done callbacks run on the main thread, the
// progress callback on the unzip thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

class ZipDownloader {
public:
    using DownloadCallback = std::function<void(const std::string& url, const char* data, size_t size)>;
    using DoneCallback = std::function<void(const std::string& name, const char* data, size_t size)>;
    using ProgressCallback = std::function<void()>;

    static constexpr int kMaxDownloadsInFlight = 3;
    static constexpr size_t kMaxBytesWaiting = 10u * 1024u * 1024u;
    static constexpr int kFramesPerFile = 5;

    struct DownloadUnit {
        DownloadCallback callback;
        std::string url;
    };

    struct UnzipUnit {
        DoneCallback doneCallback;
        std::string name;
        std::vector<char> data;
        ProgressCallback progressCallback;
    };

    static ZipDownloader* getInstance();
    static void destroyInstance();

    void download(const std::string& url, DownloadCallback callback);
    void unzip(const std::string& name, const char* data, size_t size, DoneCallback doneCallback,
               ProgressCallback progressCallback);
    // Once per frame: releases the unzip thread for its next file every fifth call.
    void unzipLoadUnLock();
    // True once more than 10 files have been written.
    bool chedckLoadFix() const;
    // The number of entries of an archive in memory; 0 when the bytes are not an archive.
    static int getZipFileDataNum(const char* data, size_t size);

    // One finished download, one finished unzip: each handed to its callback (scheduled on the main thread).
    void downloadResponseCallbacks();
    void dispatchResponseCallbacks();

    int getEntriesWritten() const { return entriesWritten_; }
    std::string getLastEntryName() const;
    int getPendingCount() const { return pendingCount_; }

private:
    struct Downloaded {
        std::unique_ptr<DownloadUnit> unit;
        std::vector<char> body;
        int entryCount = 0;
    };

    ZipDownloader();
    ~ZipDownloader();
    void downloadLoop();
    void unzipLoop();
    void onResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void unpack(UnzipUnit& unit, const std::string& writablePath);
    // After a file is written: runs the progress callback, counts the file and blocks the unzip thread
    // until unzipLoadUnLock() releases it; false when the downloader is stopping.
    bool waitForRelease(UnzipUnit& unit);
    // Wakes the download thread after a change to what it waits on (taking its mutex, so no wake-up is lost).
    void wakeDownloadThread();

    std::mutex downloadMutex_;
    std::condition_variable downloadCondition_;
    std::deque<std::unique_ptr<DownloadUnit>> downloadQueue_;

    std::mutex downloadedMutex_;
    std::deque<Downloaded> downloadedQueue_;

    std::mutex unzipMutex_;
    std::condition_variable unzipCondition_;
    std::deque<std::unique_ptr<UnzipUnit>> unzipQueue_;
    int frameCounter_ = 0;  // pacing, under unzipMutex_
    bool released_ = true;

    std::mutex unzippedMutex_;
    std::deque<std::unique_ptr<UnzipUnit>> unzippedQueue_;

    std::atomic<int> pendingCount_{0};
    std::atomic<int> downloadsInFlight_{0};
    std::atomic<size_t> bytesWaiting_{0};
    std::atomic<int> entriesWritten_{0};
    mutable std::mutex lastEntryMutex_;
    std::string lastEntryName_;
    std::atomic<bool> stopping_{false};

    std::thread downloadThread_;
    std::thread unzipThread_;
};
