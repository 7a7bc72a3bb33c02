/*
 * Hooks the engine's log callback on construction, stores the lines for tests to read or search by
 * substring, and unhooks it on destruction.
 */
#pragma once
// Collects the log lines written while it lives (and keeps them off stderr).
#include <string>
#include <vector>

#include "engine/base/Log.h"

class LogCapture {
public:
    LogCapture() {
        engine::setLogQuiet(true);
        engine::setLogCapture([this](const std::string& line) { lines_.push_back(line); });
    }
    ~LogCapture() {
        engine::setLogCapture({});
        engine::setLogQuiet(false);
    }
    // The callback keeps this object's address, and a copy's destructor would end the first one's
    // capture.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& part) const {
        for (const auto& line : lines_) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    std::vector<std::string> lines_;
};
