#pragma once
// One tile layer as read from a map: its name, size in tiles, GIDs row by row from the top, and
// properties. A plain value owned by the map info; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Variant.h"

namespace engine {

struct TMXLayerInfo {
    std::string name;
    int width = 0;
    int height = 0;
    // width x height GIDs, flip bits included; row 0 is the top row.
    std::vector<uint32_t> tiles;
    VariantMap properties;
    bool visible = true;
    uint8_t opacity = 255;
    Vec2 offset;
};

}  // namespace engine
