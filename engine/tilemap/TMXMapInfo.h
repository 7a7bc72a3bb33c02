#pragma once
// Everything a TMX file holds, as plain data: map geometry, properties, tilesets, tile layers, object
// groups and tile properties by GID. Produced by TMXReader and then owned by one TMXTiledMap; any
// thread until handed to the map.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "engine/tilemap/TMXLayerInfo.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTilesetInfo.h"

namespace engine {

struct TMXMapInfo {
    std::string orientation = "orthogonal";
    // In tiles.
    Size mapSize;
    // In map pixels.
    Size tileSize;
    VariantMap properties;
    // In file order (ascending firstGid in well-formed maps).
    std::vector<TMXTilesetInfo> tilesets;
    std::vector<TMXLayerInfo> layers;
    std::vector<RefPtr<TMXObjectGroup>> objectGroups;
    // Properties of tiles that declare any, keyed by GID (firstGid + local id); values are strings.
    std::unordered_map<uint32_t, VariantMap> tileProperties;
};

}  // namespace engine
