// Items on maze roads, rarities of boxes and capsules, secret blocks and the monsters they release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapMaker.h"
#include "dungeon/support/FloorPackage.h"
#include "support/LogCapture.h"

namespace {

using namespace floortest;

// Tests write their tables and map into the package first, because building a floor reads them,
// and then read the MapMaker's own lists and chips. The log is checked too, as some outcomes, such
// as a refused kind or an empty lottery, are reported there.
class MapMakerItemsTest : public ::testing::Test {
protected:
    // A floor of road, every cell a candidate place.
    MapMaker* openFloor(int rows) {
        package.writeFloor("open", floorTmx(rows, filled(rows, 1), {}));
        MapMaker* maker = FloorPackage::build("open");
        maker->mazePathIds.clear();
        // Listing the cells in order makes a list position equal to its cell number until the
        // first removal, so a scripted draw of 14 on a fresh floor means cell 14.
        for (int n = 0; n < maker->getMapSize(); ++n) maker->mazePathIds.push_back(n);
        return maker;
    }
    // The single weight of 1 carries kind 1, so whatever number is drawn selects the second type
    // row, gid 12. That leaves the count and the places as the parts a test can vary.
    static void itemTables(int min, int max) {
        FloorPackage::setStageTable(
            "stage1_item", rowsOf({lotteryRow(5, {{1, 1}}, {{"min", Variant(min)}, {"max", Variant(max)}})}));
        FloorPackage::setStageTable(
            "stage1_item_type", rowsOf({VariantMap{{"gid", Variant(0)}}, VariantMap{{"gid", Variant(12)}}}));
    }
    static std::vector<int> itemCells(const MapMaker* maker) {
        std::vector<int> cells;
        for (int n = 0; n < maker->getMapSize(); ++n)
            if (maker->mapChips[n]->id == 14) cells.push_back(n);
        return cells;
    }

    LogCapture log;
    FloorPackage package;
};

TEST_F(MapMakerItemsTest, TheItemCountComesFromMinAndMax) {
    struct Case {
        int min, max;
        uint32_t raw;
        int count;
    };
    // The count is min + raw % (max - min), so max itself is not reached: with 2 and 5, raw 2
    // gives 4 and raw 3 wraps back to 2. Equal bounds give min. A max of 0 gives nothing even when
    // min is 2, while a min of 5 above a max of 2 gives 5.
    const Case cases[] = {{2, 5, 0, 2}, {2, 5, 1, 3}, {2, 5, 2, 4}, {2, 5, 3, 2}, {3, 3, 7, 3},
                          {0, 0, 0, 0}, {2, 0, 1, 0}, {5, 2, 1, 5}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        itemTables(c.min, c.max);
        MapMaker* maker = openFloor(6);
        ScriptedRandom random;
        random.arc4 = {c.raw};
        // Drops what the build logged, so the counts below belong to placeItem.
        log.clear();
        maker->placeItem();
        EXPECT_EQ(static_cast<int>(itemCells(maker).size()), c.count) << "min " << c.min << " max " << c.max;
        EXPECT_EQ(log.count("placeNum:" + std::to_string(c.count)), 1) << "min " << c.min << " max " << c.max;
        // The message is tied to a max of at least 1: bounds 5 and 2 log it, bounds 2 and 0 do
        // not.
        EXPECT_EQ(log.count("above max"), c.min > c.max && c.max >= 1 ? 1 : 0);
    }
}

TEST_F(MapMakerItemsTest, AnItemTakesItsPlaceAndItsNeighboursOutOfTheCandidates) {
    itemTables(3, 3);
    MapMaker* maker = openFloor(6);
    ScriptedRandom random;
    // Equal bounds use up no draw for the count, which is why the script can begin with the kinds.
    random.arc4 = {0, 0, 0, 14, 0, 0};  // three kinds, then the places: list position 14 (cell 14), then 0, 0
    // Once cell 14 and its neighbours are gone the list still starts at 0. Taking cell 0 also
    // removes 1, so the next position 0 is cell 2, which gives the items 0, 2 and 14.
    maker->placeItem();
    // Cell 14 (column 0, row 2) removes cells 7, 8, 15, 22 and 21; the row above's last cell 13 stays.
    EXPECT_EQ(itemCells(maker), (std::vector<int>{0, 2, 14}));
    EXPECT_EQ(log.count("placeMapId:14"), 1);
    // 36 is the 42 cells of the floor less cell 14 and its five neighbours.
    EXPECT_EQ(log.count("canPlaceNum:36 x:59.000000 y:764.000000"), 1);
    EXPECT_EQ(log.count("-- Place End --"), 1);
    EXPECT_NE(std::find(maker->mazePathIds.begin(), maker->mazePathIds.end(), 13), maker->mazePathIds.end());
}

TEST_F(MapMakerItemsTest, ExclusionReachesItsDepthAndDoesNotWrapAcrossRows) {
    MapMaker* maker = openFloor(6);
    struct Case {
        int cell, depth;
        std::vector<int> removed;
    };
    // With seven cells to a row, 24 is column 3 of row 3 and loses all eight neighbours. Cell 13
    // is the last of row 1, so 14 must stay although it is the next number. At depth 1 the cell
    // itself remains in the list, and depth 0 removes nothing.
    const Case cases[] = {
        {14, 1, {7, 8, 15, 21, 22}},
        {13, 1, {5, 6, 12, 19, 20}},
        {24, 1, {16, 17, 18, 23, 25, 30, 31, 32}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> places;
        for (int n = 0; n < 42; ++n) places.push_back(n);
        // The list is edited in place and the return value is the number of candidates left, so
        // both are checked.
        EXPECT_EQ(maker->excludeNearPlaceData(c.cell, c.depth, places),
                  42 - static_cast<int>(c.removed.size()));
        std::vector<int> removed;
        for (int n = 0; n < 42; ++n)
            if (std::find(places.begin(), places.end(), n) == places.end()) removed.push_back(n);
        EXPECT_EQ(removed, c.removed) << "cell " << c.cell;
    }
    std::vector<int> places;
    for (int n = 0; n < 42; ++n) places.push_back(n);
    // Cell 24 lies far enough inside for the whole square to fit: columns 1 to 5 of rows 1 to 5.
    // Unlike at depth 1, the centre goes as well.
    maker->excludeNearPlaceData(24, 2, places);
    EXPECT_EQ(places.size(), 42u - 25u) << "depth 2 clears the 5 x 5 square, its centre included";
}

TEST_F(MapMakerItemsTest, LaidItemsAreNeverNeighbours) {
    FloorPackage::setStageTable("stage1_maze_path",
                                rowsOf({lotteryRow(30, {{1, 1}}, {{"block", Variant(0)}})}));
    FloorPackage::setStageTable("stage1_maze_block",
                                rowsOf({lotteryRow(30, {{1, 3}}, {{"block", Variant(100)}})}));
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        itemTables(12, 12);
        package.writeFloor("mazes", floorTmx(40, filled(40, 2), {{"maze", 0, 0, 20}, {"maze", 0, 20, 20}}));
        // The build itself lays the items here, so the seed has to be set before it. A failing
        // seed can then be run again with the same layout.
        engine::Random::seedForTests(seed);
        MapMaker* maker = FloorPackage::build("mazes");
        const std::vector<int> cells = itemCells(maker);
        // Without this check a floor with no items would pass, as the pair loop would have nothing
        // to compare.
        EXPECT_FALSE(cells.empty()) << seed;
        for (size_t i = 0; i < cells.size(); ++i)
            for (size_t j = i + 1; j < cells.size(); ++j) {
                // Columns and rows are compared separately because cell numbers mislead at the row
                // ends: 6 and 7 differ by one but lie six columns apart.
                const int dc = std::abs(cells[i] % 7 - cells[j] % 7);
                const int dr = std::abs(cells[i] / 7 - cells[j] / 7);
                EXPECT_FALSE(dc <= 1 && dr <= 1)
                    << "seed " << seed << ": items at " << cells[i] << " and " << cells[j];
            }
        engine::Random::resetSources();
    }
}

TEST_F(MapMakerItemsTest, BoxesAndCapsulesDrawTheirRarityFromTheFloorsRows) {
    // The drawn rarity is the row number and the chip's kind picks the column, so a plant capsule
    // of rarity 2 gets pc_2.
    FloorPackage::setMaster(10, rowsOf({VariantMap{{"treasure_box", Variant("tb_0")},
                                                   {"plant_capsule", Variant("pc_0")},
                                                   {"animal_capsule", Variant("ac_0")}},
                                        VariantMap{{"treasure_box", Variant("tb_1")},
                                                   {"plant_capsule", Variant("pc_1")},
                                                   {"animal_capsule", Variant("ac_1")}},
                                        VariantMap{{"treasure_box", Variant("tb_2")},
                                                   {"plant_capsule", Variant("pc_2")},
                                                   {"animal_capsule", Variant("ac_2")}}}));
    // Floor 1's rows: boxes have nothing to draw; plants draw 1 or 2; animals always 2.
    FloorPackage::setStageTable("stage1_treasure_box_rare",
                                rowsOf({lotteryRow(5, {{1, 1}}), lotteryRow(5, {})}));
    // The second row is the one used for floor 1. Its weights 10 and 30 make a total of 40: 0 to 9
    // draws rarity 1, and 10 to 39 draws rarity 2.
    FloorPackage::setStageTable("stage1_plant_capsule_rare",
                                rowsOf({lotteryRow(5, {{1, 0}}), lotteryRow(5, {{10, 1}, {30, 2}})}));
    FloorPackage::setStageTable("stage1_animal_capsule_rare",
                                rowsOf({lotteryRow(5, {{1, 0}}), lotteryRow(5, {{5, 2}})}));
    FloorPackage::select(1, 1);
    // The chips draw in cell order: 6 is a plant capsule, 5 a box and 7 an animal capsule.
    std::vector<int> gids = {6, 5, 7, 6, 2, 2, 2};
    package.writeFloor("boxes", floorTmx(1, gids, {}));
    ScriptedRandom random;
    random.arc4 = {15, 9, 4};  // plant: 15 of 40 -> 2; animal: 9 of 5 -> 2; plant: 4 of 40 -> 1
    MapMaker* maker = FloorPackage::build("boxes");
    const auto rarityOf = [&](int n) {
        return std::to_string(maker->mapChips[n]->rarity) + " " + maker->mapChips[n]->fileName;
    };
    EXPECT_EQ(rarityOf(0), "2 pc_2");
    EXPECT_EQ(rarityOf(1), "0 tb_0") << "no weights: the lottery's error, rarity 0";
    EXPECT_EQ(rarityOf(2), "2 ac_2");
    EXPECT_EQ(rarityOf(3), "1 pc_1");
    EXPECT_EQ(log.count("// ****** // Total Ration Error // ******//"), 1);
    EXPECT_EQ(log.count("RareChange:2 :pc_2"), 1);
    // Four chips ask for a rarity but three numbers are used: a lottery without weights takes
    // none. If it did, the later capsules would get the wrong numbers.
    EXPECT_EQ(random.arc4Draws, 3);
}

TEST_F(MapMakerItemsTest, SecretBlocksDrawWhatTheyHideAndMayReleaseAMonster) {
    // Three weights of 10 split the range evenly: 0 to 9 gives kind 1, 10 to 19 kind 4 and 20 to
    // 29 kind 9.
    FloorPackage::setMaster(20, rowsOf({lotteryRow(7, {}), lotteryRow(7, {{10, 1}, {10, 4}, {10, 9}})}));
    // The kind is the row number here. Kind 1 hides mana and gold, kind 4 a monster, and five rows
    // leave kind 9 outside the table.
    FloorPackage::setMaster(
        21,
        rowsOf(
            {VariantMap{{"mana_type", Variant(0)}, {"gold_type", Variant(0)}, {"monster_type", Variant(0)}},
             VariantMap{{"mana_type", Variant(2)}, {"gold_type", Variant(1)}, {"monster_type", Variant(0)}},
             VariantMap{}, VariantMap{},
             VariantMap{
                 {"mana_type", Variant(0)}, {"gold_type", Variant(0)}, {"monster_type", Variant(1)}}}));
    // The types index these value tables in turn: mana type 2 gives 30, gold type 1 gives 50 in
    // the next table, and monster type 1 gives tile 9 in the last.
    FloorPackage::setMaster(22, rowsOf({VariantMap{{"value", Variant(0)}}, VariantMap{{"value", Variant(10)}},
                                        VariantMap{{"value", Variant(30)}}}));
    FloorPackage::setMaster(23,
                            rowsOf({VariantMap{{"value", Variant(0)}}, VariantMap{{"value", Variant(50)}}}));
    FloorPackage::setMaster(24,
                            rowsOf({VariantMap{{"value", Variant(0)}}, VariantMap{{"value", Variant(9)}}}));
    std::vector<int> gids = {8, 8, 8, 1, 1, 1, 1};
    package.writeFloor("secrets", floorTmx(1, gids, {}));
    ScriptedRandom random;
    random.arc4 = {0, 15, 25};  // kinds 1, 4 and 9 (a row the type table lacks)
    MapMaker* maker = FloorPackage::build("secrets");
    const MapChip* mana = maker->mapChips[0];
    EXPECT_EQ(mana->manaType, 2);
    EXPECT_EQ(mana->manaValue, 30);
    EXPECT_EQ(mana->goldType, 1);
    EXPECT_EQ(mana->goldValue, 50);
    MapChip* monster = maker->mapChips[1];
    EXPECT_EQ(monster->monsterType, 1);
    EXPECT_EQ(monster->monsterTileId, 9);
    EXPECT_EQ(monster->manaType, 0) << "the drawn kind replaces the record's mana type";
    // The record's own mana type is 1, so the 0 on the monster's chip can only come from the drawn
    // kind.
    const MapChip* unknown = maker->mapChips[2];
    EXPECT_EQ(unknown->manaType, 1) << "a kind outside the type table leaves the record's types";
    EXPECT_EQ(log.count("secret kind 9 is not in secret_block_type"), 1);

    EXPECT_FALSE(maker->appearMonster(0)) << "no monster hidden";
    ASSERT_TRUE(maker->appearMonster(1));
    // The release changes the chip in place: it takes a new id and tile type, its cell joins the
    // monster list, and the path map is updated at column 1, row 0.
    EXPECT_EQ(monster->id, 61);
    EXPECT_EQ(monster->tileType, 3);
    EXPECT_EQ(maker->monsterChipIds, (std::vector<int>{1}));
    EXPECT_EQ(maker->getAstar()->getMap(1, 0), 1);
    // The type is set by hand so that the refusal is due to tile 63 and not to a chip that hides
    // no monster.
    monster->monsterType = 1;
    monster->monsterTileId = 63;
    EXPECT_FALSE(maker->appearMonster(1)) << "a monster tile without a record releases nothing";
}

}  // namespace
