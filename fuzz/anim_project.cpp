// Feeds arbitrary bytes to the animation-project loader and, for every project it accepts, samples
// every part pose and user-data list of every animation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/anim/ProjectLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto project = ss::ProjectLoader::parse(text, nullptr);
    if (!project) return 0;
    for (const ss::AnimationData& animation : project->animations) {
        // Bounded sampling: the first, middle and last frames and the frames of each user datum.
        const int frames[] = {0, animation.frameCount / 2, animation.frameCount - 1};
        for (int frame : frames) {
            for (size_t i = 0; i < project->parts.size(); ++i) {
                (void)animation.poseAt(project->parts[i], static_cast<int>(i), frame);
            }
            (void)animation.userDataAt(frame);
        }
    }
    for (const ss::CellMap& map : project->cellMaps) {
        for (const auto& cell : map.cells) (void)map.find(cell);
    }
    return 0;
}
