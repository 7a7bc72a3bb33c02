/*
 * Parses TMX text into a TMXMapInfo by walking the XML once, depth first. read builds a local map;
 * readMap fills in the geometry that the later readers use as defaults and to flip object heights,
 * then readChildren hands each known child element to its reader, recursing through groups. One
 * Context passes through them all with the running totals, the inherited group state and the first
 * error. A false return from a reader ends the whole read, and the caller is left with a default
 * map and the error text.
 */
#include "engine/tilemap/TMXReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/tilemap/TMXTileFlags.h"
#include "engine/tilemap/TileDataDecoder.h"

namespace engine {

namespace {

using tinyxml2::XMLElement;

// Reading state shared by the element readers of one map.
struct Context {
    // Base for relative paths written in the map itself; paths inside an external tileset resolve
    // against that tileset's file instead.
    std::string mapPath;
    // Borrowed from read, which points it at a callable function before any element is read.
    const TMXReader::FileReader* readFile = nullptr;
    TMXMapInfo* map = nullptr;
    // These three counters run over the whole map, not per layer or group, so many small elements
    // cannot add up past the limits.
    size_t totalTiles = 0;
    size_t objectCount = 0;
    size_t propertyCount = 0;
    // What the enclosing <group> elements add to the layers and object groups inside them: offsets add up,
    // opacities multiply, and a hidden group hides everything inside it.
    Vec2 groupOffset;
    float groupOpacity = 1.0f;
    bool groupVisible = true;
    int groupDepth = 0;
    std::string error;

    // Keeps the first reason only and returns false, so a reader can report and leave in one
    // statement.
    bool fail(std::string reason) {
        if (error.empty()) error = std::move(reason);
        return false;
    }
};

// Absent and empty look the same here; code that must tell them apart calls Attribute directly.
const char* attr(const XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? v : "";
}

// A finite float attribute, or `fallback` when absent or not a finite number.
float floatAttr(const XMLElement* e, const char* name, float fallback = 0.0f) {
    float v = fallback;
    if (e->QueryFloatAttribute(name, &v) != tinyxml2::XML_SUCCESS || !std::isfinite(v)) return fallback;
    return v;
}

// False both when the attribute is absent and when it is not an integer.
bool intAttr(const XMLElement* e, const char* name, int& out) {
    return e->QueryIntAttribute(name, &out) == tinyxml2::XML_SUCCESS;
}

int intAttrOr(const XMLElement* e, const char* name, int fallback) {
    int v = fallback;
    return intAttr(e, name, v) ? v : fallback;
}

// <properties> children of `owner` into `out`, every value as text; the last of a repeated name wins.
bool readProperties(const XMLElement* owner, VariantMap& out, Context& ctx, bool keepExisting = false) {
    for (const XMLElement* props = owner->FirstChildElement("properties"); props;
         props = props->NextSiblingElement("properties")) {
        for (const XMLElement* p = props->FirstChildElement("property"); p;
             p = p->NextSiblingElement("property")) {
            const char* name = p->Attribute("name");
            // Nameless properties are skipped before the count, so they do not use up the limit.
            if (!name || !*name) continue;
            if (++ctx.propertyCount > TMXReader::kMaxProperties) return ctx.fail("too many properties");
            const char* value = p->Attribute("value");
            // Text inside the element counts only when the value attribute is missing; an empty
            // attribute stays an empty string.
            if (!value) value = p->GetText() ? p->GetText() : "";
            // With keepExisting a key already in the map stays, which protects keys the caller set
            // beforehand and also makes the first of a repeated name win instead of the last.
            if (keepExisting && out.count(name)) continue;
            out[name] = Variant(std::string(value));
        }
    }
    return true;
}

// The caller must have set firstGid, which keys the tile properties below. filePath is the file
// that holds this element, the map or an external tileset, because the image path is relative to
// it.
bool readTilesetBody(const XMLElement* e, const std::string& filePath, TMXTilesetInfo& set, Context& ctx) {
    set.name = attr(e, "name");
    set.tileSize = {floatAttr(e, "tilewidth", ctx.map->tileSize.width),
                    floatAttr(e, "tileheight", ctx.map->tileSize.height)};
    if (set.tileSize.width <= 0 || set.tileSize.height <= 0 ||
        set.tileSize.width > TMXReader::kMaxTilePixels || set.tileSize.height > TMXReader::kMaxTilePixels) {
        return ctx.fail("tileset \"" + set.name + "\" has an invalid tile size");
    }
    set.spacing = std::max(0.0f, floatAttr(e, "spacing"));
    set.margin = std::max(0.0f, floatAttr(e, "margin"));
    // Stays 0 when the set does not state its columns.
    set.columns = std::clamp(intAttrOr(e, "columns", 0), 0, TMXReader::kMaxDimension);
    set.tileCount = std::max(0, intAttrOr(e, "tilecount", 0));
    if (const XMLElement* offset = e->FirstChildElement("tileoffset")) {
        set.tileOffset = {floatAttr(offset, "x"), floatAttr(offset, "y")};
    }
    if (const XMLElement* image = e->FirstChildElement("image")) {
        const char* source = attr(image, "source");
        if (*source) set.sourceImage = TMXReader::resolvePath(filePath, source);
        set.imageSize = {std::max(0.0f, floatAttr(image, "width")),
                         std::max(0.0f, floatAttr(image, "height"))};
    }
    for (const XMLElement* tile = e->FirstChildElement("tile"); tile;
         tile = tile->NextSiblingElement("tile")) {
        int id = -1;
        // The sum is made in 64 bits so that it cannot wrap, and a GID above the mask is refused
        // because it would run into the flip bits.
        if (!intAttr(tile, "id", id) || id < 0 ||
            static_cast<uint64_t>(id) + set.firstGid > kTMXFlippedMask) {
            return ctx.fail("tileset \"" + set.name + "\" has a tile with an invalid id");
        }
        VariantMap props;
        if (!readProperties(tile, props, ctx)) return false;
        if (!props.empty()) {
            // The GID may have an entry already, for example from a repeated tile element, so keys
            // are merged and the later value wins.
            VariantMap& target = ctx.map->tileProperties[set.firstGid + static_cast<uint32_t>(id)];
            for (auto& [key, value] : props) target[key] = std::move(value);
        }
    }
    return true;
}

bool readTileset(const XMLElement* e, Context& ctx) {
    if (ctx.map->tilesets.size() >= TMXReader::kMaxTilesets) return ctx.fail("too many tilesets");
    TMXTilesetInfo set;
    int firstGid = 1;
    // GIDs start at 1 because 0 marks an empty tile.
    if (!intAttr(e, "firstgid", firstGid) || firstGid < 1 ||
        static_cast<uint32_t>(firstGid) > kTMXFlippedMask) {
        return ctx.fail("tileset without a valid firstgid");
    }
    // Taken from the map's own element even for an external tileset, since the same set can start
    // at a different GID in each map.
    set.firstGid = static_cast<uint32_t>(firstGid);
    const char* source = e->Attribute("source");
    if (!source) {
        if (!readTilesetBody(e, ctx.mapPath, set, ctx)) return false;
    } else {
        std::string path = TMXReader::resolvePath(ctx.mapPath, source);
        // readFile gets the resolved path, and an empty optional fails the whole map.
        std::optional<std::string> text = (*ctx.readFile)(path);
        if (!text) return ctx.fail("cannot read tileset " + path);
        if (text->size() > TMXReader::kMaxTextBytes) return ctx.fail("tileset " + path + " is too large");
        tinyxml2::XMLDocument doc;
        if (doc.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS) {
            return ctx.fail("tileset " + path + ": " + doc.ErrorStr());
        }
        const XMLElement* root = doc.RootElement();
        if (!root || std::strcmp(root->Name(), "tileset") != 0)
            return ctx.fail("tileset " + path + " has no <tileset>");
        // Passing path rather than the map's path matters: for maps/m.tmx with the set sets/a.tsx,
        // the image ../img/t.png resolves to maps/img/t.png.
        if (!readTilesetBody(root, path, set, ctx)) return false;
    }
    ctx.map->tilesets.push_back(std::move(set));
    return true;
}

// Fills layer.tiles from one of three forms: tile elements, CSV text or base64 text with optional
// compression. The layer's width and height must already be validated, as their product is the
// exact number of GIDs demanded.
bool readLayerData(const XMLElement* data, TMXLayerInfo& layer, Context& ctx) {
    const size_t expected = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    // Chunks are refused here too, for a map that holds them without setting its infinite
    // attribute.
    if (data->FirstChildElement("chunk"))
        return ctx.fail("layer \"" + layer.name + "\": infinite maps are not supported");
    std::string encoding = attr(data, "encoding");
    std::string compression = attr(data, "compression");
    std::string why;
    bool ok = false;
    if (encoding.empty()) {
        if (!compression.empty())
            return ctx.fail("layer \"" + layer.name + "\": compression without encoding");
        layer.tiles.clear();
        for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
            // Tested before the push, so the list never grows past the expected count however many
            // elements follow.
            if (layer.tiles.size() == expected)
                return ctx.fail("layer \"" + layer.name + "\": more tiles than its size");
            // A tile element without a readable gid counts as an empty tile and still takes its
            // place in the row order.
            unsigned gid = 0;
            t->QueryUnsignedAttribute("gid", &gid);
            layer.tiles.push_back(gid);
        }
        ok = layer.tiles.size() == expected;
        if (!ok) why = "fewer tiles than its size";
    } else {
        const char* text = data->GetText();
        // An element without text has a null GetText, which a string_view must not be built from.
        std::string_view body = text ? text : "";
        if (encoding == "csv") {
            if (!compression.empty()) return ctx.fail("layer \"" + layer.name + "\": compressed CSV");
            ok = TileDataDecoder::decodeCsv(body, expected, layer.tiles, why);
        } else if (encoding == "base64") {
            TileDataDecoder::Compression mode;
            if (compression.empty()) {
                mode = TileDataDecoder::Compression::NONE;
            } else if (compression == "zlib") {
                mode = TileDataDecoder::Compression::ZLIB;
            } else if (compression == "gzip") {
                mode = TileDataDecoder::Compression::GZIP;
            } else {
                return ctx.fail("layer \"" + layer.name + "\": unsupported compression " + compression);
            }
            ok = TileDataDecoder::decodeBase64(body, mode, expected, layer.tiles, why);
        } else {
            return ctx.fail("layer \"" + layer.name + "\": unsupported encoding " + encoding);
        }
    }
    // Reached by a short tile list or a decoder's refusal, with the cause in why.
    if (!ok) return ctx.fail("layer \"" + layer.name + "\": " + why);
    return true;
}

bool readLayer(const XMLElement* e, Context& ctx) {
    if (ctx.map->layers.size() >= TMXReader::kMaxLayers) return ctx.fail("too many layers");
    TMXLayerInfo layer;
    layer.name = attr(e, "name");
    // A layer that states no size takes the map's, so readMap must have set mapSize first.
    layer.width = intAttrOr(e, "width", static_cast<int>(ctx.map->mapSize.width));
    layer.height = intAttrOr(e, "height", static_cast<int>(ctx.map->mapSize.height));
    if (layer.width < 1 || layer.height < 1 || layer.width > TMXReader::kMaxDimension ||
        layer.height > TMXReader::kMaxDimension) {
        return ctx.fail("layer \"" + layer.name + "\" has an invalid size");
    }
    size_t tiles = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    // Both limits are checked before any data is decoded, so an oversized layer is turned away
    // before its tiles take memory. Each side is capped above, which keeps the product small
    // enough to compute.
    if (tiles > TMXReader::kMaxTilesPerLayer || ctx.totalTiles + tiles > TMXReader::kMaxTotalTiles) {
        return ctx.fail("layer \"" + layer.name + "\" has too many tiles");
    }
    ctx.totalTiles += tiles;
    layer.visible = ctx.groupVisible && intAttrOr(e, "visible", 1) != 0;
    // Group opacity is folded in here because the map info keeps no groups: a layer at 0.5 inside
    // a group at 0.5 gives 0.25 x 255 = 63.75, stored as 64.
    const float opacity = std::clamp(floatAttr(e, "opacity", 1.0f), 0.0f, 1.0f) * ctx.groupOpacity;
    layer.opacity = static_cast<uint8_t>(std::lround(opacity * 255.0f));
    // Still in file terms, map pixels with y downward; TMXLayer flips and scales it.
    layer.offset = ctx.groupOffset + Vec2(floatAttr(e, "offsetx"), floatAttr(e, "offsety"));
    if (!readProperties(e, layer.properties, ctx)) return false;
    const XMLElement* data = e->FirstChildElement("data");
    if (!data) return ctx.fail("layer \"" + layer.name + "\" has no data");
    if (!readLayerData(data, layer, ctx)) return false;
    ctx.map->layers.push_back(std::move(layer));
    return true;
}

bool readObjectGroup(const XMLElement* e, Context& ctx) {
    RefPtr<TMXObjectGroup> group(new TMXObjectGroup());
    group->release();  // the RefPtr holds the only reference
    group->setGroupName(attr(e, "name"));
    // Kept as in the file, with y downward, unlike the objects' own y, and not added to their
    // positions.
    group->setPositionOffset(ctx.groupOffset + Vec2(floatAttr(e, "offsetx"), floatAttr(e, "offsety")));
    VariantMap groupProperties;
    if (!readProperties(e, groupProperties, ctx)) return false;
    group->setProperties(std::move(groupProperties));

    // Bottom edge of the map in the file's downward y; subtracting from it turns y upward.
    const float mapHeight = ctx.map->mapSize.height * ctx.map->tileSize.height;
    VariantList objects;
    for (const XMLElement* o = e->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
        if (++ctx.objectCount > TMXReader::kMaxObjects) return ctx.fail("too many objects");
        VariantMap object;
        object["id"] = intAttrOr(o, "id", 0);
        object["name"] = std::string(attr(o, "name"));
        const char* type = o->Attribute("type");
        // An empty type attribute still wins; class is read only when type is missing.
        object["type"] = std::string(type ? type : attr(o, "class"));
        float x = floatAttr(o, "x");
        float y = floatAttr(o, "y");
        float width = floatAttr(o, "width");
        float height = floatAttr(o, "height");
        unsigned gid = 0;
        // A tile object's y is its bottom edge already; a rectangle's is its top edge.
        bool tileObject = o->QueryUnsignedAttribute("gid", &gid) == tinyxml2::XML_SUCCESS;
        if (tileObject) object["gid"] = static_cast<int>(gid & kTMXFlippedMask);
        object["x"] = x;
        // On a map 320 pixels high, a rectangle at y 64 with height 32 gets 320 - 64 - 32 = 224,
        // and a tile object at y 64 gets 256.
        object["y"] = tileObject ? mapHeight - y : mapHeight - y - height;
        object["width"] = width;
        object["height"] = height;
        // Must come after the built-in keys are set, because keepExisting protects only what is
        // already in the map.
        if (!readProperties(o, object, ctx, /*keepExisting=*/true)) return false;
        objects.emplace_back(std::move(object));
    }
    group->setObjects(std::move(objects));
    ctx.map->objectGroups.push_back(std::move(group));
    return true;
}

// Declared early because readChildren lists it in its table and it calls readChildren in turn.
bool readGroup(const XMLElement* e, Context& ctx);

// The tilesets, layers, object groups and groups among the children of `parent`, in file order.
bool readChildren(const XMLElement* parent, Context& ctx) {
    struct Reader {
        const char* element;
        bool (*read)(const XMLElement*, Context&);
    };
    static const Reader kReaders[] = {
        {"tileset", readTileset},
        {"layer", readLayer},
        {"objectgroup", readObjectGroup},
        {"group", readGroup},
    };
    for (const XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        for (const Reader& reader : kReaders) {
            // Elements that match no entry are skipped without an error; the first reader that
            // fails stops the loop.
            if (std::strcmp(child->Name(), reader.element) == 0 && !reader.read(child, ctx)) return false;
        }
    }
    return true;
}

// A <group> adds its offset, opacity and visibility to everything inside it, nested groups included.
bool readGroup(const XMLElement* e, Context& ctx) {
    // Bounds the recursion between readGroup and readChildren, so that deep nesting cannot exhaust
    // the stack.
    if (ctx.groupDepth >= TMXReader::kMaxGroupDepth) return ctx.fail("groups nested too deeply");
    // The outer values are saved because the context is shared: in a group at x 5, a nested group
    // with offset 10 gives its layers 15, and siblings after it must see 5 again.
    const Vec2 offset = ctx.groupOffset;
    const float opacity = ctx.groupOpacity;
    const bool visible = ctx.groupVisible;
    ctx.groupOffset = offset + Vec2(floatAttr(e, "offsetx"), floatAttr(e, "offsety"));
    ctx.groupOpacity = opacity * std::clamp(floatAttr(e, "opacity", 1.0f), 0.0f, 1.0f);
    ctx.groupVisible = visible && intAttrOr(e, "visible", 1) != 0;
    ++ctx.groupDepth;
    // The result is held so that the context is restored on failure as well.
    const bool ok = readChildren(e, ctx);
    --ctx.groupDepth;
    ctx.groupOffset = offset;
    ctx.groupOpacity = opacity;
    ctx.groupVisible = visible;
    return ok;
}

// Sizes come before the children: layers and tilesets default to them, and object groups need the
// map height.
bool readMap(const XMLElement* root, Context& ctx) {
    TMXMapInfo& map = *ctx.map;
    if (std::strcmp(root->Name(), "map") != 0) return ctx.fail("the root element is not <map>");
    if (intAttrOr(root, "infinite", 0) != 0) return ctx.fail("infinite maps are not supported");
    int width = 0, height = 0;
    // Unlike a layer's size, the map's has no fallback, so a missing width or height fails.
    if (!intAttr(root, "width", width) || !intAttr(root, "height", height) || width < 1 || height < 1 ||
        width > TMXReader::kMaxDimension || height > TMXReader::kMaxDimension) {
        return ctx.fail("the map has an invalid size");
    }
    map.mapSize = {static_cast<float>(width), static_cast<float>(height)};
    // A missing tile size reads as 0 and is refused below.
    map.tileSize = {floatAttr(root, "tilewidth"), floatAttr(root, "tileheight")};
    if (map.tileSize.width <= 0 || map.tileSize.height <= 0 ||
        map.tileSize.width > TMXReader::kMaxTilePixels || map.tileSize.height > TMXReader::kMaxTilePixels) {
        return ctx.fail("the map has an invalid tile size");
    }
    // Stored as written and not checked; without the attribute the default stays.
    if (const char* orientation = root->Attribute("orientation")) map.orientation = orientation;
    if (!readProperties(root, map.properties, ctx)) return false;
    return readChildren(root, ctx);
}

}  // namespace

bool TMXReader::read(std::string_view xml, const std::string& mapPath, const FileReader& readFile,
                     TMXMapInfo& out, std::string& error) {
    // Cleared first, so that a failed read does not leave the contents of an earlier one.
    out = TMXMapInfo{};
    if (xml.size() > kMaxTextBytes) {
        error = "the map text is too large";
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("XML: ") + doc.ErrorStr();
        return false;
    }
    const XMLElement* root = doc.RootElement();
    // Well-formed text can still lack an element, for example when it holds only comments.
    if (!root) {
        error = "the map text has no root element";
        return false;
    }
    // Built aside and moved to out only on success, so a half-read map never reaches the caller.
    TMXMapInfo map;
    Context ctx;
    ctx.mapPath = mapPath;
    // Calling an empty std::function would throw. This one finds no file, so a map with external
    // tilesets fails with an ordinary error and one without them still loads.
    FileReader none = [](const std::string&) { return std::optional<std::string>(); };
    ctx.readFile = readFile ? &readFile : &none;
    ctx.map = &map;
    if (!readMap(root, ctx)) {
        error = ctx.error;
        return false;
    }
    out = std::move(map);
    return true;
}

// Works on the text alone, without touching the file system: the source is appended to the folder
// of filePath, then "." and ".." are folded away.
std::string TMXReader::resolvePath(const std::string& filePath, const std::string& source) {
    // An absolute source is returned exactly as written, its ".." parts included.
    if (!source.empty() && source.front() == '/') return source;
    // Without a slash the file has no folder part, and the source is resolved on its own.
    size_t slash = filePath.rfind('/');
    std::string joined =
        (slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1)) + source;
    bool absolute = !joined.empty() && joined.front() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string part = joined.substr(start, end - start);
        if (part == "..") {
            // A ".." removes the folder before it. With none left, a relative path keeps it, so
            // m.tmx with ../t.png gives ../t.png, while an absolute path drops it, so /m.tmx with
            // ../t.png gives /t.png.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        // After the last part this passes the length, which ends the loop.
        start = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) result += (i ? "/" : "") + parts[i];
    return result;
}

}  // namespace engine
