// The floors of the fixture package: the committed files are what the generator writes, every stage
// floor builds completely from its stage tables, every tile id the tables name is a tile of the floors'
// tileset with a full chip record, and every picture name the chips ask for is in the sheets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "Util/JsonConverter.h"
#include "dungeon/map/DungeonLottery.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "dungeon/support/FloorPackage.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/LogCapture.h"

namespace {

using namespace floortest;

// The path is relative to the package root, so "rare" reads master/rare.json and the root has to
// be set before the first call.
VariantList masterTable(const std::string& name) {
    return JsonConverter::getInstance()->loadLocalJsonDataVV("master/" + name + ".json");
}

// Runs the floor code on the committed assets. Members are constructed before SetUp runs, so the
// root and tables set there replace whatever the package put in place.
class FloorFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_ASSETS_DIR);
        // The numbers have gaps (10 is followed by 20), so each one stands beside its file name. A
        // wrong pair would hand the floor code another table's rows under the expected number.
        const std::pair<int, const char*> masters[] = {
            {9, "map_chip_detail"}, {10, "rare"},         {20, "secret_block"},   {21, "secret_block_type"},
            {22, "dungeon_mana"},   {23, "dungeon_gold"}, {24, "dungeon_monster"}};
        for (const auto& [number, name] : masters) FloorPackage::setMaster(number, masterTable(name));
        MasterDataManager* m = MasterDataManager::getInstance();
        // The setter takes just an index, so table i has to be loaded from name i.
        for (size_t i = 0; i < m->masterDungeonDataNames.size(); ++i)
            m->setMasterDungeonData(static_cast<int>(i), masterTable(m->masterDungeonDataNames[i]));
    }

    FloorPackage package;
    LogCapture log;
};

TEST_F(FloorFixtureTest, TheCommittedFloorsAreWhatTheGeneratorWrites) {
    // The script path is relative, hence the cd first. The quotes keep a source folder with spaces
    // in one piece.
    const std::string command =
        std::string("cd '") + TARVESSA_SOURCE_DIR + "' && python3 tools/map_fixtures/generate.py --check";
    // A failed cd, a missing python3 and a non-zero exit of the script all give a status other
    // than 0.
    EXPECT_EQ(std::system(command.c_str()), 0) << "run python3 tools/map_fixtures/generate.py";
}

TEST_F(FloorFixtureTest, EveryStageFloorBuildsCompletely) {
    const VariantList stages = masterTable("stage_detail");
    // A short or empty table would let the loop pass with floors left out, so the count is settled
    // first.
    ASSERT_EQ(stages.size(), 15u);
    int floors = 0;
    for (const Variant& stageRow : stages) {
        const VariantMap& stage = stageRow.asVariantMap();
        const int index = engine::valueOf(stage, "id").asInt();
        const VariantList names = engine::valueOf(stage, "map_file_name").asVariantList();
        for (size_t f = 0; f < names.size(); ++f) {
            const std::string name = names[f].asString();
            // The choice must come before build. The stage is the row's id, the floor number is
            // the position of the name in map_file_name.
            FloorPackage::select(index, static_cast<int>(f));
            // A seed of its own makes each floor repeatable whatever was built before it: stage 3,
            // floor 2 draws from seed 302.
            engine::Random::seedForTests(100 * index + f);
            // The counts below are per floor; without the clear, one bad floor would fail those
            // after it too.
            log.clear();
            MapMaker* maker = FloorPackage::build(name);
            ++floors;
            ASSERT_GT(maker->getMapSize(), 0) << name;
            EXPECT_EQ(maker->getMapSize(), 7 * maker->rowCount) << name;
            // Stages 11 to 14 have no tables of their own (the master data holds stages 1 to 10): they
            // are design floors, and their box rows are missing.
            const bool hasTables = index <= 10;
            // Fragments of the log lines that report a fault. For stage 11 "no row" is skipped and
            // the other ten are still checked. The comparison goes through std::string because two
            // char pointers would compare by address.
            for (const char* fault : {"is not a floor", "has no tile", "no row", "clipped", "no sprite frame",
                                      "Sprite: no sprite frame", "TextureCache: ", "no monster appears",
                                      "not laid", "Total Ration Error", "has no weight"})
                if (hasTables || std::string(fault) != "no row") {
                    EXPECT_EQ(log.count(fault), 0) << name << ": " << fault;
                }
            EXPECT_EQ(log.count("-- Dungeon Master Data Not Found --"), hasTables ? 0 : 9) << name;
            EXPECT_EQ(maker->canopyChipIds.size(), 4u) << name;
            // ASSERT, not EXPECT, because the next line dereferences the group.
            ASSERT_NE(maker->backGroundGroup, nullptr) << name;
            EXPECT_EQ(maker->backGroundGroup->getObjects().size(), 2u) << name;
            ASSERT_NE(maker->characterPositionGroup, nullptr) << name;
            EXPECT_FALSE(maker->characterPositionGroup->getObject("start").empty()) << name;
            EXPECT_FALSE(maker->characterPositionGroup->getObject("end").empty()) << name;
            ASSERT_NE(maker->enemyGroup, nullptr) << name;
            // Stage 0 is the tutorial's first dungeon, a design floor that a new player's three swings
            // finish: no region. Every other floor with tables has a maze with items.
            if (index == 0) {
                // Stage 0 also counts as having tables, so its case has to be tested before
                // hasTables.
                EXPECT_TRUE(maker->mazePathIds.empty()) << name;
            } else if (hasTables) {
                EXPECT_FALSE(maker->mazePathIds.empty()) << name << " has a maze with items";
            }
            // Every block's border pieces and every chip's picture exist.
            for (int n = 0; n < maker->getMapSize(); ++n) maker->makeWing(n);
            // The fault list was checked before makeWing ran, so a missing border picture needs
            // this second count.
            EXPECT_EQ(log.count("Sprite: no sprite frame"), 0) << name;
            // The start cell (its column counted from the right edge) can be walked.
            const VariantMap start = maker->characterPositionGroup->getObject("start");
            // Object positions are in map pixels, 128 to a tile. In a row of 7 tiles x = 0 gives
            // column 6 and x = 768 gives 7 - 6 - 1 = 0. Rows turn round the same way: with 12
            // rows, y = 1280 gives 12 - 10 - 1 = row 1. The integer division drops an offset
            // inside the tile.
            const int column = 7 - engine::valueOf(start, "x").asInt() / 128 - 1;
            const int row = maker->rowCount - engine::valueOf(start, "y").asInt() / 128 - 1;
            EXPECT_TRUE(maker->mapFilters[row * 7 + column]->isPass) << name;
        }
    }
    // Catches a name dropped from a map_file_name list, which the loop alone would pass over.
    EXPECT_EQ(floors, 56);
    // The seeded source is shared by the whole process, so it is put back for the tests that
    // follow.
    engine::Random::resetSources();
}

TEST_F(FloorFixtureTest, EveryTileTheStageTablesNameIsAChipOfTheFloorsTileset) {
    engine::RefPtr<engine::TMXTiledMap> map = engine::TMXTiledMap::create("mapData/stage01_01.tmx");
    ASSERT_TRUE(map->isValid());
    // The same 22 keys that MapChipTest gives a chip. A chip reads a missing key as zero without
    // complaint, so a gap in the tileset has to be caught here.
    const char* keys[] = {"id",        "isDestroy", "isMagicDestroy", "tileType", "isPass",     "life",
                          "attribute", "condition", "sendtime",       "anti",     "mytime",     "state",
                          "tranceId",  "feverType", "manaType",       "goldType", "secretType", "fileName",
                          "isAttack",  "power",     "physicsBody",    "isDynamic"};
    // Many rows can name the same tile; the set checks it once.
    std::set<int> named;
    for (int n = 1; n <= 10; ++n) {
        const std::string stage = "stage" + std::to_string(n);
        for (const char* suffix : {"_random", "_maze_block", "_maze_path"})
            for (const Variant& row : masterTable(stage + suffix)) {
                const DungeonLottery::Pairs pairs = DungeonLottery::buildPairs(row.asVariantMap(), 30);
                named.insert(pairs.ids.begin(), pairs.ids.end());
            }
        const VariantList types = masterTable(stage + "_item_type");
        // Row 0 is left out here and for the monsters below, so its value need not be a tile.
        for (size_t k = 1; k < types.size(); ++k)
            named.insert(engine::valueOf(types[k].asVariantMap(), "gid").asInt());
    }
    const VariantList monsters = masterTable("dungeon_monster");
    for (size_t k = 1; k < monsters.size(); ++k)
        named.insert(engine::valueOf(monsters[k].asVariantMap(), "value").asInt());
    // With no ids collected the loop below would pass without checking anything.
    ASSERT_GT(named.size(), 20u);
    for (int gid : named) {
        const VariantMap record = map->getPropertiesForGID(static_cast<uint32_t>(gid));
        for (const char* key : keys) EXPECT_TRUE(record.count(key)) << "tile " << gid << " lacks " << key;
    }
    // Monster tiles are monsters, item tiles items.
    for (size_t k = 1; k < monsters.size(); ++k)
        EXPECT_EQ(engine::valueOf(
                      map->getPropertiesForGID(engine::valueOf(monsters[k].asVariantMap(), "value").asInt()),
                      "tileType")
                      .asInt(),
                  3);
}

TEST_F(FloorFixtureTest, RarityAndCrackNamesAreFramesOfTheSheets) {
    // The test loads no sheets of its own, so init runs before the frame cache is asked for names.
    MapMaker::getInstance()->init(nullptr);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const Variant& row : masterTable("rare"))
        for (const char* column : {"treasure_box", "animal_capsule", "plant_capsule"}) {
            // The tables hold names without extension, while the frames are registered with
            // ".png".
            const std::string name = engine::valueOf(row.asVariantMap(), column).asString();
            EXPECT_NE(frames->getSpriteFrameByName(name + ".png"), nullptr) << name;
        }
    for (const Variant& row : masterTable("map_chip_detail"))
        for (int d = 1; d <= 5; ++d) {
            const std::string name =
                engine::valueOf(row.asVariantMap(), "crack" + std::to_string(d) + "_file_name").asString();
            // An empty crack name means no picture for that step, so there is nothing to look up.
            if (!name.empty()) {
                EXPECT_NE(frames->getSpriteFrameByName(name + ".png"), nullptr) << name;
            }
        }
    for (const char* name : {"chip_00_path.png", "fin_block_side_left.png", "fin_block_hide_top.png"})
        EXPECT_NE(frames->getSpriteFrameByName(name), nullptr) << name;
}

}  // namespace
