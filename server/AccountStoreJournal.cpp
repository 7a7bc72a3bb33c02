#include "server/AccountStoreJournal.h"

#include <fcntl.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/AccountStore.h"

namespace loopback {

namespace {

bool writeAll(int fd, const std::string& text, const std::atomic<bool>* diskFull) {
    size_t done = 0;
    while (done < text.size()) {
        if (diskFull != nullptr && *diskFull) {
            errno = ENOSPC;
            return false;
        }
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A record line ends in its checksum: ,"sum":"<crc32 of every byte before the comma, 8 hex digits>"}.
constexpr std::string_view kSumKey = ",\"sum\":\"";
constexpr size_t kSumTail = kSumKey.size() + 8 + 2;

std::string sumOf(std::string_view body) {
    const uLong crc =
        ::crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lx", crc & 0xffffffffUL);
    return hex;
}

// The record (one JSON object) with its checksum as its last member.
std::string sealed(const std::string& record) {
    const std::string_view body(record.data(), record.size() - 1);  // without its closing brace
    return std::string(body) + std::string(kSumKey) + sumOf(body) + "\"}";
}

bool sumHolds(std::string_view line) {
    if (line.size() < kSumTail + 1 || line.substr(line.size() - 2) != "\"}" ||
        line.substr(line.size() - kSumTail, kSumKey.size()) != kSumKey)
        return false;
    return sumOf(line.substr(0, line.size() - kSumTail)) == line.substr(line.size() - 10, 8);
}

bool syncFolder(const std::string& file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

AccountStoreJournal::~AccountStoreJournal() {
    close();
}

void AccountStoreJournal::close() {
    waitRewrite();
    finishRewrite();
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(rewriteMutex_);
            stopping_ = true;
        }
        rewriteChanged_.notify_all();
        thread_.join();
        stopping_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        for (int fd : retired_) ::close(fd);
        retired_.clear();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool AccountStoreJournal::readBack(const std::string& file, AccountStore& loaded, uint64_t& keep,
                                   int& segments, std::string& error) const {
    namespace fs = std::filesystem;
    // No rewrite drops a segment between reading the file and reading the segments.
    std::lock_guard<std::mutex> files(filesMutex_);
    if (!loaded.load(file, error)) return false;
    std::error_code ec;
    uint64_t sequence = loaded.journalSequence();
    keep = 0;  // bytes of whole records in <file>.journal
    segments = 0;
    while (fs::exists(segmentPath(file, segments + 1), ec)) ++segments;
    bool summed = false;  // a record with a checksum was read: every later one has one too
    for (int n = 1; n <= segments + 1; ++n) {
        const std::string journal = n <= segments ? segmentPath(file, n) : journalPath(file);
        if (!fs::exists(journal, ec)) break;
        const std::string untouched = "; it and " + file + " are left untouched";
        const std::string text = readText(journal);
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const bool last = end == std::string::npos || end + 1 == text.size();
            rapidjson::Document record;
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            record.Parse<rapidjson::kParseIterativeFlag>(line.c_str());
            int64_t number = 0;
            if (!record.HasParseError() && record.IsObject() && record.HasMember("seq") &&
                record["seq"].IsInt64())
                number = record["seq"].GetInt64();
            const bool whole = end != std::string::npos && number > 0;
            const std::string where = "accounts journal " + journal + " at byte " + std::to_string(at);
            if (!whole) {
                // A record cut short by a crash: never answered, dropped. (An older segment can end in one
                // only after a power cut took its unflushed tail; no record after it was answered then.)
                if (last) break;
                error = where + " cannot be read" + untouched;
                return false;
            }
            // Records of earlier servers carry no checksum; they come before every record that does.
            if (record.HasMember("sum")) {
                if (!sumHolds(line)) {
                    error = where + " (record " + std::to_string(number) + ") fails its checksum" + untouched;
                    return false;
                }
                summed = true;
            } else if (summed) {
                error = where + " (record " + std::to_string(number) + ") has lost its checksum" + untouched;
                return false;
            }
            if (static_cast<uint64_t>(number) > sequence) {
                if (static_cast<uint64_t>(number) != sequence + 1) {
                    error = "accounts journal " + journal + " skips from record " + std::to_string(sequence) +
                            " to " + std::to_string(number) + untouched;
                    return false;
                }
                std::string problem;
                if (!loaded.applyChanges(record, problem)) {
                    error = where + " (record " + std::to_string(number) + ") " + problem + untouched;
                    return false;
                }
                sequence = static_cast<uint64_t>(number);
            }
            at = end + 1;
            if (n == segments + 1) keep = at;
        }
    }
    loaded.setJournalSequence(sequence);
    return true;
}

bool AccountStoreJournal::open(const std::string& file, AccountStore& store, std::string& error) {
    namespace fs = std::filesystem;
    close();
    AccountStore loaded;
    loaded.setMaxFileBytes(store.maxFileBytes());
    uint64_t keep = 0;
    int segments = 0;
    if (!readBack(file, loaded, keep, segments, error)) return false;
    const std::string journal = journalPath(file);
    std::error_code ec;
    const bool created = !fs::exists(journal, ec);
    // Created owner-only: the journal holds account data as the file does.
    const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = "cannot open " + journal;
        return false;
    }
    if (::ftruncate(fd, static_cast<off_t>(keep)) != 0) {
        ::close(fd);
        error = "cannot write " + journal;
        return false;
    }
    const uint64_t sequence = loaded.journalSequence();
    loaded.setTracking(true);
    store = std::move(loaded);
    file_ = file;
    failing_ = false;
    broken_ = false;
    next_ = sequence + 1;
    journalBytes_ = keep;
    triedAt_ = 0;
    segments_ = segments;
    rewriteDue_ = segments > 0;
    fileMissing_ = !fs::exists(file, ec);
    fileBytes_ = fileMissing_ ? 0 : fs::file_size(file, ec);
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        fd_ = fd;
        written_ = durable_ = sequence;
        unflushed_.clear();
        folderPending_ = created;
    }
    return true;
}

void AccountStoreJournal::report(const std::string& problem) {
    // Once per spell of failures, and once when saving works again.
    if (!failing_)
        std::fprintf(stderr, "tarvessa-server: %s; changes are refused until it can\n", problem.c_str());
    failing_ = true;
}

void AccountStoreJournal::undo(AccountStore& store) {
    // What was written of the failed record goes, then the store is what the disk holds.
    AccountStore restored;
    restored.setMaxFileBytes(store.maxFileBytes());
    uint64_t keep = 0;
    int segments = 0;
    std::string error;
    if (::ftruncate(fd_, static_cast<off_t>(journalBytes_)) != 0 ||
        !readBack(file_, restored, keep, segments, error) || keep != journalBytes_) {
        // The memory holds what the disk does not, and nothing later can be kept safely.
        std::fprintf(stderr, "tarvessa-server: cannot read back %s (%s); every change is refused\n",
                     journalPath(file_).c_str(), error.c_str());
        broken_ = true;
        return;
    }
    restored.keepSessions(store);
    restored.setTracking(true);
    store = std::move(restored);
}

std::optional<uint64_t> AccountStoreJournal::append(AccountStore& store) {
    if (fd_ < 0) return 0;
    if (broken_) return std::nullopt;
    const std::string record = store.takeChanges(next_);
    if (record.empty()) return 0;
    if (store.savedBytesBound() > store.maxFileBytes()) {
        report("the accounts file " + file_ + " would grow past its bound of " +
               std::to_string(store.maxFileBytes()) + " bytes");
        undo(store);
        return std::nullopt;
    }
    const std::string line = sealed(record) + "\n";
    if (!writeAll(fd_, line, diskFull_)) {
        report("cannot append to " + journalPath(file_) + ": " + std::strerror(errno));
        undo(store);
        return std::nullopt;
    }
    if (failing_)
        std::fprintf(stderr, "tarvessa-server: %s takes changes again\n", journalPath(file_).c_str());
    failing_ = false;
    journalBytes_ += line.size();
    store.setJournalSequence(next_);
    const uint64_t number = next_++;
    std::lock_guard<std::mutex> lock(syncMutex_);
    written_ = number;
    return number;
}

bool AccountStoreJournal::waitDurable(uint64_t number) {
    std::unique_lock<std::mutex> lock(syncMutex_);
    while (durable_ < number) {
        if (syncing_) {
            synced_.wait(lock);
            continue;
        }
        // This thread flushes for everyone waiting: every record written so far goes down with it, those
        // of a segment retired since the last flush first, and a new segment's name with its folder.
        syncing_ = true;
        const uint64_t from = durable_;
        const uint64_t target = written_;
        const int fd = fd_;
        const std::vector<int> retired = std::move(retired_);
        retired_.clear();
        const bool folder = folderPending_;
        folderPending_ = false;
        lock.unlock();
        // A flush that fails is reported, and so are the records it held: flushing again could report
        // success for pages the system has already given up on.
        bool flushed = true;
        for (int old : retired) {
            flushed = ::fdatasync(old) == 0 && flushed;
            ::close(old);
        }
        const bool named = !folder || syncFolder(file_);
        flushed = named && (fd < 0 || ::fdatasync(fd) == 0) && flushed;
        if (!flushed) std::fprintf(stderr, "tarvessa-server: cannot flush %s\n", journalPath(file_).c_str());
        lock.lock();
        syncing_ = false;
        if (!named) folderPending_ = true;
        if (!flushed) {
            unflushed_.emplace_back(from, target);
            if (unflushed_.size() > 64) unflushed_.erase(unflushed_.begin());
        }
        durable_ = std::max(durable_, target);
        synced_.notify_all();
    }
    for (const auto& [from, to] : unflushed_) {
        if (number > from && number <= to) return false;
    }
    return true;
}

bool AccountStoreJournal::startSegment() {
    namespace fs = std::filesystem;
    const int n = segments_ + 1;
    const std::string journal = journalPath(file_);
    std::error_code ec;
    fs::rename(journal, segmentPath(file_, n), ec);
    if (ec) {
        std::fprintf(stderr, "tarvessa-server: cannot rename %s: %s\n", journal.c_str(),
                     ec.message().c_str());
        return false;
    }
    const int fd =
        ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        std::fprintf(stderr, "tarvessa-server: cannot open %s\n", journal.c_str());
        // Appends go on where they were; the segment is read in its place whatever its name.
        fs::rename(segmentPath(file_, n), journal, ec);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        retired_.push_back(fd_);
        fd_ = fd;
        folderPending_ = true;
    }
    segments_ = n;
    journalBytes_ = 0;
    triedAt_ = 0;
    return true;
}

bool AccountStoreJournal::rewrite(const Rewrite& job, bool hooked) {
    auto step = [&](RewriteStep at) {
        if (hooked && hook_) hook_(at);
    };
    step(RewriteStep::kStarted);
    std::string error;
    const size_t bytes = job.snapshot.bytes();
    bool ok = bytes <= job.snapshot.maxBytes;
    if (!ok)
        error = "accounts file " + file_ + " would take " + std::to_string(bytes) +
                " bytes, above its bound of " + std::to_string(job.snapshot.maxBytes) +
                "; the old file is kept";
    ok = ok && AccountStore::writeTemporary(file_, job.snapshot.text(), error, diskFull_);
    if (ok) step(RewriteStep::kWritten);
    // Once the file is in place the older segments hold nothing it lacks.
    ok = ok && AccountStore::replaceWithTemporary(file_, error);
    if (!ok) {
        std::fprintf(stderr, "tarvessa-server: %s\n", error.c_str());
        return false;
    }
    step(RewriteStep::kReplaced);
    {
        std::lock_guard<std::mutex> files(filesMutex_);
        // The last first, so a stop between two leaves the first ones, which open reads in order.
        for (int n = job.segments; n >= 1; --n) ::unlink(segmentPath(file_, n).c_str());
    }
    step(RewriteStep::kDone);
    return true;
}

void AccountStoreJournal::rewriting() {
    std::unique_lock<std::mutex> lock(rewriteMutex_);
    for (;;) {
        rewriteChanged_.wait(lock, [this] { return stopping_ || job_.has_value(); });
        if (!job_) return;
        const Rewrite job = std::move(*job_);
        job_.reset();
        lock.unlock();
        const bool ok = rewrite(job, true);
        if (ok) {
            std::lock_guard<std::mutex> sync(syncMutex_);
            durable_ = std::max(durable_, job.snapshot.sequence);
        }
        synced_.notify_all();
        lock.lock();
        rewriteEnded_ = true;
        rewriteOk_ = ok;
        rewriteBytes_ = job.snapshot.bytes();
        rewriteChanged_.notify_all();
    }
}

void AccountStoreJournal::waitRewrite() {
    std::unique_lock<std::mutex> lock(rewriteMutex_);
    rewriteChanged_.wait(lock, [this] { return !rewriting_ || rewriteEnded_; });
}

void AccountStoreJournal::finishRewrite() {
    std::lock_guard<std::mutex> lock(rewriteMutex_);
    if (!rewriting_ || !rewriteEnded_) return;
    rewriting_ = false;
    rewriteEnded_ = false;
    if (!rewriteOk_) return;  // the segments stay and are read in order; a later rewrite drops them
    segments_ = 0;
    fileMissing_ = false;
    fileBytes_ = rewriteBytes_;
}

bool AccountStoreJournal::compactIfDue(AccountStore& store, bool force) {
    if (fd_ < 0) return true;
    finishRewrite();
    if (force) {
        waitRewrite();
        finishRewrite();
        // The file first: until it is replaced the journal still holds every record, and the file names the
        // last record it took, so a stop between the steps applies nothing twice.
        const Rewrite job{store.snapshot(), segments_};
        if (!rewrite(job, false)) return false;
        segments_ = 0;
        fileMissing_ = false;
        fileBytes_ = job.snapshot.bytes();
        {
            std::lock_guard<std::mutex> lock(syncMutex_);
            durable_ = std::max(durable_, job.snapshot.sequence);
        }
        synced_.notify_all();
        if (::ftruncate(fd_, 0) == 0) journalBytes_ = triedAt_ = 0;
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(rewriteMutex_);
        if (rewriting_) return true;
    }
    const uint64_t grown = journalBytes_ - triedAt_;
    if (!(fileMissing_ || rewriteDue_ || (grown >= compactBytes_ && grown >= fileBytes_))) return true;
    // At the bound of segments the rewrite goes on in the journal as it is: records before the snapshot
    // stay in it and are skipped on open, and the next rewrite starts a segment again.
    if (segments_ < kMaxSegments) {
        if (!startSegment()) return false;
    } else {
        triedAt_ = journalBytes_;
    }
    rewriteDue_ = false;
    {
        std::lock_guard<std::mutex> lock(rewriteMutex_);
        job_ = Rewrite{store.snapshot(), segments_};
        rewriting_ = true;
        rewriteEnded_ = false;
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { rewriting(); });
    rewriteChanged_.notify_all();
    return true;
}

}  // namespace loopback
