#pragma once
// Collects the engine's log lines written while it lives, from any thread (and keeps them off stderr).
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture() {
        engine::setLogQuiet(true);
        engine::setLogCapture([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() {
        engine::setLogCapture({});
        engine::setLogQuiet(false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // How many lines contain `part` (long, so it compares cleanly with int and unsigned counts).
    long count(const std::string& part) const {
        long n = 0;
        for (const auto& line : lines()) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    bool contains(const std::string& part) const { return count(part) > 0; }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace testsupport

using testsupport::LogCapture;
