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
// a rewrite already took into the file are skipped on open and nothing is applied twice.
//
// The rewrite runs beside the requests. Under the state lock it only takes a snapshot of the file (a copy
// of pointers to each account's last recorded text) and starts a new segment: <file>.journal is renamed
// <file>.journal.<n> (the next free number) and a new <file>.journal takes the records after the snapshot.
// A thread of its own then writes the file, syncs it, renames it over the old one and drops the older
// segments, last first. Until the rename the older segments hold what the old file lacks; after it they
// hold nothing the file does not, so a stop at any step loses nothing: open reads the file, the older
// segments in order, then <file>.journal.
//
// append(), compactIfDue() and open() run under the state lock; waitDurable() from any thread outside it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/AccountStore.h"

namespace loopback {

class AccountStoreJournal {
public:
    // The journal is folded into the file once it is this large and larger than the file.
    static constexpr uint64_t kCompactBytes = 4u * 1024u * 1024u;
    // Older segments kept while rewrites fail; at this many a rewrite is tried without starting another
    // (once the journal has grown by as much again), until one succeeds.
    static constexpr int kMaxSegments = 8;

    // The steps of a rewrite off the state lock, for tests that stop it at each (the hook runs on the
    // rewriting thread and may block it while requests go on).
    enum class RewriteStep { kStarted, kWritten, kReplaced, kDone };
    using RewriteHook = std::function<void(RewriteStep)>;

    AccountStoreJournal() = default;
    ~AccountStoreJournal();
    AccountStoreJournal(const AccountStoreJournal&) = delete;
    AccountStoreJournal& operator=(const AccountStoreJournal&) = delete;

    static std::string journalPath(const std::string& file) { return file + ".journal"; }
    // Older segment n (from 1), records before those of every later segment.
    static std::string segmentPath(const std::string& file, int n) {
        return journalPath(file) + "." + std::to_string(n);
    }

    // Loads `file` into the store and replays the journal's later records onto it, then keeps both for
    // appending. False with a reason, and both files as they were, when the file is refused or a record
    // before the last cannot be read.
    bool open(const std::string& file, AccountStore& store, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    // Waits for a rewrite under way, then closes the segments.
    void close();

    // Appends what changed in the store as the next record; its number, or 0 when nothing changed, or
    // nullopt when the change could not be kept: it is reported on stderr and undone in the store.
    std::optional<uint64_t> append(AccountStore& store);
    // Returns once record `number` is on disk; false when the flush that should have put it there failed.
    bool waitDurable(uint64_t number);
    // Right after append(): starts a rewrite of the file when the journal has grown past its bound, the
    // file does not exist yet or older segments were left; with `force` (the server stops) writes the file
    // here, waiting for one under way, and empties the journal. False when the file cannot be written or a
    // new segment cannot be started (the journal still holds every change then).
    bool compactIfDue(AccountStore& store, bool force = false);
    // While *full is set every write fails as on a full disk (tests).
    void setDiskFull(const std::atomic<bool>* full) { diskFull_ = full; }
    void setCompactBytes(uint64_t bytes) { compactBytes_ = bytes; }
    void setRewriteHook(RewriteHook hook) { hook_ = std::move(hook); }

    uint64_t journalBytes() const { return journalBytes_; }

private:
    struct Rewrite {
        FileSnapshot snapshot;
        int segments = 0;  // older segments the file makes redundant once it is in place
    };

    // The file and the segments' whole records as the disk holds them; keep: the bytes read of
    // <file>.journal; segments: how many older ones there are.
    bool readBack(const std::string& file, AccountStore& loaded, uint64_t& keep, int& segments,
                  std::string& error) const;
    void undo(AccountStore& store);
    void report(const std::string& problem);
    // Renames <file>.journal to the next older segment and opens a new one; false (as it was) if it cannot.
    bool startSegment();
    // Writes the file of `job` and drops its segments; false when the file could not be replaced.
    bool rewrite(const Rewrite& job, bool hooked);
    void rewriting();      // the rewriting thread
    void finishRewrite();  // takes the outcome of a rewrite that has ended (state lock)
    void waitRewrite();

    std::string file_;
    int fd_ = -1;  // <file>.journal (changed under syncMutex_ too)
    const std::atomic<bool>* diskFull_ = nullptr;
    bool failing_ = false;  // the last change could not be kept
    bool broken_ = false;   // the store could not be read back after a failure
    bool fileMissing_ = false;
    int segments_ = 0;         // older segments on disk
    bool rewriteDue_ = false;  // segments were left by an earlier run
    uint64_t next_ = 1;        // number of the next record
    uint64_t journalBytes_ = 0;
    uint64_t triedAt_ = 0;  // journal bytes when a rewrite was last tried without a new segment
    uint64_t fileBytes_ = 0;
    uint64_t compactBytes_ = kCompactBytes;
    RewriteHook hook_;

    std::mutex syncMutex_;
    std::condition_variable synced_;
    uint64_t written_ = 0;  // records written (guarded by syncMutex_)
    uint64_t durable_ = 0;  // records on disk (guarded by syncMutex_)
    bool syncing_ = false;
    std::vector<int> retired_;    // older segments' descriptors still to be flushed (guarded by syncMutex_)
    bool folderPending_ = false;  // a segment was started: its folder is synced before its records count
    std::vector<std::pair<uint64_t, uint64_t>> unflushed_;  // (after, up to] records whose flush failed

    // The file and the older segments change together, under this, so a read-back sees them whole.
    mutable std::mutex filesMutex_;
    std::mutex rewriteMutex_;
    std::condition_variable rewriteChanged_;
    std::optional<Rewrite> job_;  // handed to the rewriting thread (guarded by rewriteMutex_)
    bool rewriting_ = false;      // a rewrite is under way or its outcome not yet taken
    bool rewriteEnded_ = false;
    bool rewriteOk_ = false;
    size_t rewriteBytes_ = 0;  // of the file the last rewrite wrote
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace loopback
