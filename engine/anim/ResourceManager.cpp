/*
 * Loads project files and keeps them under a key taken from the file name. addData() derives the
 * key, finds the file, checks its size, parses it and requests its sprite sheet; getProject() then
 * hands out shared pointers. A failed load leaves a null entry, so a known key does not prove a
 * usable project.
 */
#include "engine/anim/ResourceManager.h"

#include <filesystem>
#include <system_error>

#include "engine/anim/ProjectLoader.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/system/FileUtils.h"

namespace ss {

ResourceManager* ResourceManager::getInstance() {
    // Never deleted, so it stays usable while static objects are destroyed at exit.
    static ResourceManager* instance = new ResourceManager();
    return instance;
}

std::string ResourceManager::dataKeyOf(const std::string& dataPath) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    std::string name = dataPath.substr(dataPath.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    // "anim/hero.v2.json" gives "hero.v2"; ".json" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ResourceManager::addData(const std::string& dataPath) {
    std::string key = dataKeyOf(dataPath);
    if (key.empty()) {
        engine::log("ss::ResourceManager: no project name in \"%s\"", dataPath.c_str());
        return "";
    }
    // Files of the same name in different folders share a key; the second is not loaded.
    if (isDataKeyExists(key)) return "";
    std::shared_ptr<const ProjectData> project;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(dataPath);
    std::error_code ec;
    if (fullPath.empty()) {
        engine::log("ss::ResourceManager: no project file \"%s\"", dataPath.c_str());
    } else if (std::filesystem::file_size(fullPath, ec) > ProjectLoader::kMaxBytes && !ec) {
        engine::log("ss::ResourceManager: project \"%s\" refused: larger than %zu bytes", dataPath.c_str(),
                    ProjectLoader::kMaxBytes);
    } else {
        std::string error;
        project = ProjectLoader::parse(files->getStringFromFile(fullPath), &error);
        if (!project)
            engine::log("ss::ResourceManager: project \"%s\" refused: %s", dataPath.c_str(), error.c_str());
        else if (!project->cellSheet.empty())
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(project->cellSheet);
    }
    // Registered even when unusable: the key is taken and the file is not read or reported again.
    projects_.emplace(key, std::move(project));
    return key;
}

void ResourceManager::removeData(const std::string& dataKey) {
    // A player holding the shared pointer keeps its project alive.
    projects_.erase(dataKey);
}

void ResourceManager::removeAllData() {
    projects_.clear();
}

std::shared_ptr<const ProjectData> ResourceManager::getProject(const std::string& dataKey) const {
    auto it = projects_.find(dataKey);
    return it == projects_.end() ? nullptr : it->second;
}

}  // namespace ss
