#include "server/FaultTable.h"

namespace loopback {

void FaultTable::set(const std::string& command, const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[command] = fault;
}

void FaultTable::clear(const std::string& command) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.erase(command);
}

void FaultTable::clearAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::optional<Fault> FaultTable::take(const std::string& command) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = faults_.find(command);
    // "*" stands for every game-API command; account-service paths ("/gamekxapi/...") are named one by one.
    if (found == faults_.end() && !command.starts_with('/')) found = faults_.find("*");
    if (found == faults_.end()) return std::nullopt;
    // A request it lets pass is untouched, "*" included: the command's own fault stands for it.
    if (found->second.skip > 0) {
        --found->second.skip;
        return std::nullopt;
    }
    const Fault fault = found->second;
    if (found->second.times > 0 && --found->second.times == 0) faults_.erase(found);
    return fault;
}

}  // namespace loopback
