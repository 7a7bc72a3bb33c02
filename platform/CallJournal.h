#pragma once
// The ordered record of every call the fakes receive, shared by all fakes of one FakePlatform, so a test can
// check the order of calls across services. Owned by FakePlatform; main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CallJournal {
public:
    struct Entry {
        std::string service;
        std::string call;
        std::vector<std::string> args;
        // "service.call(arg1, arg2)".
        std::string text() const;
    };

    void record(std::string service, std::string call, std::vector<std::string> args = {});
    void clear();

    const std::vector<Entry>& entries() const { return entries_; }
    // "service.call" of every entry, in order.
    std::vector<std::string> calls() const;
    // The entries of one call, in order.
    std::vector<Entry> find(std::string_view service, std::string_view call) const;
    size_t count(std::string_view service, std::string_view call) const;

private:
    std::vector<Entry> entries_;
};

}  // namespace platform
