/*
 * Holds the game server's host, body key, application version and exchange time limit behind one
 * mutex. The first getInstance call builds the object and loads the settings file into it;
 * loadFile parses the JSON and passes the values it finds through the public setters, so file
 * values and values set by hand meet the same checks. The getters return copies made under the
 * lock, so a caller's text stays valid while another thread sets a new one.
 */
#include "net/GameServerSettings.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Util/JsonConverter.h"
#include "engine/base/Log.h"
#include "net/BodyCipher.h"

namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::streamoff kMaxFileBytes = 1 << 20;

}  // namespace

GameServerSettings& GameServerSettings::getInstance() {
    // A static's initialiser runs once and other threads wait for it, so none of them gets the
    // settings before the load has been tried. loadFile is called on created, because calling
    // getInstance again in here would re-enter the unfinished initialiser.
    static GameServerSettings* settings = [] {
        auto* created = new GameServerSettings();
        const char* path = std::getenv("TARVESSA_CONFIG");
        created->loadFile(path != nullptr && *path != '\0' ? path : kDefaultPath);
        return created;
    }();
    return *settings;
}

bool GameServerSettings::loadFile(const std::string& path) {
    // Opened at the end so that tellg gives the size before anything is read; the seekg below goes
    // back to the start for the copy.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() > kMaxFileBytes) {
        engine::log("game server settings: cannot read %s", path.c_str());
        return false;
    }
    in.seekg(0);
    std::ostringstream text;
    text << in.rdbuf();
    const engine::VariantMap values = JsonConverter::getInstance()->convertToValueMap(text.str().c_str());
    if (values.empty()) {
        engine::log("game server settings: %s holds no settings object", path.c_str());
        return false;
    }
    auto textOf = [&values](const char* key, std::string& out) {
        const engine::Variant& value = engine::valueOf(values, key);
        if (value.getType() != engine::Variant::Type::STRING) return false;
        out = value.asString();
        return true;
    };
    std::string value;
    if (textOf("gameServerHost", value)) setGameServerHost(value);
    if (textOf("appVersion", value)) setAppVersion(value);
    const engine::Variant& deadline = engine::valueOf(values, "exchangeTimeoutSeconds");
    if (deadline.getType() != engine::Variant::Type::NONE) {
        // JSON numbers are read as doubles: only a whole number of seconds in range is taken.
        const bool number = deadline.getType() == engine::Variant::Type::DOUBLE ||
                            deadline.getType() == engine::Variant::Type::INTEGER;
        const double seconds = number ? deadline.asDouble() : 0.0;
        // The range is tested before the cast, since converting a double too large for int is
        // undefined. 60.0 passes, 1.5 differs from its floor, 0 and 601 fall outside, and a value
        // that is no number fails at once.
        if (!number || seconds != std::floor(seconds) || seconds < 1.0 ||
            seconds > kMaxExchangeTimeoutSeconds || !setExchangeTimeoutSeconds(static_cast<int>(seconds))) {
            engine::log("game server settings: %s holds an exchangeTimeoutSeconds that is not 1 to %d",
                        path.c_str(), kMaxExchangeTimeoutSeconds);
        }
    }
    if (textOf("gameServerKey", value) && !setGameServerKey(value)) {
        engine::log("game server settings: %s holds a gameServerKey that is not 16 characters", path.c_str());
    }
    // Also reached when single values were refused above: those keep their old setting while the
    // others are already stored.
    return true;
}

std::string GameServerSettings::getGameServerHost() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return host_;
}

void GameServerSettings::setGameServerHost(const std::string& host) {
    std::lock_guard<std::mutex> lock(mutex_);
    host_ = host;
}

std::string GameServerSettings::getGameServerKey() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return key_;
}

bool GameServerSettings::setGameServerKey(const std::string& key) {
    if (!BodyCipher::isValidKey(key)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    key_ = key;
    return true;
}

std::string GameServerSettings::getAppVersion() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appVersion_;
}

void GameServerSettings::setAppVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(mutex_);
    appVersion_ = version;
}

int GameServerSettings::getExchangeTimeoutSeconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return exchangeTimeoutSeconds_;
}

bool GameServerSettings::setExchangeTimeoutSeconds(int seconds) {
    if (seconds < 1 || seconds > kMaxExchangeTimeoutSeconds) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    exchangeTimeoutSeconds_ = seconds;
    return true;
}
