#pragma once
// A fresh writable folder for a target that stores settings, made on first use (in memory where the
// system has a folder for it: every save is synced) and removed at exit, with the logs quiet; ends in "/".
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScratchFolder.h"
#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UserDefault.h"

inline const std::string& fuzzWritableFolder() {
    static const std::string path = [] {
        const std::string pattern = fuzzMakeScratchFolder(fuzzInMemoryParent()).string();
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
