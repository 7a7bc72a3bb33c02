/*
 * Turns one parsed layer into a node whose GIDs sit in a flat array, row 0 at the top, while node
 * space counts upward from the bottom. Reads and writes of tiles both go through indexOf, which
 * relies on initWithInfo having checked that the array holds exactly width x height entries. Map
 * pixels become points by dividing by the director's content scale.
 */
#include "engine/tilemap/TMXLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/TextureCache.h"

namespace engine {

namespace {

// A zero, negative or NaN scale counts as 1, since callers divide by the result.
float contentScale() {
    float scale = Director::getInstance()->getContentScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

}  // namespace

TMXLayer* TMXLayer::create(const TMXTilesetInfo& tileset, TMXLayerInfo layerInfo, const Size& mapTileSize) {
    auto* layer = new TMXLayer();
    if (!layer->initWithInfo(tileset, std::move(layerInfo), mapTileSize)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TMXLayer::initWithInfo(const TMXTilesetInfo& tileset, TMXLayerInfo layerInfo, const Size& mapTileSize) {
    if (!Node::init()) return false;
    // Negative sizes become 0 before the cast, which would otherwise wrap them to huge counts.
    const size_t count = static_cast<size_t>(std::max(0, layerInfo.width)) *
                         static_cast<size_t>(std::max(0, layerInfo.height));
    if (layerInfo.tiles.size() != count) return false;
    layerName_ = layerInfo.name;
    layerSize_ = {static_cast<float>(layerInfo.width), static_cast<float>(layerInfo.height)};
    mapTileSize_ = mapTileSize;
    tileset_ = tileset;
    tiles_ = std::move(layerInfo.tiles);
    properties_ = std::move(layerInfo.properties);
    setVisible(layerInfo.visible);
    setOpacity(layerInfo.opacity);
    const float scale = contentScale();
    // Layer offsets grow downward and node y grows upward, hence the sign: offset (8, 16) at scale
    // 2 gives position (4, -8).
    setPosition(Vec2(layerInfo.offset.x, -layerInfo.offset.y) / scale);
    setContentSize(Size(layerSize_.width * mapTileSize_.width, layerSize_.height * mapTileSize_.height) /
                   scale);
    return true;
}

Texture2D* TMXLayer::getTexture() const {
    if (!texture_ && !tileset_.sourceImage.empty())
        texture_ = TextureCache::getInstance()->addImage(tileset_.sourceImage);
    return texture_.get();
}

long TMXLayer::indexOf(const Vec2& p) const {
    // NaN would pass the range test below, as its comparisons are false, and reach the integer
    // casts.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
    // Flooring first makes -0.5 column -1, which is rejected; a plain cast would give 0.
    float column = std::floor(p.x);
    float row = std::floor(p.y);
    if (column < 0.0f || row < 0.0f || column >= layerSize_.width || row >= layerSize_.height) return -1;
    return static_cast<long>(row) * static_cast<long>(layerSize_.width) + static_cast<long>(column);
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags) const {
    long index = indexOf(tileCoordinate);
    // Outside the layer raw is 0, so the GID and the flags both come out 0.
    uint32_t raw = index < 0 ? 0u : tiles_[static_cast<size_t>(index)];
    if (flags) *flags = static_cast<TMXTileFlags>(raw & kTMXFlippedAll);
    return raw & kTMXFlippedMask;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate) {
    long index = indexOf(tileCoordinate);
    if (index < 0) {
        log("TMXLayer \"%s\": tile (%g, %g) is outside the layer; not set", layerName_.c_str(),
            static_cast<double>(tileCoordinate.x), static_cast<double>(tileCoordinate.y));
        return;
    }
    tiles_[static_cast<size_t>(index)] = gid;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags) {
    setTileGID((gid & kTMXFlippedMask) | (flags & kTMXFlippedAll), tileCoordinate);
}

void TMXLayer::removeTileAt(const Vec2& tileCoordinate) {
    setTileGID(0u, tileCoordinate);
}

// With 10 rows of 32 pixels at scale 1, row 0 gives y = 288 and row 9 gives 0. The coordinate is
// not range-checked.
Vec2 TMXLayer::getPositionAt(const Vec2& p) const {
    return Vec2(std::floor(p.x) * mapTileSize_.width,
                (layerSize_.height - std::floor(p.y) - 1.0f) * mapTileSize_.height) /
           contentScale();
}

}  // namespace engine
