#pragma once
// Reads TMX map text (and the external .tsx tilesets it names) into a TMXMapInfo. Orthogonal maps with
// tile layers encoded as XML, CSV, base64, base64+zlib or base64+gzip; tilesets embedded or external;
// object groups, also inside (nested) <group> elements, whose offset, opacity and visibility apply to what
// they hold. Everything is bounded: the text size, map and layer dimensions, the total tile count,
// and the number of layers, tilesets, objects and properties, so hostile files fail cleanly.
// Stateless; safe from any thread.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/tilemap/TMXMapInfo.h"

namespace engine {

class TMXReader {
public:
    static constexpr size_t kMaxTextBytes = size_t{16} << 20;
    static constexpr int kMaxDimension = 4096;
    static constexpr size_t kMaxTilesPerLayer = size_t{1} << 22;
    static constexpr size_t kMaxTotalTiles = size_t{1} << 24;
    static constexpr size_t kMaxLayers = 256;
    static constexpr int kMaxGroupDepth = 32;
    static constexpr size_t kMaxTilesets = 256;
    static constexpr size_t kMaxObjects = 100000;
    static constexpr size_t kMaxProperties = size_t{1} << 18;
    static constexpr float kMaxTilePixels = 4096.0f;

    // Returns the text of a file named by a resolved path, nullopt when it cannot be read.
    using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

    // Parses `xml`, the text of the map at `mapPath` (used to resolve .tsx and picture names). False,
    // with the reason in `error`, when the text is not a map this reader accepts within its limits.
    static bool read(std::string_view xml, const std::string& mapPath, const FileReader& readFile,
                     TMXMapInfo& out, std::string& error);

    // `source` relative to the folder of `filePath`, with "." and ".." folded away where possible;
    // absolute sources are kept as they are.
    static std::string resolvePath(const std::string& filePath, const std::string& source);
};

}  // namespace engine
