#pragma once
// Where the game server is and how its bodies are keyed: the host (with an optional port), the 16-character
// body key and the application version, read from the program's settings file (config/tarvessa.json, or the
// file named by $TARVESSA_CONFIG) on first use; the host or a test may load another file or set values.
// The key is never logged. One instance, never destroyed; any thread may call it (the transport's worker
// reads the key while it encrypts).
#include <mutex>
#include <string>

class GameServerSettings {
public:
    static constexpr const char* kDefaultPath = "config/tarvessa.json";
    static constexpr int kDefaultExchangeTimeoutSeconds = 60;
    static constexpr int kMaxExchangeTimeoutSeconds = 600;

    static GameServerSettings& getInstance();

    // Takes the keys the file has ("gameServerHost", "gameServerKey", "appVersion",
    // "exchangeTimeoutSeconds"); a missing or malformed file, a key that is not 16 characters or a time out
    // of range changes nothing of that value. True when the file was read.
    bool loadFile(const std::string& path);

    // Host name or address with an optional ":port", e.g. "127.0.0.1:8080"; the base URL is built on it.
    std::string getGameServerHost() const;
    void setGameServerHost(const std::string& host);
    // The AES-128 key of request and reply bodies: 16 bytes. Empty until set or read.
    std::string getGameServerKey() const;
    // False (nothing changed) unless the key is exactly 16 characters.
    bool setGameServerKey(const std::string& key);
    std::string getAppVersion() const;
    void setAppVersion(const std::string& version);
    // The whole time one exchange with the game server may take, from its start ("exchangeTimeoutSeconds",
    // 1 to 600); false (nothing changed) for a value out of that range.
    int getExchangeTimeoutSeconds() const;
    bool setExchangeTimeoutSeconds(int seconds);

private:
    GameServerSettings() = default;

    mutable std::mutex mutex_;
    std::string host_;
    std::string key_;
    std::string appVersion_;
    int exchangeTimeoutSeconds_ = kDefaultExchangeTimeoutSeconds;
};
