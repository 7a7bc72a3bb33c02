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

}  // namespace

AccountStoreJournal::~AccountStoreJournal() {
    close();
}

void AccountStoreJournal::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool AccountStoreJournal::readBack(const std::string& file, AccountStore& loaded, uint64_t& keep,
                                   std::string& error) const {
    namespace fs = std::filesystem;
    if (!loaded.load(file, error)) return false;
    const std::string journal = journalPath(file);
    const std::string untouched = "; it and " + file + " are left untouched";
    std::error_code ec;
    uint64_t sequence = loaded.journalSequence();
    keep = 0;  // bytes of whole records
    if (!fs::exists(journal, ec)) return true;
    std::ifstream in(journal, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    bool summed = false;  // a record with a checksum was read: every later one has one too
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
            if (last) break;  // a record cut short by a crash: never answered, dropped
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
        keep = at;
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
    if (!readBack(file, loaded, keep, error)) return false;
    const std::string journal = journalPath(file);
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
    fd_ = fd;
    failing_ = false;
    broken_ = false;
    next_ = sequence + 1;
    journalBytes_ = keep;
    std::error_code ec;
    fileMissing_ = !fs::exists(file, ec);
    fileBytes_ = fileMissing_ ? 0 : fs::file_size(file, ec);
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        written_ = durable_ = sequence;
        unflushed_.clear();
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
    std::string error;
    if (::ftruncate(fd_, static_cast<off_t>(journalBytes_)) != 0 || !readBack(file_, restored, keep, error) ||
        keep != journalBytes_) {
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
        // This thread flushes for everyone waiting: every record written so far goes down with it.
        syncing_ = true;
        const uint64_t from = durable_;
        const uint64_t target = written_;
        const int fd = fd_;
        lock.unlock();
        // A flush that fails is reported, and so are the records it held: flushing again could report
        // success for pages the system has already given up on.
        const bool flushed = fd < 0 || ::fdatasync(fd) == 0;
        if (!flushed) std::fprintf(stderr, "tarvessa-server: cannot flush %s\n", journalPath(file_).c_str());
        lock.lock();
        syncing_ = false;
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

bool AccountStoreJournal::compactIfDue(AccountStore& store, bool force) {
    if (fd_ < 0) return true;
    if (!force && !fileMissing_ && (journalBytes_ < kCompactBytes || journalBytes_ < fileBytes_)) return true;
    std::string error;
    // The file first: until it is replaced the journal still holds every record, and the file names the
    // last record it took, so a crash between the two steps applies nothing twice. A file that cannot be
    // written leaves the journal holding everything.
    if (!store.save(file_, error, diskFull_)) {
        std::fprintf(stderr, "tarvessa-server: %s\n", error.c_str());
        return false;
    }
    std::error_code ec;
    fileBytes_ = std::filesystem::file_size(file_, ec);
    fileMissing_ = false;
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        durable_ = std::max(durable_, store.journalSequence());
    }
    synced_.notify_all();
    if (::ftruncate(fd_, 0) == 0) journalBytes_ = 0;
    return true;
}

}  // namespace loopback
