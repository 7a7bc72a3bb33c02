#pragma once
// The settings of the platform sessions, read from the program's settings file (config/tarvessa.json, or
// the file named by $TARVESSA_CONFIG): the account service's base URL, the push-consent host, the
// live-broadcast registration and the official site. The secret is never logged. Loaded on first use;
// the host or a test may load another file or set values. Main thread only.
#include <string>

class PlatformSettings {
public:
    static constexpr const char* kDefaultPath = "config/tarvessa.json";

    // Scheme and host of the account service, e.g. "https://account.example.jp" (no trailing "/").
    std::string accountServiceUrl;
    // Scheme and host of the platform operator's push service.
    std::string pushServiceUrl;
    // Scheme and host of the game's official web pages.
    std::string officialSiteUrl;
    // Scheme and host of the platform operator's member pages (member registration).
    std::string memberSiteUrl;
    std::string broadcastApplicationId;
    std::string broadcastApplicationSecret;
    // The publisher's name, the last tag of a broadcast.
    std::string broadcastPublisherName;

    static PlatformSettings& getInstance();

    // Takes the keys the file has; a missing or malformed file changes nothing. True when it was read.
    bool loadFile(const std::string& path);

private:
    PlatformSettings() = default;
};
