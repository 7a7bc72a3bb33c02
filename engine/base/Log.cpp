#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    FILE* file = nullptr;
    std::function<void(const std::string&)> hook;
    bool quiet = false;
    // Whether any of the three takes lines; read without the lock so a line nobody takes costs nothing.
    std::atomic<bool> listening{true};

    // Call with the mutex held.
    void update() {
        listening.store(!quiet || file != nullptr || static_cast<bool>(hook), std::memory_order_relaxed);
    }
};

// Never destroyed: the HTTP and worker threads may still log while the process exits.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

}  // namespace

void logLine(const std::string& line) {
    LogState& s = state();
    if (!s.listening.load(std::memory_order_relaxed)) return;
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.quiet) std::fprintf(stderr, "%s\n", line.c_str());
        if (s.file) {
            std::fprintf(s.file, "%s\n", line.c_str());
            std::fflush(s.file);
        }
        hook = s.hook;
    }
    if (hook) hook(line);
}

void log(const char* format, ...) {
    if (!state().listening.load(std::memory_order_relaxed)) return;
    // Formatted once: into a stack buffer, or again into the string when the line is longer.
    char buffer[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer) {
        line.assign(buffer, static_cast<size_t>(length));
    } else if (length > 0) {
        line.resize(static_cast<size_t>(length));
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    }
    va_end(args);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    logLine(line);
}

void setLogFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    s.update();
}

void setLogCapture(std::function<void(const std::string&)> hook) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hook = std::move(hook);
    s.update();
}

void setLogQuiet(bool quiet) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.quiet = quiet;
    s.update();
}

}  // namespace engine
