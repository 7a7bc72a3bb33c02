#pragma once
// One tileset of a tile map as read from the map (or its external .tsx): where its GIDs start, its tile
// geometry and its picture. A plain value owned by the map info; any thread.
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

struct TMXTilesetInfo {
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;
    float spacing = 0.0f;
    float margin = 0.0f;
    Vec2 tileOffset;
    // Picture path resolved against the map's folder ("mapData/chips.png"); "" when the set has none.
    std::string sourceImage;
    // Picture size in pixels: from the <image> element, else filled in from the picture by the map.
    Size imageSize;
    // Tiles per row as the file declares it (0 when absent: derived from imageSize).
    int columns = 0;
    int tileCount = 0;

    // Tiles per picture row: the declared column count, else what fits in imageSize, at least 1.
    int tilesPerRow() const;
    // The rectangle of `gid` (flip bits ignored) in the picture, in pixels, top-left origin.
    Rect getRectForGID(uint32_t gid) const;
};

}  // namespace engine
