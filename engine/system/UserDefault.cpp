/*
 * Keeps the settings in a map that is loaded from a property-list file on construction and written
 * back whole after each change. One mutex guards the map and dirty_, and a write happens before
 * the lock is released, so changes reach the file in the order they were made. dirty_ stays set
 * when a write fails, and the next set, delete or flush() then tries again.
 */
#include "engine/system/UserDefault.h"

#include <sys/stat.h>

#include <memory>

#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"
#include "engine/system/PropertyList.h"

namespace engine {

namespace {

// Guards only the pointer below; the settings themselves have their own mutex.
std::mutex instanceMutex;
std::unique_ptr<UserDefault> instance;

}  // namespace

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance) {
        // Uses new because std::make_unique can't reach the private constructor.
        instance.reset(new UserDefault(FileUtils::getInstance()->getWritablePath() + kFileName));
    }
    return instance.get();
}

// Pointers obtained from getInstance() earlier are invalid after this call.
void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    instance.reset();
}

// Loads without taking mutex_, since no other thread can have the object yet.
UserDefault::UserDefault(std::string path) : path_(std::move(path)) {
    load();
}

void UserDefault::load() {
    // Temporary files left by a write that a crash cut short hold nothing the real file lacks.
    const size_t slash = path_.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    const std::string leftoverPrefix = std::string(kFileName) + ".tmp-";
    for (const std::string& name : FileUtils::getInstance()->listFiles(folder)) {
        if (name.compare(0, leftoverPrefix.size(), leftoverPrefix) == 0)
            FileUtils::getInstance()->removeFile(folder + name);
    }
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) return;  // nothing stored yet
    // Checked before reading, so an oversized file is never brought into memory. This and the
    // other early returns leave the map empty and dirty_ false, so the file stays untouched until
    // a setting changes.
    if (static_cast<unsigned long long>(info.st_size) > kMaxFileBytes) {
        log("UserDefault: the settings file is larger than %zu bytes; starting with no settings",
            kMaxFileBytes);
        return;
    }
    const std::string text = FileUtils::getInstance()->getStringFromFile(path_);
    Variant root;
    std::string error;
    // A well-formed list with another root, such as an array, leaves `error` empty, which selects
    // the "not a dictionary" text.
    if (!PropertyList::read(text, root, error) || root.getType() != Variant::Type::MAP) {
        log("UserDefault: the settings file is corrupt (%s); starting with no settings",
            error.empty() ? "not a dictionary" : error.c_str());
        return;
    }
    values_ = std::move(root.asVariantMap());
}

// Call with mutex_ held. The pointer may be used only under that lock, so the getters convert the
// value before they return.
const Variant* UserDefault::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Variant* value = find(key);
    return value ? value->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Variant* value = find(key);
    return value ? value->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Variant* value = find(key);
    return value ? value->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Variant* value = find(key);
    return value ? value->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Variant* value = find(key);
    return value ? value->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    store(key, Variant(value));
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    store(key, Variant(value));
}
// Reals are kept as doubles: that is how the property list gives them back.
void UserDefault::setFloatForKey(const std::string& key, float value) {
    store(key, Variant(static_cast<double>(value)));
}
void UserDefault::setDoubleForKey(const std::string& key, double value) {
    store(key, Variant(value));
}
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    store(key, Variant(value));
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Deleting an absent key writes nothing unless an earlier write is still outstanding.
    if (values_.erase(key) == 0 && !dirty_) return;
    dirty_ = true;
    writeLocked();
}

void UserDefault::store(const std::string& key, Variant value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Variant& slot = values_[key];
    // An unchanged value costs no disk write. While dirty_ is set even an equal value goes on, to
    // retry the failed write.
    if (!dirty_ && slot == value) return;
    slot = std::move(value);
    dirty_ = true;
    writeLocked();
}

// Call with mutex_ held. Only a successful write clears dirty_.
bool UserDefault::writeLocked() {
    std::string text;
    std::string error;
    if (!PropertyList::write(Variant(values_), text, error)) {
        log("UserDefault: cannot encode the settings: %s", error.c_str());
        return false;
    }
    if (!FileUtils::getInstance()->writePrivateFile(text, path_)) return false;
    dirty_ = false;
    return true;
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    // With nothing outstanding this returns true without touching the disk.
    return !dirty_ || writeLocked();
}

}  // namespace engine
