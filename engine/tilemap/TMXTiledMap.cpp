/*
 * Turns map text into a node with one TMXLayer child per tile layer. Both init functions end in
 * build(), which has TMXReader fill info_, measures pictures where needed, then moves each layer's
 * tiles out of info_ into its child. Load errors inside build(), or an unreadable file, go through
 * fail(), which leaves an empty map and the reason. The lookups read info_ or the children, so
 * they find nothing until a load has succeeded.
 */
#include "engine/tilemap/TMXTiledMap.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/FileUtils.h"
#include "engine/tilemap/TMXReader.h"
#include "engine/tilemap/TMXTileFlags.h"

namespace engine {

namespace {

// Reads a file named relative to the package (through the search paths) or absolutely.
std::optional<std::string> readPackageFile(const std::string& path) {
    // Also handed to TMXReader as its file reader, so external tilesets are found through the same
    // lookup as the map itself. An empty full path means the lookup found nothing.
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(path);
    if (full.empty()) return std::nullopt;
    return files->getStringFromFile(full);
}

TMXTiledMap* autoreleased(TMXTiledMap* map) {
    // Gives the reference from new to the autorelease pool; a caller who wants to keep the map
    // must retain it or add it to a parent.
    map->autorelease();
    return map;
}

}  // namespace

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* map = new TMXTiledMap();
    map->initWithTMXFile(tmxFile);  // a failed load still gives the (empty) map
    return autoreleased(map);
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
    auto* map = new TMXTiledMap();
    map->initWithXML(tmxString, resourcePath);
    return autoreleased(map);
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    if (!Node::init()) return false;
    fileName_ = tmxFile;
    std::optional<std::string> text = readPackageFile(tmxFile);
    if (!text) return fail(tmxFile, "no such file");
    return build(*text, tmxFile, tmxFile);
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    if (!Node::init()) return false;
    // References resolve against the folder part of the map path, so "maps" becomes "maps/";
    // without the slash it would count as a file name and its own folder would be lost. An empty
    // path stays empty.
    std::string base = resourcePath.empty() || resourcePath.back() == '/' ? resourcePath : resourcePath + "/";
    return build(tmxString, base, "<map text>");
}

bool TMXTiledMap::fail(const std::string& displayName, const std::string& reason) {
    // A failure can come after some layers were already added, so children, info and size are all
    // reset together and no half-built map remains.
    removeAllChildren();
    info_ = TMXMapInfo{};
    valid_ = false;
    loadError_ = reason;
    setContentSize(Size::ZERO);
    log("TMXTiledMap: cannot load \"%s\": %s", displayName.c_str(), reason.c_str());
    return false;
}

bool TMXTiledMap::build(const std::string& xml, const std::string& mapPath, const std::string& displayName) {
    removeAllChildren();
    std::string error;
    if (!TMXReader::read(xml, mapPath, readPackageFile, info_, error)) return fail(displayName, error);

    // Pictures whose size the file leaves out are measured from the picture itself.
    for (TMXTilesetInfo& set : info_.tilesets) {
        // A declared column count makes the picture size unnecessary for finding tile rectangles,
        // so the texture is loaded here only when both are absent.
        if (set.columns == 0 && set.imageSize.width <= 0.0f && !set.sourceImage.empty()) {
            set.imageSize = TextureCache::getInstance()->addImage(set.sourceImage)->getContentSizeInPixels();
        }
    }
    TMXTilesetInfo fallbackSet;
    fallbackSet.tileSize = info_.tileSize;
    for (size_t i = 0; i < info_.layers.size(); ++i) {
        TMXLayerInfo& stored = info_.layers[i];
        uint32_t firstGid = 0;
        for (uint32_t raw : stored.tiles) {
            // The first non-empty tile picks the one tileset the whole layer is created with. Flip
            // bits are masked off first: 0x80000005 gives GID 5.
            if ((firstGid = raw & kTMXFlippedMask) != 0) break;
        }
        const TMXTilesetInfo* set = getTilesetForGID(firstGid);
        // A layer with no tiles, or whose first GID lies below every tileset, still needs a set:
        // the map's first, or a pictureless one with the map's tile size.
        if (!set) set = info_.tilesets.empty() ? &fallbackSet : &info_.tilesets.front();
        // The layer takes the live tiles; the info keeps only the layer's description.
        std::vector<uint32_t> tiles = std::move(stored.tiles);
        stored.tiles.clear();
        // Copied after the tiles have left stored, so the copy holds only the description and the
        // tile array is never duplicated.
        TMXLayerInfo layerInfo = stored;
        layerInfo.tiles = std::move(tiles);
        TMXLayer* layer = TMXLayer::create(*set, std::move(layerInfo), info_.tileSize);
        if (!layer) return fail(displayName, "layer \"" + stored.name + "\" could not be built");
        layer->setName(stored.name);
        addChild(layer, static_cast<int>(i), static_cast<int>(i));
    }
    // The node's size is in points, not pixels: 20 by 15 tiles of 32 pixels at scale 2 give 320 by
    // 240. A scale of zero or less would break the division, so 1 replaces it.
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0.0f) scale = 1.0f;
    setContentSize(
        Size(info_.mapSize.width * info_.tileSize.width, info_.mapSize.height * info_.tileSize.height) /
        scale);
    valid_ = true;
    loadError_.clear();
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
    for (Node* child : getChildren()) {
        // Other kinds of node may be children too, and the cast skips them. When layers share a
        // name, the first match in child order wins.
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer && layer->getLayerName() == layerName) return layer;
    }
    log("TMXTiledMap \"%s\": no layer \"%s\"", fileName_.c_str(), layerName.c_str());
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const {
    for (const RefPtr<TMXObjectGroup>& group : info_.objectGroups) {
        if (group->getGroupName() == groupName) return group.get();
    }
    log("TMXTiledMap \"%s\": no object group \"%s\"", fileName_.c_str(), groupName.c_str());
    return nullptr;
}

VariantMap TMXTiledMap::getPropertiesForGID(uint32_t gid) const {
    auto found = info_.tileProperties.find(gid & kTMXFlippedMask);
    return found == info_.tileProperties.end() ? VariantMap{} : found->second;
}

const TMXTilesetInfo* TMXTiledMap::getTilesetForGID(uint32_t gid) const {
    gid &= kTMXFlippedMask;
    if (gid == 0) return nullptr;
    const TMXTilesetInfo* found = nullptr;
    for (const TMXTilesetInfo& set : info_.tilesets) {
        // Tilesets need no particular order, since the highest firstGid not above the GID wins:
        // with sets starting at 1 and 101, GID 150 picks the second. On equal firstGid the later
        // set wins. No upper end is checked.
        if (set.firstGid <= gid && (!found || set.firstGid >= found->firstGid)) found = &set;
    }
    return found;
}

}  // namespace engine
