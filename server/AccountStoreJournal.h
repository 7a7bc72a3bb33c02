#pragma once
// The accounts file's journal: every change is appended to <file>.journal as one line (a change record of
// AccountStore), and the whole file is rewritten only now and then (compaction), so a change costs a short
// append instead of a rewrite of every account. A request is answered once its record is on disk; one
// flush serves every record appended before it, so requests wait for the disk together, not one after
// another, and never while holding the state lock.
//
// Crash safety: a record is a whole line or nothing; a torn last line (a write cut short) was never
// answered and is dropped on open. Each record ends in a checksum of the line; a record that fails it, or
// that holds a row the file would refuse, stops the open as a gap in the numbers does. Journals of earlier
// servers, whose records carry no checksum, are read as they are (a record without one after a record
// with one is damage).
//
// A change the journal cannot keep (the disk is full, or the file would grow past its bound) is undone:
// the store is read back from the disk as it stands, keeping the sessions, and the caller answers with an
// error; the next change tries again. The file names the last record it holds ("journal_seq"), so records
// a compaction already took into the file are skipped on open and nothing is applied twice.
//
// append(), compactIfDue() and open() run under the state lock; waitDurable() from any thread outside it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace loopback {

class AccountStore;

class AccountStoreJournal {
public:
    // The journal is folded into the file once it is this large and larger than the file.
    static constexpr uint64_t kCompactBytes = 4u * 1024u * 1024u;

    AccountStoreJournal() = default;
    ~AccountStoreJournal();
    AccountStoreJournal(const AccountStoreJournal&) = delete;
    AccountStoreJournal& operator=(const AccountStoreJournal&) = delete;

    static std::string journalPath(const std::string& file) { return file + ".journal"; }

    // Loads `file` into the store and replays the journal's later records onto it, then keeps both for
    // appending. False with a reason, and both files as they were, when the file is refused or a record
    // before the last cannot be read.
    bool open(const std::string& file, AccountStore& store, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // Appends what changed in the store as the next record; its number, or 0 when nothing changed, or
    // nullopt when the change could not be kept: it is reported on stderr and undone in the store.
    std::optional<uint64_t> append(AccountStore& store);
    // Returns once record `number` is on disk; false when the flush that should have put it there failed.
    bool waitDurable(uint64_t number);
    // Rewrites the file with everything and empties the journal when the journal has grown past its
    // bound or the file does not exist yet, or when `force` is set (the server stops). False when the file
    // cannot be written (the journal still holds every change then).
    bool compactIfDue(AccountStore& store, bool force = false);
    // While *full is set every write fails as on a full disk (tests).
    void setDiskFull(const std::atomic<bool>* full) { diskFull_ = full; }

    uint64_t journalBytes() const { return journalBytes_; }

private:
    // The file and the journal's whole records as the disk holds them; keep: the journal's bytes read.
    bool readBack(const std::string& file, AccountStore& loaded, uint64_t& keep, std::string& error) const;
    void undo(AccountStore& store);
    void report(const std::string& problem);

    std::string file_;
    int fd_ = -1;
    const std::atomic<bool>* diskFull_ = nullptr;
    bool failing_ = false;  // the last change could not be kept
    bool broken_ = false;   // the store could not be read back after a failure
    bool fileMissing_ = false;
    uint64_t next_ = 1;  // number of the next record
    uint64_t journalBytes_ = 0;
    uint64_t fileBytes_ = 0;

    std::mutex syncMutex_;
    std::condition_variable synced_;
    uint64_t written_ = 0;  // records written (guarded by syncMutex_)
    uint64_t durable_ = 0;  // records on disk (guarded by syncMutex_)
    bool syncing_ = false;
    std::vector<std::pair<uint64_t, uint64_t>> unflushed_;  // (after, up to] records whose flush failed
};

}  // namespace loopback
