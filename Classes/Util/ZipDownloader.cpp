/*
 * Moves each archive through two worker threads and back to the main thread. download() queues a
 * URL, the download thread sends it, and the response is queued again for its callback, which may
 * pass the bytes to unzip(). The unzip thread writes the entries one at a time, waiting after each
 * file for unzipLoadUnLock(), and then posts the done callback. Each queue has its own mutex, and
 * callbacks run with none of them held. The atomic bytesWaiting_ ties the two halves together: too
 * many unprocessed bytes hold back new downloads.
 */
#include "Util/ZipDownloader.h"

#include <optional>

#include "Util/ZipReader.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/system/FileUtils.h"
#include "engine/system/HttpClient.h"

namespace {

ZipDownloader* instance = nullptr;
// Completions and scheduled deliveries outlive a destroyed downloader; each carries the generation it
// was made for and is dropped when that downloader is gone.
uint64_t generation = 0;

}  // namespace

ZipDownloader* ZipDownloader::getInstance() {
    if (instance == nullptr) {
        // Raised before the constructor, which starts threads that read it. destroyInstance()
        // joins those threads before a later getInstance() can raise it again, so the workers
        // never see it change.
        ++generation;
        instance = new ZipDownloader();
    }
    return instance;
}

void ZipDownloader::destroyInstance() {
    delete instance;
    instance = nullptr;
}

// The threads start inside the initializer list and use the mutexes, queues and atomics at once.
// That works because the two thread members are declared last in the class; moving them up would
// start the loops before the other members exist.
ZipDownloader::ZipDownloader()
    : downloadThread_(&ZipDownloader::downloadLoop, this), unzipThread_(&ZipDownloader::unzipLoop, this) {}

// Abandons what is queued without running its callbacks, and waits for both threads. An unzip in
// progress stops after the file it is writing.
ZipDownloader::~ZipDownloader() {
    if (pendingCount_ != 0) {
        engine::log("Assertion failed: Classes/Util/ZipDownloader destroyed with %d operations pending",
                    pendingCount_.load());
    }
    // Must come before the wake-ups, because the loops test it when they wake. The null units
    // matter most to unzipLoop, whose wait looks only at whether its queue is empty.
    stopping_ = true;
    {
        std::lock_guard<std::mutex> lock(downloadMutex_);
        downloadQueue_.push_back(nullptr);
    }
    downloadCondition_.notify_all();
    {
        std::lock_guard<std::mutex> lock(unzipMutex_);
        unzipQueue_.push_back(nullptr);
    }
    unzipCondition_.notify_all();
    downloadThread_.join();
    unzipThread_.join();
}

// Call it after changing the counters and without holding downloadMutex_, which is not recursive.
void ZipDownloader::wakeDownloadThread() {
    { std::lock_guard<std::mutex> lock(downloadMutex_); }
    downloadCondition_.notify_all();
}

void ZipDownloader::download(const std::string& url, DownloadCallback callback) {
    // Counted before the unit is visible to the worker. It is given back after the callback, or in
    // onResponse when the download fails; a failed download gives the caller no other sign.
    ++pendingCount_;
    {
        std::lock_guard<std::mutex> lock(downloadMutex_);
        downloadQueue_.push_back(std::make_unique<DownloadUnit>(DownloadUnit{std::move(callback), url}));
    }
    downloadCondition_.notify_all();
}

void ZipDownloader::unzip(const std::string& name, const char* data, size_t size, DoneCallback doneCallback,
                          ProgressCallback progressCallback) {
    ++pendingCount_;
    bytesWaiting_ += size;
    auto unit = std::make_unique<UnzipUnit>();
    unit->doneCallback = std::move(doneCallback);
    unit->name = name;
    // The bytes are copied, so the caller's buffer need only last for this call. That is what lets
    // a download callback pass on its own data pointer.
    if (data != nullptr) unit->data.assign(data, data + size);
    unit->progressCallback = std::move(progressCallback);
    {
        std::lock_guard<std::mutex> lock(unzipMutex_);
        unzipQueue_.push_back(std::move(unit));
        // A new unit also ends the current pause: if the unzip thread is waiting after a file of
        // an earlier archive, it goes on at once instead of waiting out the remaining frames.
        frameCounter_ = 0;
        released_ = true;
    }
    unzipCondition_.notify_all();
}

void ZipDownloader::unzipLoadUnLock() {
    bool release = false;
    {
        std::lock_guard<std::mutex> lock(unzipMutex_);
        // With 5 frames per file, four calls raise the counter from 0 to 4, and the fifth finds 4
        // >= 4, resets it and releases the thread.
        if (frameCounter_ >= kFramesPerFile - 1) {
            frameCounter_ = 0;
            released_ = true;
            release = true;
        } else {
            ++frameCounter_;
        }
    }
    if (release) unzipCondition_.notify_all();
}

bool ZipDownloader::chedckLoadFix() const {
    // The count runs over the whole life of the instance, not per archive: 10 files give false, 11
    // give true. Folders and skipped entries are not counted.
    return entriesWritten_ > 10;
}

int ZipDownloader::getZipFileDataNum(const char* data, size_t size) {
    ZipReader reader;
    // Only the archive's directory is parsed and nothing is inflated; folder entries count too.
    if (!reader.open(reinterpret_cast<const unsigned char*>(data), size)) return 0;
    return static_cast<int>(reader.getEntries().size());
}

std::string ZipDownloader::getLastEntryName() const {
    std::lock_guard<std::mutex> lock(lastEntryMutex_);
    return lastEntryName_;
}

void ZipDownloader::downloadLoop() {
    while (true) {
        std::unique_ptr<DownloadUnit> unit;
        {
            std::unique_lock<std::mutex> lock(downloadMutex_);
            // Only this thread raises downloadsInFlight_, so the check cannot be overtaken and at
            // most 3 requests run. The byte limit is softer: sizes are unknown until the responses
            // arrive, so with exactly 10485760 bytes waiting a download may still start and go
            // past it.
            downloadCondition_.wait(lock, [this] {
                return stopping_ || (!downloadQueue_.empty() && downloadsInFlight_ < kMaxDownloadsInFlight &&
                                     bytesWaiting_ <= kMaxBytesWaiting);
            });
            if (stopping_) return;
            unit = std::move(downloadQueue_.front());
            downloadQueue_.pop_front();
        }
        if (!unit) return;

        auto* request = new engine::HttpRequest();  // released by onResponse, on the main thread
        request->setRequestType(engine::HttpRequest::Type::GET);
        request->setUrl(unit->url);
        // Ownership passes to the request as a raw pointer; the response callback takes it back in
        // either branch.
        request->setUserData(unit.release());
        uint64_t madeFor = generation;
        request->setResponseCallback([madeFor](engine::HttpClient* client, engine::HttpResponse* response) {
            if (instance != nullptr && generation == madeFor) {
                instance->onResponse(client, response);
            } else {
                delete static_cast<DownloadUnit*>(response->getHttpRequest()->getUserData());
                response->getHttpRequest()->release();
            }
        });
        // Raised before sending, so a quick response cannot lower it first.
        ++downloadsInFlight_;
        engine::HttpClient::getInstance()->send(request);
    }
}

void ZipDownloader::onResponse(engine::HttpClient*, engine::HttpResponse* response) {
    engine::HttpRequest* request = response->getHttpRequest();
    std::unique_ptr<DownloadUnit> unit(static_cast<DownloadUnit*>(request->getUserData()));
    request->release();
    --downloadsInFlight_;
    long code = response->getResponseCode();
    // A completed transfer is not enough: a 404 answer arrives normally but must not be unpacked.
    if (!response->isSucceed() || code < 200 || code > 299) {
        // The callback never runs; the slot and the pending operation are given back.
        engine::log("-- ZipDownloader download failed: %s (%ld) --", unit->url.c_str(), code);
        --pendingCount_;
        wakeDownloadThread();
        return;
    }
    Downloaded record;
    record.body = response->getResponseData();
    record.entryCount = getZipFileDataNum(record.body.data(), record.body.size());
    record.unit = std::move(unit);
    // Read before the record is moved into the queue, which empties the body.
    bytesWaiting_ += record.body.size();
    {
        std::lock_guard<std::mutex> lock(downloadedMutex_);
        downloadedQueue_.push_back(std::move(record));
    }
    wakeDownloadThread();
    uint64_t madeFor = generation;
    // One post for each queued record, and each run takes one record, so none is left behind.
    engine::MainThreadQueue::getInstance().post([madeFor] {
        if (instance != nullptr && generation == madeFor) instance->downloadResponseCallbacks();
    });
}

// Moves the record out first, so the callback runs without the mutex and may call download() or
// unzip(). The data pointer it gets is valid only during the call.
void ZipDownloader::downloadResponseCallbacks() {
    Downloaded record;
    {
        std::lock_guard<std::mutex> lock(downloadedMutex_);
        if (downloadedQueue_.empty()) return;
        record = std::move(downloadedQueue_.front());
        downloadedQueue_.pop_front();
    }
    // The body no longer waits here; whatever the callback passes to unzip() is counted there.
    bytesWaiting_ -= record.body.size();
    wakeDownloadThread();
    if (record.unit->callback)
        record.unit->callback(record.unit->url, record.body.data(), record.body.size());
    // Lowered after the callback, so an unzip() made inside it is already counted: 1 goes to 2 and
    // back to 1, and the total does not touch 0 between the two stages.
    --pendingCount_;
}

void ZipDownloader::unzipLoop() {
    const std::string writablePath = engine::FileUtils::getInstance()->getWritablePath();
    while (true) {
        std::unique_ptr<UnzipUnit> unit;
        {
            std::unique_lock<std::mutex> lock(unzipMutex_);
            unzipCondition_.wait(lock, [this] { return !unzipQueue_.empty(); });
            unit = std::move(unzipQueue_.front());
            unzipQueue_.pop_front();
        }
        wakeDownloadThread();
        if (!unit || stopping_) return;

        // Returns no result: the done callback also runs for an unreadable archive or one with
        // skipped entries.
        unpack(*unit, writablePath);
        if (stopping_) return;
        // Taken before the unit is moved away. The archive bytes stay in memory until the done
        // callback has run, but no longer hold back downloads.
        bytesWaiting_ -= unit->data.size();
        wakeDownloadThread();
        {
            std::lock_guard<std::mutex> lock(unzippedMutex_);
            unzippedQueue_.push_back(std::move(unit));
        }
        uint64_t madeFor = generation;
        engine::MainThreadQueue::getInstance().post([madeFor] {
            if (instance != nullptr && generation == madeFor) instance->dispatchResponseCallbacks();
        });
    }
}

// Works through the entries in directory order. A bad entry is logged and skipped and the rest go
// on; only an unreadable archive or a stop ends the work early.
void ZipDownloader::unpack(UnzipUnit& unit, const std::string& writablePath) {
    ZipReader reader;
    if (!reader.open(reinterpret_cast<const unsigned char*>(unit.data.data()), unit.data.size())) {
        engine::log("-- ZipDownloader %s is not a readable zip archive --", unit.name.c_str());
        return;
    }
    auto* files = engine::FileUtils::getInstance();
    const auto& entries = reader.getEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        // Entry names come from outside: one that would leave the writable folder is refused.
        std::optional<std::string> path = engine::FileUtils::joinChecked(writablePath, name);
        if (!path) {
            engine::log("-- ZipDownloader refused entry \"%s\" --", name.c_str());
            continue;
        }
        if (entries[i].isDirectory()) {
            if (!files->createDirectory(*path))
                engine::log("-- ZipDownloader cannot create %s --", path->c_str());
            continue;
        }
        // Many archivers give folders no entries of their own: make the file's folders first, through the
        // same checked join so they stay inside the writable folder.
        const size_t slash = name.rfind('/');
        // For "a/b/c.txt" the last slash is at 3 and the folder is "a/b". A slash at 0 leaves no
        // folder name to create.
        if (slash != std::string::npos && slash > 0) {
            std::optional<std::string> folder =
                engine::FileUtils::joinChecked(writablePath, name.substr(0, slash));
            if (!folder || !files->createDirectory(*folder)) {
                engine::log("-- ZipDownloader cannot create the folder of %s --", path->c_str());
                continue;
            }
        }
        std::vector<char> bytes;
        if (!reader.read(i, bytes)) {
            engine::log("-- ZipDownloader cannot read entry \"%s\" of %s --", name.c_str(),
                        unit.name.c_str());
            continue;
        }
        if (!files->writeDataToFile(bytes, *path)) {
            engine::log("-- ZipDownloader cannot write %s --", path->c_str());
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(lastEntryMutex_);
            lastEntryName_ = name;
        }
        engine::log("fileName:%s", name.c_str());
        // Only written files reach this pause, so folders and skipped entries cost no frames. The
        // last file pauses too, which delays the done callback until a release.
        if (!waitForRelease(unit)) return;
    }
}

bool ZipDownloader::waitForRelease(UnzipUnit& unit) {
    {
        // Cleared before the progress callback runs, so a release that arrives during the callback
        // still counts when the wait begins.
        std::lock_guard<std::mutex> lock(unzipMutex_);
        frameCounter_ = 0;
        released_ = false;
    }
    if (unit.progressCallback) unit.progressCallback();
    // Raised after the callback, which therefore sees a count without the file just written.
    ++entriesWritten_;
    std::unique_lock<std::mutex> lock(unzipMutex_);
    // Without stopping_ here the destructor's join would hang once the frame calls have ended.
    unzipCondition_.wait(lock, [this] { return released_ || stopping_; });
    return !stopping_;
}

void ZipDownloader::dispatchResponseCallbacks() {
    std::unique_ptr<UnzipUnit> unit;
    {
        std::lock_guard<std::mutex> lock(unzippedMutex_);
        if (unzippedQueue_.empty()) return;
        unit = std::move(unzippedQueue_.front());
        unzippedQueue_.pop_front();
    }
    // Hands back the archive's own bytes, not the unpacked files, and only for the length of the
    // call.
    if (unit->doneCallback) unit->doneCallback(unit->name, unit->data.data(), unit->data.size());
    --pendingCount_;
}
