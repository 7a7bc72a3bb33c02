#pragma once
// The three native functions the game library exports to the host activity. The host calls them on the
// engine's main thread; the texts are the host's strings, valid until the native returns.
#include <string>

namespace platform {

struct HostNatives {
    // Account SDK login result: 0 = the login succeeded.
    void (*sessionQIROonAuthCompleted)(int result, const std::string& token,
                                       const std::string& loginId) = nullptr;
    // Twitter login result: 0 = the login succeeded.
    void (*sessionTwitterLoginCallback)(int result, const std::string& token,
                                        const std::string& secret) = nullptr;
    // End of a video advertisement; flag is the host's boolean (any non-zero value is true).
    void (*sessionShowUnityAdsCallback)(const std::string& placement, unsigned char flag) = nullptr;

    bool operator==(const HostNatives&) const = default;
};

}  // namespace platform
