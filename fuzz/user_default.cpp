// The stored-settings file on hostile bytes: loading never crashes, and the store keeps working (a value
// set afterwards survives a reload).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "WritableFolder.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string settingsPath = fuzzWritableFolder() + engine::UserDefault::kFileName;
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance()->writeStringToFile(
        std::string(reinterpret_cast<const char*>(data), size), settingsPath);
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->getStringForKey("token");
    settings->getIntegerForKey("volumeBgm", 5);
    settings->getBoolForKey("isMuteBgm");
    settings->getDoubleForKey("d");
    settings->setStringForKey("fuzz-check", "kept");
    engine::UserDefault::destroyInstance();
    if (engine::UserDefault::getInstance()->getStringForKey("fuzz-check") != "kept") std::abort();
    return 0;
}
