/*
 * Hooks into the engine's log for as long as the object lives. The hook and the readers share one
 * list of lines under a mutex, so other threads may log while a test looks at the result.
 */
#pragma once
// Collects the engine's log lines while alive (and keeps them off stderr).
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture() {
        engine::setLogQuiet(true);
        // The hook holds this, so the object must stay at its address; that is why copying is
        // deleted below.
        engine::setLogCapture([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() {
        // Takes the hook away before the members it uses are destroyed.
        engine::setLogCapture({});
        engine::setLogQuiet(false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy, which stays valid while more lines arrive.
        return lines_;
    }
    // How many lines contain `text`.
    size_t count(const std::string& text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace testsupport
