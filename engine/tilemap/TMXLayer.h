#pragma once
// One tile layer of a TMXTiledMap: GIDs by (column, row from the top), with their flip bits, the
// tileset the layer draws from, and the layer's properties. Tiles are data only (no node per tile).
// Coordinates outside the layer read as GID 0; writes there are ignored with a log line. Owned by its
// map. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"
#include "engine/tilemap/TMXLayerInfo.h"
#include "engine/tilemap/TMXTileFlags.h"
#include "engine/tilemap/TMXTilesetInfo.h"

namespace engine {

class TMXLayer : public Node {
public:
    // `tileset` is the set the layer draws from (its first non-empty tile's set in a map).
    static TMXLayer* create(const TMXTilesetInfo& tileset, TMXLayerInfo layerInfo, const Size& mapTileSize);
    bool initWithInfo(const TMXTilesetInfo& tileset, TMXLayerInfo layerInfo, const Size& mapTileSize);
    std::string getDescription() const override { return "TMXLayer"; }

    const std::string& getLayerName() const { return layerName_; }
    void setLayerName(const std::string& name) { layerName_ = name; }
    // In tiles.
    const Size& getLayerSize() const { return layerSize_; }
    // In map pixels.
    const Size& getMapTileSize() const { return mapTileSize_; }
    // Never nullptr (a map without tilesets gives an empty set of the map's tile size).
    const TMXTilesetInfo* getTileSet() const { return &tileset_; }
    // The tileset's picture through the texture cache (loaded on first use); nullptr when the set names
    // no picture.
    Texture2D* getTexture() const;

    // The GID at (column, row from the top) without flip bits, and the flip bits into `flags` when
    // given; 0 (and no flags) outside the layer.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags = nullptr) const;
    // Stores `gid` (its own flip bits kept); the second form replaces the flip bits with `flags`.
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags);
    void removeTileAt(const Vec2& tileCoordinate);
    // Lower-left corner of the tile in the layer's space (points).
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;
    // Every GID, flip bits included, row by row from the top.
    const std::vector<uint32_t>& getTiles() const { return tiles_; }

    const VariantMap& getProperties() const { return properties_; }
    // Variant::Null when absent.
    const Variant& getProperty(const std::string& name) const { return valueOf(properties_, name); }

protected:
    TMXLayer() = default;

private:
    // The index of a tile coordinate, or -1 outside the layer.
    long indexOf(const Vec2& tileCoordinate) const;

    std::string layerName_;
    Size layerSize_;
    Size mapTileSize_;
    TMXTilesetInfo tileset_;
    std::vector<uint32_t> tiles_;
    VariantMap properties_;
    mutable RefPtr<Texture2D> texture_;
};

}  // namespace engine
