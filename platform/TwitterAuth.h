#pragma once
// The Twitter login that the host activity runs. Owned by the host activity that forwards to it; main
// thread only. The result arrives later, on the main thread, through the completion.
#include <functional>
#include <string>

namespace platform {

struct TwitterAuthResult {
    // 0 = the login succeeded.
    int result = 0;
    std::string token;
    std::string secret;
};

class TwitterAuth {
public:
    static constexpr int kResultOk = 0;
    static constexpr int kResultFailed = 1;
    static constexpr int kResultNotAvailable = 3;

    using Completion = std::function<void(const TwitterAuthResult&)>;

    virtual ~TwitterAuth() = default;
    virtual void login(Completion done) = 0;
};

}  // namespace platform
