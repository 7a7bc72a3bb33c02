#pragma once
// Work handed to the main thread from any thread (HTTP completions, cache loads, platform callbacks).
// post() is thread-safe; drain() runs on the main thread once per frame, first thing in the frame.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue& getInstance();

    void post(std::function<void()> task);
    // Runs the tasks posted before the call, in posting order; tasks they post wait for the next drain.
    // Returns how many ran.
    size_t drain();
    size_t pending() const;
    // Drops every waiting task without running it (test teardown).
    void discardAll();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
