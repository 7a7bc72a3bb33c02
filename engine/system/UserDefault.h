#pragma once
// Stored settings: string-keyed texts, integers, booleans and reals that survive a restart. One instance,
// kept in the writable folder as "UserDefault.plist", a property list whose root is a dictionary.
// Every set and delete writes the file through at once (owner-only, temporary file, forced to disk,
// renamed over the old one), so a crash leaves the old or the new settings, never a part; flush() writes
// again only when an earlier write failed. A missing file is an empty store; a corrupt one is reported
// once and read as empty (the next write replaces it). Safe from any thread.
#include <mutex>
#include <string>

#include "engine/base/Variant.h"

namespace engine {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.plist";
    // A settings file above this size counts as corrupt.
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;

    // Created on first call from the writable folder as it is then.
    static UserDefault* getInstance();
    // Drops the instance; the next getInstance() reads the file again (tests, a changed writable folder).
    static void destroyInstance();

    // A key never written (or deleted) gives the default. A value of another kind converts as Variant does.
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the settings if a write is outstanding; true when the file holds them.
    bool flush();

    const std::string& getFilePath() const { return path_; }

private:
    explicit UserDefault(std::string path);
    void load();
    void store(const std::string& key, Variant value);
    bool writeLocked();
    const Variant* find(const std::string& key) const;

    const std::string path_;
    mutable std::mutex mutex_;
    VariantMap values_;
    bool dirty_ = false;
};

}  // namespace engine
