/*
 * Keeps three device strings in one process-wide record and reads or writes them under its mutex.
 * The public getters and setters go through two helpers that take the field as a member pointer.
 * Filling from the system and resetting use the same setters, so each field changes under its own
 * lock, not all three at once.
 */
#include "engine/system/Device.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

constexpr const char* kDefaultLanguage = "ja";

struct Facts {
    std::mutex mutex;
    std::string language = kDefaultLanguage;
    std::string osVersion;
    std::string model;
};

Facts& facts() {
    static Facts f;
    return f;
}

// Returns a copy made under the lock, so the caller never holds a reference to a string another
// thread may be changing.
std::string read(std::string Facts::*field) {
    Facts& f = facts();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.*field;
}

void write(std::string Facts::*field, const std::string& value) {
    Facts& f = facts();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.*field = value;
}

}  // namespace

std::string Device::getLanguageCode() {
    return read(&Facts::language);
}
void Device::setLanguageCode(const std::string& code) {
    write(&Facts::language, code);
}
std::string Device::getOSVersion() {
    return read(&Facts::osVersion);
}
void Device::setOSVersion(const std::string& version) {
    write(&Facts::osVersion, version);
}
std::string Device::getDeviceModel() {
    return read(&Facts::model);
}
void Device::setDeviceModel(const std::string& model) {
    write(&Facts::model, model);
}

std::string Device::languageFromLocale(const std::string& locale) {
    std::string language;
    for (char c : locale) {
        // The language ends at the first separator: "en_US.UTF-8" gives "en" and "pt-BR" gives
        // "pt". Any other character that is not a letter voids the whole name.
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (language.size() < 2 || language.size() > 3 || language == "c" || language == "posix") return "";
    return language;
}

void Device::readFromSystem() {
    std::string language;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty decides, even if it names no language: with
        // LC_ALL=C and LANG=en_US the default is used.
        if (value && *value) {
            language = languageFromLocale(value);
            break;
        }
    }
    setLanguageCode(language.empty() ? kDefaultLanguage : language);
    struct utsname system {};
    // If uname fails, the earlier version and model stay.
    if (::uname(&system) == 0) {
        setOSVersion(std::string(system.sysname) + " " + system.release);
        setDeviceModel(system.machine);
    }
}

void Device::reset() {
    setLanguageCode(kDefaultLanguage);
    setOSVersion("");
    setDeviceModel("");
}

}  // namespace engine
