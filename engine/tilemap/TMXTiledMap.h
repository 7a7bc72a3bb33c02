#pragma once
// A TMX tile map as a node: its tile layers as TMXLayer children (local z-order and tag = layer index,
// name = layer name), its object groups, tilesets, tile properties and map properties.
// create() never returns nullptr: a missing or malformed file gives an empty map whose isValid() is
// false (no layers, no groups, size zero), with one log line naming the file and the reason.
// Owned by its parent or whoever retains it. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "engine/scene/Node.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXMapInfo.h"
#include "engine/tilemap/TMXObjectGroup.h"

namespace engine {

class TMXTiledMap : public Node {
public:
    // `tmxFile` is looked up through the search paths; .tsx and picture names resolve against its folder.
    static TMXTiledMap* create(const std::string& tmxFile);
    // Map text; references resolve against `resourcePath` (a folder).
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);
    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    std::string getDescription() const override { return "TMXTiledMap"; }

    bool isValid() const { return valid_; }
    // Why the map failed to load ("" when valid).
    const std::string& getLoadError() const { return loadError_; }

    // In tiles.
    const Size& getMapSize() const { return info_.mapSize; }
    // In map pixels.
    const Size& getTileSize() const { return info_.tileSize; }
    const std::string& getMapOrientation() const { return info_.orientation; }

    // nullptr, with a log line, when the map has no such layer or group.
    TMXLayer* getLayer(const std::string& layerName) const;
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    const std::vector<RefPtr<TMXObjectGroup>>& getObjectGroups() const { return info_.objectGroups; }

    const VariantMap& getProperties() const { return info_.properties; }
    // Variant::Null when absent.
    const Variant& getProperty(const std::string& name) const { return valueOf(info_.properties, name); }
    // The properties (strings) of the tile `gid` (flip bits ignored); empty when it has none.
    VariantMap getPropertiesForGID(uint32_t gid) const;
    // The tileset whose GID range holds `gid` (the last one with firstGid <= gid); nullptr when none.
    const TMXTilesetInfo* getTilesetForGID(uint32_t gid) const;
    // Everything read from the file but the layers' tiles, which the TMXLayer children hold.
    const TMXMapInfo& getMapInfo() const { return info_; }

protected:
    TMXTiledMap() = default;

private:
    bool build(const std::string& xml, const std::string& mapPath, const std::string& displayName);
    bool fail(const std::string& displayName, const std::string& reason);

    TMXMapInfo info_;
    std::string fileName_;
    std::string loadError_;
    bool valid_ = false;
};

}  // namespace engine
