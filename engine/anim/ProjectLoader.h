#pragma once
// Reads the JSON form of an animation project (docs/ASSETS.md, "Animation project") into ProjectData.
// Stateless; callable from any thread. A file that breaks any rule or limit is refused as a whole.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/ProjectData.h"

namespace ss {

class ProjectLoader {
public:
    static constexpr size_t kMaxBytes = 8u << 20;
    static constexpr int kVersion = 1;
    static constexpr size_t kMaxNameLength = 256;
    static constexpr size_t kMaxParts = 1024;
    static constexpr size_t kMaxCellMaps = 1024;
    static constexpr size_t kMaxCellsPerMap = 4096;
    static constexpr size_t kMaxAnimations = 4096;
    static constexpr int kMaxFrameCount = 100000;
    static constexpr double kMaxFps = 1000.0;
    static constexpr size_t kMaxUserDataPerAnimation = 65536;
    static constexpr double kMaxCoordinate = 1.0e6;

    // The project, or null with a one-line reason (naming the offending member) in *error.
    static std::shared_ptr<const ProjectData> parse(std::string_view text, std::string* error);
};

}  // namespace ss
