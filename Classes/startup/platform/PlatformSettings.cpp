/*
 * Fills the string members of one process-wide settings object from a JSON file. The first
 * getInstance call creates the object and loads the file; loadFile may run again later and
 * overwrites just the fields the new file supplies.
 */
#include "startup/platform/PlatformSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "startup/platform/SessionHooks.h"

namespace {

struct Key {
    const char* name;
    std::string PlatformSettings::*field;
};

// Ties each JSON key to its member; a new setting needs a row here or loadFile passes over it.
const Key kKeys[] = {
    {"accountServiceUrl", &PlatformSettings::accountServiceUrl},
    {"pushServiceUrl", &PlatformSettings::pushServiceUrl},
    {"officialSiteUrl", &PlatformSettings::officialSiteUrl},
    {"memberSiteUrl", &PlatformSettings::memberSiteUrl},
    {"broadcastApplicationId", &PlatformSettings::broadcastApplicationId},
    {"broadcastApplicationSecret", &PlatformSettings::broadcastApplicationSecret},
    {"broadcastPublisherName", &PlatformSettings::broadcastPublisherName},
};

}  // namespace

PlatformSettings& PlatformSettings::getInstance() {
    static PlatformSettings* settings = [] {
        auto* created = new PlatformSettings();
        const char* path = std::getenv("TARVESSA_CONFIG");
        // An empty variable counts as unset. The result is not checked, so after a failed load the
        // fields are simply empty.
        created->loadFile(path != nullptr && *path != '\0' ? path : kDefaultPath);
        return created;
    }();
    return *settings;
}

bool PlatformSettings::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::log("platform settings: cannot read %s", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const engine::VariantMap values = SessionHooks::readJsonObject(text.str());
    if (values.empty()) {
        engine::log("platform settings: %s holds no settings object", path.c_str());
        return false;
    }
    for (const Key& key : kKeys) {
        const engine::Variant& value = engine::valueOf(values, key.name);
        // A value of another type, such as a number, is skipped and the field keeps what it had.
        if (value.getType() == engine::Variant::Type::STRING) this->*key.field = value.asString();
    }
    return true;
}
