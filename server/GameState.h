#pragma once
// The loopback server's mutable state behind one mutex: the accounts, the switches and the clock, with the
// accounts file they are saved to. Shared by the game API and the account service; every access goes
// through locked(), from any of the HTTP worker threads or a test's thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "server/AccountStore.h"
#include "server/GameOptions.h"
#include "server/MasterData.h"

namespace loopback {

class GameState {
public:
    explicit GameState(const MasterData& master) : master(master) {}

    template <typename F>
    auto locked(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(*this);
    }

    const MasterData& master;
    AccountStore store;
    GameOptions options;

    // Server time in seconds since 1970: the fixed time when one is set, else the system clock.
    int64_t now() const;
    void setFixedTime(std::optional<int64_t> time) { fixedTime_ = time; }

    // Loads the accounts file and saves to it from then on; false (nothing changed) when it cannot be read.
    bool openFile(const std::string& path, std::string& error);
    // Saves the accounts when a file is open; a failure is reported on stderr and the run goes on.
    void persist();

private:
    std::mutex mutex_;
    std::string path_;
    std::optional<int64_t> fixedTime_;
};

}  // namespace loopback
