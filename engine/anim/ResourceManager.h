#pragma once
// The registry of loaded animation projects, by data key (the project file's base name). The kit's
// default instance is a singleton that lives for the whole process; players share its projects
// read-only and keep a project they show alive after removeData. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/anim/ProjectData.h"

namespace ss {

class ResourceManager {
public:
    static ResourceManager* getInstance();

    ResourceManager() = default;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Registers the project file at `dataPath` (found through the engine's search paths) under its
    // base name without directory and extension and returns that key; returns "" without reading the
    // file when the key is already registered. A missing or refused file logs one line and is still
    // registered, as a project without animations, so that it is neither read nor reported again. A
    // project naming a cell sheet has its frames added to the sprite-frame cache.
    std::string addData(const std::string& dataPath);
    // Drops the project registered under the key; unknown keys change nothing.
    void removeData(const std::string& dataKey);
    void removeAllData();

    bool isDataKeyExists(const std::string& dataKey) const { return projects_.count(dataKey) != 0; }
    // The project under the key; null for an unknown key or a file that could not be loaded.
    std::shared_ptr<const ProjectData> getProject(const std::string& dataKey) const;

    // "res/ssbp/town_01.ssbp" -> "town_01".
    static std::string dataKeyOf(const std::string& dataPath);

private:
    std::unordered_map<std::string, std::shared_ptr<const ProjectData>> projects_;
};

}  // namespace ss
