#pragma once
// A throw-away application package for the animation tests: files written into a fresh temporary
// folder that becomes the engine's package root, with the catalogue, the loaded projects and the
// search paths cleared before and after. Also small writers for list files and projects.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "engine/anim/ResourceManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/system/FileUtils.h"

namespace animtest {

inline void resetAnimationState() {
    AnimeManager::getInstance()->resetForTesting();
    ss::ResourceManager::getInstance()->removeAllData();
    engine::FileUtils::getInstance()->resetForTesting();
    engine::AudioEngine::getInstance()->reset();
    Kob_SoundManager::ResetSoundEffectsNum();
}

class TempPackage {
public:
    TempPackage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvessa-anim-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        resetAnimationState();
        engine::FileUtils::getInstance()->setPackageRoot(root_);
    }
    ~TempPackage() {
        resetAnimationState();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempPackage(const TempPackage&) = delete;
    TempPackage& operator=(const TempPackage&) = delete;

    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// The fixture package under assets/, with the catalogue and loaded projects cleared around it.
class AssetsPackage {
public:
    AssetsPackage() {
        resetAnimationState();
        engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_ASSETS_DIR);
    }
    ~AssetsPackage() { resetAnimationState(); }
    AssetsPackage(const AssetsPackage&) = delete;
    AssetsPackage& operator=(const AssetsPackage&) = delete;
};

// "h1,h2\nv1,v2\n..." from a header and rows of fields.
inline std::string csv(std::initializer_list<std::string> header,
                       const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    bool first = true;
    for (const std::string& column : header) {
        text += (first ? "" : ",") + column;
        first = false;
    }
    text += "\n";
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + row[i];
        text += "\n";
    }
    return text;
}

// One animation list row: name, file, cell, type, anime_type, anime.
struct ListRow {
    std::string file;
    std::string cell = "none";
    int type = 0;
    int kind = 0;
    std::string names{};
};

inline std::string listCsv(const std::vector<ListRow>& rows) {
    std::vector<std::vector<std::string>> fields;
    for (const ListRow& row : rows) {
        fields.push_back({"label_" + row.file, row.file, row.cell, std::to_string(row.type),
                          std::to_string(row.kind), row.names.empty() ? row.file + ".csv" : row.names});
    }
    return csv({"name", "file", "cell", "type", "anime_type", "anime"}, fields);
}

struct UserDatum {
    int frame;
    int integer;
    std::string text;
};

struct AnimationSpec {
    std::string name;
    int frames = 10;
    std::vector<UserDatum> userData;
};

// A project JSON with the given parts (all hung on the player), cell maps as "name": [cells] members and
// animations at 60 frames per second, so that one 1/60 s frame advances one animation frame.
inline std::string projectJson(const std::vector<std::string>& parts, const std::string& cellMaps,
                               const std::vector<AnimationSpec>& animations) {
    std::string text = R"({"version": 1, "cellMaps": {)" + cellMaps + R"(}, "parts": [)";
    for (size_t i = 0; i < parts.size(); ++i) {
        text += (i ? ", " : "") + std::string(R"({"name": ")") + parts[i] + R"(", "parent": -1})";
    }
    text += R"(], "animations": [)";
    for (size_t i = 0; i < animations.size(); ++i) {
        const AnimationSpec& a = animations[i];
        text += (i ? ", " : "") + std::string(R"({"name": ")") + a.name + R"(", "frameCount": )" +
                std::to_string(a.frames) + R"(, "fps": 60, "userData": [)";
        for (size_t k = 0; k < a.userData.size(); ++k) {
            const UserDatum& d = a.userData[k];
            text += (k ? ", " : "") + std::string(R"({"frame": )") + std::to_string(d.frame) +
                    R"(, "integer": )" + std::to_string(d.integer) + R"(, "text": ")" + d.text + R"("})";
        }
        text += "]}";
    }
    return text + "]}";
}

// A kind-0 animation name list of the given names.
inline std::string nameList(const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& name : names) rows.push_back({name});
    return csv({"anime_name"}, rows);
}

}  // namespace animtest
