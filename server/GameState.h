#pragma once
// The loopback server's mutable state behind one mutex: the accounts, the switches and the clock, with the
// accounts file they are saved to. Shared by the game API and the account service; every access goes
// through locked(), from any of the HTTP worker threads or a test's thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "server/AccountStore.h"
#include "server/AccountStoreJournal.h"
#include "server/GameOptions.h"
#include "server/MasterData.h"

namespace loopback {

class GameState {
public:
    explicit GameState(const MasterData& master) : master(master) {}

    // Runs f under the lock. When f persisted a change, the call returns once the change is on disk; the
    // wait for the disk happens after the lock is released, so other requests go on meanwhile. When the
    // flush fails, lastFlushFailed() says so on this thread until the next call.
    template <typename F>
    auto locked(F&& f) {
        uint64_t record = 0;
        flushFailed_ = false;
        if constexpr (std::is_void_v<std::invoke_result_t<F&, GameState&>>) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                pendingRecord_ = 0;
                f(*this);
                record = pendingRecord_;
            }
            if (record != 0) flushFailed_ = !journal_.waitDurable(record);
        } else {
            auto result = [&] {
                std::lock_guard<std::mutex> lock(mutex_);
                pendingRecord_ = 0;
                auto value = f(*this);
                record = pendingRecord_;
                return value;
            }();
            if (record != 0) flushFailed_ = !journal_.waitDurable(record);
            return result;
        }
    }
    // The change the last locked() call on this thread made was written but its flush failed: it may be
    // lost, and must not be answered as kept.
    static bool lastFlushFailed() { return flushFailed_; }

    const MasterData& master;
    AccountStore store;
    GameOptions options;

    // Server time in seconds since 1970: the fixed time when one is set, else the system clock.
    int64_t now() const;
    void setFixedTime(std::optional<int64_t> time) { fixedTime_ = time; }

    // Loads the accounts file with its journal and keeps every change from then on; false (nothing
    // changed) when they cannot be read. The file is bounded to maxFileBytes, writing and reading.
    bool openFile(const std::string& path, std::string& error,
                  size_t maxFileBytes = AccountStore::kMaxFileBytes);
    // Writes the accounts whole into the file and closes it (the server stops); false when they could not
    // be written (the journal still holds every change kept).
    bool closeFile();
    // Records what changed in the accounts when a file is open (the enclosing locked() call returns once
    // it is on disk). False when it cannot be kept: the change is undone (the store is what the disk
    // holds, and every Account pointer taken before is void) and must be answered as failed.
    bool persist();
    // While *full is set every write to the accounts file fails as on a full disk (tests).
    void setDiskFull(const std::atomic<bool>* full) { journal_.setDiskFull(full); }
    // Tests: the journal's size that starts a rewrite, and a hook at each step of one.
    void setCompactBytes(uint64_t bytes) { journal_.setCompactBytes(bytes); }
    void setRewriteHook(AccountStoreJournal::RewriteHook hook) { journal_.setRewriteHook(std::move(hook)); }

private:
    std::mutex mutex_;
    AccountStoreJournal journal_;
    uint64_t pendingRecord_ = 0;
    static thread_local bool flushFailed_;
    std::optional<int64_t> fixedTime_;
};

}  // namespace loopback
