// Feeds arbitrary bytes to the TMX reader as a map (and, after a "\n--tsx--\n" line, as the text of
// every external tileset it names), then builds the map node from the same text and reads every
// layer's tiles, rectangles and properties through it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/scene/TextureCache.h"
#include "engine/tilemap/TMXReader.h"
#include "engine/tilemap/TMXTiledMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::setLogQuiet(true), true);
    (void)quiet;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find("\n--tsx--\n");
    std::string map(input.substr(0, split));
    std::string tsx = split == std::string_view::npos ? std::string() : std::string(input.substr(split + 9));
    auto readFile = [&tsx](const std::string&) -> std::optional<std::string> {
        if (tsx.empty()) return std::nullopt;
        return tsx;
    };

    engine::TMXMapInfo info;
    std::string error;
    if (engine::TMXReader::read(map, "mapData/fuzz.tmx", readFile, info, error)) {
        for (const engine::TMXLayerInfo& layer : info.layers) {
            size_t sampled = 0;
            for (uint32_t gid : layer.tiles) {
                if (++sampled > 4096) break;
                for (const engine::TMXTilesetInfo& set : info.tilesets) (void)set.getRectForGID(gid);
            }
        }
        for (const auto& group : info.objectGroups) (void)group->getObject("start");
    }

    // The node path: references resolve through the file utilities, which find nothing here.
    engine::TMXTiledMap* node = engine::TMXTiledMap::createWithXML(map, "mapData");
    if (node->isValid()) {
        for (const auto& layerInfo : node->getMapInfo().layers) {
            engine::TMXLayer* layer = node->getLayer(layerInfo.name);
            if (!layer) continue;
            for (int i = 0; i < 64; ++i) {
                engine::Vec2 at(static_cast<float>(i % 9) - 1.0f, static_cast<float>(i / 9) - 1.0f);
                uint32_t gid = layer->getTileGIDAt(at);
                (void)node->getPropertiesForGID(gid);
                (void)layer->getTileSet()->getRectForGID(gid);
            }
        }
    }
    engine::AutoreleasePool::getInstance().clear();
    engine::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
