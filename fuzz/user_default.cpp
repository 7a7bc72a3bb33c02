// The stored-settings file on hostile bytes: loading never crashes, and the store keeps working (a value
// set afterwards survives a reload).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UserDefault.h"

namespace {

const std::string& folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvessa-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        engine::setLogQuiet(true);
        engine::FileUtils::getInstance()->setWritablePath(pattern);
        std::atexit([] {
            engine::UserDefault::destroyInstance();
            std::error_code ignored;
            std::filesystem::remove_all(engine::FileUtils::getInstance()->getWritablePath(), ignored);
        });
        return pattern + "/";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string settingsPath = folder() + engine::UserDefault::kFileName;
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
