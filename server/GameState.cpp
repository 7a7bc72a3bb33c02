#include "server/GameState.h"

#include <chrono>
#include <cstdio>

namespace loopback {

int64_t GameState::now() const {
    if (fixedTime_) return *fixedTime_;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool GameState::openFile(const std::string& path, std::string& error) {
    AccountStore loaded;
    if (!loaded.load(path, error)) return false;
    store = std::move(loaded);
    path_ = path;
    return true;
}

void GameState::persist() {
    if (path_.empty()) return;
    std::string error;
    if (!store.save(path_, error)) std::fprintf(stderr, "tarvessa-server: %s\n", error.c_str());
}

}  // namespace loopback
