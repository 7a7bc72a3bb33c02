#pragma once
// Reads the frames of a property-list sprite sheet (formats 0 to 3: "frames" and "metadata"
// dictionaries, rectangles written "{{x,y},{w,h}}") from the sheet's root dictionary. Measures stay in
// pixels as the sheet gives them. A frame entry that is not well formed is skipped and counted.
// Stateless; safe from any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Variant.h"

namespace engine {

class SpriteSheetReader {
public:
    static constexpr size_t kMaxFrames = 65536;

    struct Frame {
        std::string name;
        Rect rect;  // in the sheet's picture, top-left origin, unrotated size
        bool rotated = false;
        Vec2 offset;
        Size sourceSize;
        std::vector<std::string> aliases;
    };

    struct Sheet {
        int format = 0;
        // The picture named by the metadata ("" when it names none).
        std::string textureFileName;
        // Sorted by name.
        std::vector<Frame> frames;
        size_t skippedFrames = 0;
    };

    // False, with the reason in `error`, when `root` has no "frames" dictionary, the format is not 0 to
    // 3, or there are more than kMaxFrames frames.
    static bool read(const VariantMap& root, Sheet& out, std::string& error);

    // "{x,y}" and "{{x,y},{w,h}}" with finite numbers (sizes not negative); false otherwise.
    static bool parseVec2(std::string_view text, Vec2& out);
    static bool parseSize(std::string_view text, Size& out);
    static bool parseRect(std::string_view text, Rect& out);
};

}  // namespace engine
