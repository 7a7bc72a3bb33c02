#pragma once
// The faults set per command. Owned by the game API; any thread may call it (one mutex).
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/Fault.h"

namespace loopback {

class FaultTable {
public:
    void set(const std::string& command, const Fault& fault);
    void clear(const std::string& command);
    void clearAll();
    // The fault that hits this request, if any (the command's own before "*"; "*" never hits an
    // account-service path, which starts with "/"); counts one use of it, or one request let through while it
    // skips.
    std::optional<Fault> take(const std::string& command);

private:
    std::mutex mutex_;
    std::map<std::string, Fault> faults_;
};

}  // namespace loopback
