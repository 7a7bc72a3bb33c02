#include "server/AccountStoreJournal.h"

#include <fcntl.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/AccountStore.h"

namespace loopback {

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

AccountStoreJournal::~AccountStoreJournal() {
    close();
}

void AccountStoreJournal::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool AccountStoreJournal::open(const std::string& file, AccountStore& store, std::string& error) {
    namespace fs = std::filesystem;
    close();
    AccountStore loaded;
    if (!loaded.load(file, error)) return false;
    const std::string journal = journalPath(file);
    std::error_code ec;
    uint64_t sequence = loaded.journalSequence();
    uint64_t keep = 0;  // bytes of whole records
    if (fs::exists(journal, ec)) {
        std::ifstream in(journal, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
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
            if (!whole) {
                if (last) break;  // a record cut short by a crash: never answered, dropped
                error = "accounts journal " + journal + " cannot be read at byte " + std::to_string(at) +
                        "; it and " + file + " are left untouched";
                return false;
            }
            if (static_cast<uint64_t>(number) > sequence) {
                if (static_cast<uint64_t>(number) != sequence + 1) {
                    error = "accounts journal " + journal + " skips from record " + std::to_string(sequence) +
                            " to " + std::to_string(number) + "; it and " + file + " are left untouched";
                    return false;
                }
                loaded.applyChanges(record);
                sequence = static_cast<uint64_t>(number);
            }
            at = end + 1;
            keep = at;
        }
    }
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
    loaded.setJournalSequence(sequence);
    loaded.setTracking(true);
    store = std::move(loaded);
    file_ = file;
    fd_ = fd;
    failed_ = false;
    next_ = sequence + 1;
    journalBytes_ = keep;
    fileMissing_ = !fs::exists(file, ec);
    fileBytes_ = fileMissing_ ? 0 : fs::file_size(file, ec);
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        written_ = durable_ = sequence;
    }
    return true;
}

uint64_t AccountStoreJournal::append(AccountStore& store) {
    if (fd_ < 0 || failed_) return 0;
    const std::string record = store.takeChanges(next_);
    if (record.empty()) return 0;
    if (!writeAll(fd_, record + "\n")) {
        // What was written of it is a torn last line, dropped on the next open.
        std::fprintf(stderr, "tarvessa-server: cannot append to %s; changes are no longer kept\n",
                     journalPath(file_).c_str());
        failed_ = true;
        return 0;
    }
    journalBytes_ += record.size() + 1;
    store.setJournalSequence(next_);
    const uint64_t number = next_++;
    std::lock_guard<std::mutex> lock(syncMutex_);
    written_ = number;
    return number;
}

void AccountStoreJournal::waitDurable(uint64_t number) {
    std::unique_lock<std::mutex> lock(syncMutex_);
    while (durable_ < number) {
        if (syncing_) {
            synced_.wait(lock);
            continue;
        }
        // This thread flushes for everyone waiting: every record written so far goes down with it.
        syncing_ = true;
        const uint64_t target = written_;
        const int fd = fd_;
        lock.unlock();
        // A flush that fails is reported; waiting longer would not make it succeed.
        if (fd >= 0 && ::fdatasync(fd) != 0)
            std::fprintf(stderr, "tarvessa-server: cannot flush %s\n", journalPath(file_).c_str());
        lock.lock();
        syncing_ = false;
        durable_ = std::max(durable_, target);
        synced_.notify_all();
    }
}

void AccountStoreJournal::compactIfDue(AccountStore& store, bool force) {
    if (fd_ < 0) return;
    if (!force && !fileMissing_ && (journalBytes_ < kCompactBytes || journalBytes_ < fileBytes_)) return;
    std::string error;
    // The file first: until it is replaced the journal still holds every record, and the file names the
    // last record it took, so a crash between the two steps applies nothing twice.
    if (!store.save(file_, error)) {
        std::fprintf(stderr, "tarvessa-server: %s\n", error.c_str());
        return;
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
}

}  // namespace loopback
