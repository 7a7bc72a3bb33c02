#pragma once
// What the loopback server takes from the program's settings file (config/tarvessa.json): the body key
// it shares with the game and the application version it expects. Plain value; copied by its owners.
#include <string>

namespace loopback {

struct ServerSettings {
    static constexpr const char* kDefaultPath = "config/tarvessa.json";

    std::string gameServerKey;  // 16 characters, the AES key of request and reply bodies
    std::string appVersion;

    // Reads the file; false with a reason (the key itself is never part of it) when the file cannot be
    // read, is not a JSON object, or holds no 16-character "gameServerKey".
    static bool load(const std::string& path, ServerSettings& out, std::string& error);
};

}  // namespace loopback
