/*
 * Loads tile maps from fixture files and from text built in place, and checks what the map, its
 * layers, object groups and tilesets report. The fixture resets the shared file utilities and
 * texture cache around each test, and its driver collects log lines, which several tests count to
 * prove that a problem is reported exactly once. Files use y down while positions and objects come
 * out y up, so many expected numbers are derived from the map's height. Broken input is expected
 * to give a usable but invalid map, never a null pointer.
 */
#include "engine/tilemap/TMXTiledMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"
#include "engine/tilemap/TMXReader.h"

using engine::RefPtr;
using engine::TMXLayer;
using engine::TMXTiledMap;
using engine::Variant;
using engine::VariantMap;
using engine::Vec2;

namespace {

// Short names for the flip bits that share a 32-bit value with the tile's GID, so that a raw tile
// can be written as 2 | H.
constexpr uint32_t H = engine::kTMXTileHorizontalFlag;
constexpr uint32_t V = engine::kTMXTileVerticalFlag;
constexpr uint32_t D = engine::kTMXTileDiagonalFlag;

// The floor every fixture encoding holds (make_fixtures.py), row by row from the top.
const std::vector<uint32_t> kFloor = {
    1,     2,     3,     4, 5,  6,  7,          //
    9,     10,    0,     0, 11, 12, 13,         //
    2 | H, 3 | V, 4 | D, 0, 16, 8,  1 | H | V,  //
    0,     0,     0,     0, 0,  0,  0,          //
};

class TMXTiledMapTest : public ::testing::Test {
protected:
    // The file utilities and the texture cache are single objects for the whole process, so state
    // from another test could otherwise decide what is found here. The root is set after the
    // reset, and map paths in the tests are relative to it. The fixtures macro has to be a string
    // literal, as it is joined with the text next to it.
    void SetUp() override {
        engine::FileUtils::getInstance()->resetForTesting();
        engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_FIXTURES_DIR "/tilemap");
        engine::TextureCache::getInstance()->removeAllTextures();
    }
    // Leaves the shared objects without this fixture's textures and package root for whichever
    // test runs next.
    void TearDown() override {
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FileUtils::getInstance()->resetForTesting();
    }

    // Lines logged since the last call.
    std::vector<std::string> takeLog() {
        // The lines are copied before the log is cleared. Calling this and ignoring the result is
        // how tests drop earlier lines before they start to count.
        std::vector<std::string> lines = driver_.getLogLines();
        driver_.clearLog();
        return lines;
    }

    // Holds the log that takeLog() reads, and being a member it is already in place when SetUp
    // runs.
    engine::testing::Driver driver_;
};

// The same floor is stored in five ways, so a decoder that loses a tile, a byte order or a flip
// bit differs from kFloor.
TEST_F(TMXTiledMapTest, EveryEncodingDecodesTheSameFloor) {
    for (const char* encoding : {"xml", "csv", "base64", "zlib", "gzip"}) {
        SCOPED_TRACE(encoding);
        RefPtr<TMXTiledMap> map = TMXTiledMap::create(std::string("mapData/floor_") + encoding + ".tmx");
        ASSERT_TRUE(map->isValid()) << map->getLoadError();
        EXPECT_EQ(map->getMapSize(), engine::Size(7, 4));
        EXPECT_EQ(map->getTileSize(), engine::Size(128, 128));
        // The content size is tiles times tile size: 7 x 128 = 896 and 4 x 128 = 512.
        EXPECT_EQ(map->getContentSize(), engine::Size(896, 512));
        TMXLayer* layer = map->getLayer("tileLayer");
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLayerSize(), engine::Size(7, 4));
        // Compares the raw values, flip bits included. The loop below checks the split view of the
        // same tiles.
        EXPECT_EQ(layer->getTiles(), kFloor);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 7; ++column) {
                // Tiles are stored row by row from the top. Column 0 of row 2 is index 14, which
                // holds 2 | H, so the getter must return 2 and hand back H through the flags.
                uint32_t raw = kFloor[static_cast<size_t>(row * 7 + column)];
                engine::TMXTileFlags flags{};
                EXPECT_EQ(layer->getTileGIDAt(Vec2(column, row), &flags), raw & engine::kTMXFlippedMask)
                    << "column " << column << " row " << row;
                EXPECT_EQ(static_cast<uint32_t>(flags), raw & engine::kTMXFlippedAll);
            }
        }
        // A sound map loads without a single log line. This also empties the log before the next
        // encoding.
        EXPECT_TRUE(takeLog().empty());
    }
}

// The map is 512 high, and y counts up from its lower edge. The object "random" with y = 256 and
// height 256 therefore fills the upper half, 256 to 512, while "back1" with y = 0 stands on the
// bottom.
TEST_F(TMXTiledMapTest, ObjectsAreYUpFromTheMapBottom) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create("mapData/floor_csv.tmx");
    ASSERT_TRUE(map->isValid());
    struct Case {
        const char* group;
        const char* name;
        float x, y, width, height;
    } cases[] = {
        {"randomDungeon", "random", 0, 256, 896, 256},  // a rectangle's y is its bottom edge
        {"characterPosition", "start", 64, 64, 0, 0},   // a point has no height
        {"characterPosition", "end", 832, 448, 0, 0},
        {"backGround", "back0", 0, 256, 896, 128},  // its custom "x" does not move it
        {"backGround", "back1", 0, 0, 896, 128},
    };
    // Objects are looked up by name within their group, so the names in one group of this table
    // have to differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::TMXObjectGroup* group = map->getObjectGroup(c.group);
        ASSERT_NE(group, nullptr);
        VariantMap object = group->getObject(c.name);
        EXPECT_EQ(valueOf(object, "name").asString(), c.name);
        EXPECT_FLOAT_EQ(valueOf(object, "x").asFloat(), c.x);
        EXPECT_FLOAT_EQ(valueOf(object, "y").asFloat(), c.y);
        EXPECT_FLOAT_EQ(valueOf(object, "width").asFloat(), c.width);
        EXPECT_FLOAT_EQ(valueOf(object, "height").asFloat(), c.height);
    }

    const engine::VariantList& regions = map->getObjectGroup("randomDungeon")->getObjects();
    ASSERT_EQ(regions.size(), 1u);
    // The type is read as a number here and as text further down, so the getter's conversion
    // decides the form, not the field.
    EXPECT_EQ(valueOf(regions[0].asVariantMap(), "type").asInt(), 1);
    EXPECT_EQ(map->getObjectGroup("randomDungeon")->getProperty("regions").asString(), "1");

    const engine::VariantList& backs = map->getObjectGroup("backGround")->getObjects();
    ASSERT_EQ(backs.size(), 2u);
    EXPECT_EQ(valueOf(backs[0].asVariantMap(), "fileName").asString(), "bg_a.png");
    EXPECT_EQ(valueOf(backs[1].asVariantMap(), "type").asString(), "goal");  // newer files say "class"

    // A tile object's y is already its bottom edge; its gid loses the flip bits.
    VariantMap ghost = map->getObjectGroup("enemy")->getObjects().at(0).asVariantMap();
    EXPECT_FLOAT_EQ(valueOf(ghost, "y").asFloat(), 128.0f);
    EXPECT_EQ(valueOf(ghost, "gid").asInt(), 3);
}

TEST_F(TMXTiledMapTest, PropertiesOfMapLayerAndTilesByGid) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create("mapData/floor_base64.tmx");
    ASSERT_TRUE(map->isValid());
    // Properties exist on several levels, and each is asked through its own object: the map here,
    // the layer below, and the tiles by GID after that.
    EXPECT_EQ(map->getProperty("stage").asInt(), 3);
    EXPECT_EQ(map->getProperty("note").asString(), "two\nlines");
    // An unknown name gives a null value, which a caller can tell apart from a property that is
    // present but empty.
    EXPECT_TRUE(map->getProperty("missing").isNull());
    EXPECT_EQ(map->getLayer("tileLayer")->getProperty("kind").asString(), "design");

    // Embedded set from GID 1, external .tsx from GID 9; every value is text.
    VariantMap road = map->getPropertiesForGID(1);
    EXPECT_EQ(valueOf(road, "fileName").asString(), "chip_00_path");
    EXPECT_EQ(valueOf(road, "tileType").getType(), Variant::Type::STRING);
    // The flip bits must be masked off before the lookup, or a mirrored tile would lose its
    // properties.
    EXPECT_EQ(map->getPropertiesForGID(1 | H | V), road);
    VariantMap canopy = map->getPropertiesForGID(5);
    // The values are stored as text, so these checks also cover the conversion to a whole number,
    // a truth value and a fraction.
    EXPECT_EQ(valueOf(canopy, "id").asInt(), 52);
    EXPECT_TRUE(valueOf(canopy, "isPass").asBool());
    EXPECT_FLOAT_EQ(valueOf(canopy, "sendtime").asFloat(), 2.5f);
    // GID 12 belongs to the external set that starts at 9, so it is that set's tile 12 - 9 = 3.
    EXPECT_EQ(valueOf(map->getPropertiesForGID(12), "id").asInt(), 63);
    // A tile without properties and a GID far out of range both give an empty map, so callers need
    // no separate check.
    EXPECT_TRUE(map->getPropertiesForGID(2).empty());
    EXPECT_TRUE(map->getPropertiesForGID(4000).empty());
}

// In the embedded set a tile starts at 1 + 130 x column, from the margin of 1 and a step of 128 +
// 2. GID 4 is column 3, so x = 391. GID 6 is the sixth tile, column 1 of row 1, so it starts at
// (131, 131). In the external set GID 12 is the fourth tile at two per row, which gives (128,
// 128).
TEST_F(TMXTiledMapTest, TileRectanglesInTheirTilesets) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create("mapData/floor_zlib.tmx");
    ASSERT_TRUE(map->isValid());
    struct Case {
        uint32_t gid;
        const char* tileset;
        engine::Rect rect;
    } cases[] = {
        {1, "embedded", {1, 1, 128, 128}},          // margin 1
        {4, "embedded", {391, 1, 128, 128}},        // four per row with spacing 2
        {6 | H, "embedded", {131, 131, 128, 128}},  // second row; flips ignored
        {9, "external", {0, 0, 128, 128}},          // picture size from the PNG header: two per row
        {12, "external", {128, 128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gid);
        const engine::TMXTilesetInfo* set = map->getTilesetForGID(c.gid);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->name, c.tileset);
        EXPECT_EQ(set->getRectForGID(c.gid), c.rect);
    }
    // GID 0 marks an empty cell and belongs to no tileset, so callers have to be ready for null.
    EXPECT_EQ(map->getTilesetForGID(0), nullptr);
    EXPECT_EQ(map->getTilesetForGID(9)->sourceImage, "texture/chips2.png");  // relative to the .tsx

    // The layer draws from the set of its first tile, and its texture is that set's picture.
    TMXLayer* layer = map->getLayer("tileLayer");
    // The floor also holds GIDs from 9 up, which belong to the external set. The layer still has
    // one set only, chosen by its first tile, GID 1.
    EXPECT_EQ(layer->getTileSet()->name, "embedded");
    ASSERT_NE(layer->getTexture(), nullptr);
    EXPECT_TRUE(layer->getTexture()->hasImage());
    // The fourth column ends at 391 + 128 = 519, inside this width.
    EXPECT_EQ(layer->getTexture()->getPixelsWide(), 522);
}

TEST_F(TMXTiledMapTest, TileEditsAndOutOfRangeCoordinates) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create("mapData/floor_gzip.tmx");
    TMXLayer* layer = map->getLayer("tileLayer");
    ASSERT_NE(layer, nullptr);

    layer->setTileGID(42, Vec2(3, 1));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(3, 1)), 42u);
    // Overwrites the 42 set above. The flip is passed apart from the GID, and the getter has to
    // return the two apart again.
    layer->setTileGID(7, Vec2(3, 1), engine::kTMXTileHorizontalFlag);
    engine::TMXTileFlags flags{};
    EXPECT_EQ(layer->getTileGIDAt(Vec2(3, 1), &flags), 7u);
    EXPECT_EQ(flags, engine::kTMXTileHorizontalFlag);
    // Removing a tile leaves GID 0 in its cell, so the list of tiles keeps its length.
    layer->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 0u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(6.9f, 3.9f)), 0u);  // a fraction stays in its tile (row 3 is empty)
    EXPECT_EQ(layer->getTileGIDAt(Vec2(6.9f, 0.5f)), 7u);
    // The position is the tile's lower left corner with y up. Row 0 is the top one of four, so y =
    // (4 - 1 - 0) x 128 = 384.
    EXPECT_EQ(layer->getPositionAt(Vec2(1, 0)), Vec2(128, 384));
    // Drops whatever the edits above have logged, so that the count at the end covers only the
    // writes out of range.
    takeLog();

    // 7 and 4 are the first column and row past the end. -0.5 would become 0 if it were simply cut
    // to a whole number, and so hit a real tile. The huge, NaN and infinite values have no int
    // equivalent, so they must be refused before any conversion.
    const Vec2 outside[] = {{-1, 0}, {-0.5f, 0},   {7, 0},   {0, 4},
                            {0, -1}, {1e9f, 1e9f}, {NAN, 0}, {0, INFINITY}};
    std::vector<uint32_t> before = layer->getTiles();
    for (const Vec2& p : outside) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // Starts as a flag that is not zero, so the check below proves that the getter writes to
        // it even when the coordinate is refused.
        engine::TMXTileFlags f = engine::kTMXTileVerticalFlag;
        EXPECT_EQ(layer->getTileGIDAt(p, &f), 0u);
        EXPECT_EQ(f, 0u);
        layer->setTileGID(5, p);
        layer->removeTileAt(p);
    }
    EXPECT_EQ(layer->getTiles(), before);
    // Eight points with two writes each make 16 lines. The reads in the same loop must add none.
    EXPECT_EQ(takeLog().size(), 2 * std::size(outside));  // each ignored write says so
}

TEST_F(TMXTiledMapTest, LayersInsideGroupsTakeTheGroupsOffsetOpacityAndVisibility) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create("mapData/grouped.tmx");
    ASSERT_TRUE(map->isValid()) << map->getLoadError();
    struct Case {
        const char* layer;
        std::vector<uint32_t> tiles;
        Vec2 offset;  // map pixels, y down as in the file
        uint8_t opacity;
        bool visible;
    } cases[] = {
        {"top", {1, 2}, {0, 0}, 255, true},
        {"inGroup", {3, 4}, {11, 22}, 64, true},    // offsets add up, opacities multiply
        {"nested", {5, 6}, {110, 20}, 128, false},  // a hidden group hides what it holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        TMXLayer* layer = map->getLayer(c.layer);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getTiles(), c.tiles);
        // The file's offset points down and the node's position points up, so only y changes its
        // sign: an offset of (11, 22) becomes (11, -22).
        EXPECT_EQ(layer->getPosition(), Vec2(c.offset.x, -c.offset.y));
        EXPECT_EQ(layer->getOpacity(), c.opacity);
        EXPECT_EQ(layer->isVisible(), c.visible);
    }
    // Object groups inside a layer group are found by name from the map too, just like nested
    // layers.
    engine::TMXObjectGroup* marks = map->getObjectGroup("marks");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->getPositionOffset(), Vec2(15, 20));
    ASSERT_EQ(marks->getObjects().size(), 1u);
    EXPECT_EQ(valueOf(marks->getObjects()[0].asVariantMap(), "name").asString(), "spot");
    EXPECT_TRUE(takeLog().empty());

    // Groups nested past the reader's bound refuse the map instead of losing what is inside.
    std::string deep;
    // The loops run to the bound inclusive, which opens one group more than the reader accepts.
    // The closing tags match, so the text is well formed and only its depth can be the reason for
    // refusal.
    for (int i = 0; i <= engine::TMXReader::kMaxGroupDepth; ++i) deep += "<group>";
    for (int i = 0; i <= engine::TMXReader::kMaxGroupDepth; ++i) deep += "</group>";
    RefPtr<TMXTiledMap> refused = TMXTiledMap::createWithXML(
        "<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">" + deep + "</map>", "mapData");
    EXPECT_FALSE(refused->isValid());
    EXPECT_EQ(takeLog().size(), 1u);
}

TEST_F(TMXTiledMapTest, MissingLayersAndGroupsAreNullWithALogLine) {
    RefPtr<TMXTiledMap> map = TMXTiledMap::create("mapData/floor_csv.tmx");
    // Loading is not what is tested here, so its lines are dropped. The two failed lookups below
    // must then log one line each.
    takeLog();
    EXPECT_EQ(map->getLayer("nope"), nullptr);
    EXPECT_EQ(map->getObjectGroup("nope"), nullptr);
    EXPECT_EQ(takeLog().size(), 2u);
}

// Builds a map text around a layer's <data> element and extra top-level elements.
std::string mapText(const std::string& mapAttributes, const std::string& body) {
    // The map's size comes in through the attributes, so a case can leave it out of range or add
    // others such as infinite. A valid tileset from GID 1 always precedes the body, so a broken
    // body is the only fault in the text.
    return "<map orientation=\"orthogonal\" " + mapAttributes + " tilewidth=\"128\" tileheight=\"128\">\n" +
           "<tileset firstgid=\"1\" name=\"s\" tilewidth=\"128\" tileheight=\"128\"><image source=\"x.png\" "
           "width=\"256\" height=\"256\"/></tileset>\n" +
           body + "</map>";
}

std::string layer(const std::string& size, const std::string& data) {
    // The layer's size is passed separately from the map's, which lets a case make the two
    // disagree.
    return "<layer name=\"tileLayer\" " + size + ">" + data + "</layer>\n";
}

TEST_F(TMXTiledMapTest, BrokenMapsGiveAnEmptyInvalidMapAndOneLogLine) {
    const std::string twoByOne = "width=\"2\" height=\"1\"";
    // The template the broken cases start from loads when left intact.
    RefPtr<TMXTiledMap> control = TMXTiledMap::createWithXML(
        mapText(twoByOne, layer(twoByOne, "<data encoding=\"csv\">1,2</data>")), "mapData");
    ASSERT_TRUE(control->isValid()) << control->getLoadError();
    EXPECT_EQ(control->getLayer("tileLayer")->getTiles(), (std::vector<uint32_t>{1, 2}));

    // The cases move from the document itself to the map's attributes, the layer's size and data,
    // and then the tilesets. A 2 x 1 map needs exactly two tiles, so one and three are both wrong.
    // 4294967296 is 2 to the power of 32, one more than a tile's 32 bits can hold. A firstgid of 0
    // would clash with the value for an empty cell.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "<map width="},
        {"no map root", "<tileset/>"},
        {"zero width", mapText("width=\"0\" height=\"1\"", "")},
        {"too wide", mapText("width=\"5000\" height=\"1\"", "")},
        {"no tile size", "<map width=\"2\" height=\"1\"/>"},
        {"infinite", mapText(twoByOne + " infinite=\"1\"", "")},
        {"layer with too many tiles",
         mapText(twoByOne, layer("width=\"4096\" height=\"4096\"", "<data encoding=\"csv\">1</data>"))},
        {"layer without data", mapText(twoByOne, layer(twoByOne, ""))},
        {"short CSV", mapText(twoByOne, layer(twoByOne, "<data encoding=\"csv\">1</data>"))},
        {"long CSV", mapText(twoByOne, layer(twoByOne, "<data encoding=\"csv\">1,2,3</data>"))},
        {"CSV garbage", mapText(twoByOne, layer(twoByOne, "<data encoding=\"csv\">1,x</data>"))},
        {"CSV past 32 bits",
         mapText(twoByOne, layer(twoByOne, "<data encoding=\"csv\">1,4294967296</data>"))},
        {"XML tiles short", mapText(twoByOne, layer(twoByOne, "<data><tile gid=\"1\"/></data>"))},
        {"base64 garbage", mapText(twoByOne, layer(twoByOne, "<data encoding=\"base64\">!!!!</data>"))},
        {"base64 short", mapText(twoByOne, layer(twoByOne, "<data encoding=\"base64\">AQAAAA==</data>"))},
        {"corrupt zlib",
         mapText(twoByOne,
                 layer(twoByOne, "<data encoding=\"base64\" compression=\"zlib\">AQAAAAIAAAA=</data>"))},
        {"gzip named zlib",
         mapText(twoByOne, layer(twoByOne,
                                 "<data encoding=\"base64\" "
                                 "compression=\"zlib\">H4sIAAAAAAAC/2NkYGBgAmIAxuHqgAgAAAA=</data>"))},
        {"zstd",
         mapText(twoByOne, layer(twoByOne, "<data encoding=\"base64\" compression=\"zstd\">AA==</data>"))},
        {"unknown encoding", mapText(twoByOne, layer(twoByOne, "<data encoding=\"hex\">00</data>"))},
        {"chunks",
         mapText(twoByOne, layer(twoByOne, "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\"/></data>"))},
        {"missing tsx", mapText(twoByOne, "<tileset firstgid=\"5\" source=\"none.tsx\"/>")},
        {"bad firstgid", mapText(twoByOne, "<tileset firstgid=\"0\" tilewidth=\"1\" tileheight=\"1\"/>")},
        {"bad tile id",
         mapText(twoByOne,
                 "<tileset firstgid=\"2\" tilewidth=\"1\" tileheight=\"1\"><tile id=\"-3\"/></tileset>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<TMXTiledMap> map = TMXTiledMap::createWithXML(c.text, "mapData");
        // Even unreadable text gives an object, so callers test isValid() and not the pointer.
        ASSERT_NE(map.get(), nullptr);
        EXPECT_FALSE(map->isValid());
        EXPECT_FALSE(map->getLoadError().empty());
        // A refused map must keep nothing of what was read before the fault: no size, no layers as
        // children, no object groups.
        EXPECT_EQ(map->getMapSize(), engine::Size::ZERO);
        EXPECT_EQ(map->getChildrenCount(), 0u);
        EXPECT_TRUE(map->getObjectGroups().empty());
        // One fault gives one line, however deep in the reader it was found. Taking the log here
        // also empties it for the next case.
        EXPECT_EQ(takeLog().size(), 1u);
    }

    RefPtr<TMXTiledMap> missing = TMXTiledMap::create("mapData/no_such_floor.tmx");
    EXPECT_FALSE(missing->isValid());
    std::vector<std::string> lines = takeLog();
    ASSERT_EQ(lines.size(), 1u);
    // A file that can't be found is refused in the same way, and the line has to name the path so
    // that the missing file can be identified.
    EXPECT_NE(lines[0].find("mapData/no_such_floor.tmx"), std::string::npos);
}

// Resolving works on the text of the two paths, so no fixture folder or driver is needed. A ".."
// removes one folder: "mapData" goes, and "tsx/chips.tsx" is left. When a relative path has no
// folder left, the ".." is kept, while in an absolute path it stops at the root, so three steps up
// from "/abs/maps" still give "/x.png". An absolute source ignores the referring file.
TEST(TMXReaderPathTest, ReferencesResolveAgainstTheReferringFile) {
    struct Case {
        const char* file;
        const char* source;
        const char* resolved;
    } cases[] = {
        {"mapData/floor.tmx", "chips.tsx", "mapData/chips.tsx"},
        {"mapData/floor.tmx", "../tsx/chips.tsx", "tsx/chips.tsx"},
        {"mapData/floor.tmx", "./a/./b.png", "mapData/a/b.png"},
        {"floor.tmx", "../up.png", "../up.png"},
        {"/abs/maps/floor.tmx", "../../../x.png", "/x.png"},
        {"mapData/floor.tmx", "/abs/x.png", "/abs/x.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::TMXReader::resolvePath(c.file, c.source), c.resolved)
            << c.file << " + " << c.source;
    }
}

}  // namespace
