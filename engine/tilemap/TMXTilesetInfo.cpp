/*
 * Finds a tile's rectangle in its tileset picture by splitting the GID's offset from firstGid into
 * column and row.
 */
#include "engine/tilemap/TMXTilesetInfo.h"

#include <algorithm>

#include "engine/tilemap/TMXTileFlags.h"

namespace engine {

int TMXTilesetInfo::tilesPerRow() const {
    if (columns > 0) return columns;
    float step = tileSize.width + spacing;
    if (step <= 0.0f) return 1;
    // The last tile has no spacing after it, so one is added back: width 138, margin 1, spacing 2,
    // tiles of 32 give 138 / 34, so 4. The bounds keep the cast valid and the divisor nonzero.
    float fit = (imageSize.width - margin * 2.0f + spacing) / step;
    return fit >= 1.0f && fit < 1e6f ? static_cast<int>(fit) : 1;
}

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
    gid &= kTMXFlippedMask;
    uint32_t local = gid >= firstGid ? gid - firstGid : 0;
    auto perRow = static_cast<uint32_t>(tilesPerRow());
    float x = static_cast<float>(local % perRow) * (tileSize.width + spacing) + margin;
    float y = static_cast<float>(local / perRow) * (tileSize.height + spacing) + margin;
    return {x, y, tileSize.width, tileSize.height};
}

}  // namespace engine
