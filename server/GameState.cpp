#include "server/GameState.h"

#include <chrono>

namespace loopback {

int64_t GameState::now() const {
    if (fixedTime_) return *fixedTime_;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool GameState::openFile(const std::string& path, std::string& error) {
    AccountStore loaded;
    if (!journal_.open(path, loaded, error)) return false;
    store = std::move(loaded);
    return true;
}

void GameState::closeFile() {
    if (!journal_.isOpen()) return;
    journal_.append(store);
    journal_.compactIfDue(store, true);
    journal_.close();
}

void GameState::persist() {
    if (!journal_.isOpen()) return;
    const uint64_t record = journal_.append(store);
    if (record != 0) pendingRecord_ = record;
    journal_.compactIfDue(store);
}

}  // namespace loopback
