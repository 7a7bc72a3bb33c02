/*
 * Ties the accounts in memory to their journal: openFile() fills the store, persist() appends
 * changes and leaves the record number for locked() to wait on, and closeFile() forces a last
 * compaction.
 */
#include "server/GameState.h"

#include <chrono>

namespace loopback {

int64_t GameState::now() const {
    if (fixedTime_) return *fixedTime_;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

thread_local bool GameState::flushFailed_ = false;

bool GameState::openFile(const std::string& path, std::string& error, size_t maxFileBytes) {
    AccountStore loaded;
    loaded.setMaxFileBytes(maxFileBytes);
    // The journal reads into a local store, so a failed open leaves the accounts in use untouched.
    if (!journal_.open(path, loaded, error)) return false;
    store = std::move(loaded);
    return true;
}

bool GameState::closeFile() {
    if (!journal_.isOpen()) return true;
    const bool appended = journal_.append(store).has_value();
    const bool saved = journal_.compactIfDue(store, true);
    journal_.close();
    return appended && saved;
}

bool GameState::persist() {
    if (!journal_.isOpen()) return true;
    const std::optional<uint64_t> record = journal_.append(store);
    if (!record) return false;
    // A zero record keeps the number an earlier persist() left in this locked() call.
    if (*record != 0) pendingRecord_ = *record;
    // A compaction that fails leaves every change in the journal; the next one tries again.
    journal_.compactIfDue(store);
    return true;
}

}  // namespace loopback
