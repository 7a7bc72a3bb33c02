// The region generators with scripted draws: random scatter and its shuffle, mazes (openings, roads,
// the exit column carried from maze to maze) and pattern maps (choice, redirect, clipping).
#include <gtest/gtest.h>

#include <algorithm>

#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapMaker.h"
#include "dungeon/support/FloorPackage.h"
#include "support/LogCapture.h"

namespace {

using namespace floortest;

// Chip ids of the standard tiles by gid.
constexpr int kRoadId = 0;
// Chip ids are what the tests read back, while tables and floor files name gids; the two differ,
// so expectations are written in ids.
constexpr int kWallId = 2;    // gid 3
constexpr int kDesignId = 1;  // gid 2

class MapMakerGeneratorTest : public ::testing::Test {
protected:
    // Takes the cells from "from" up to but not including "to", so a region's rows can be given as
    // multiples of 7.
    static std::vector<int> ids(const MapMaker* maker, int from, int to) {
        std::vector<int> out;
        for (int n = from; n < to; ++n) out.push_back(maker->mapChips[n]->id);
        return out;
    }
    // Sets the two tables a maze draws from. A percentage is the chance that a cell gets a drawn
    // tile: with 0 and 100 each path cell stays plain road and each wall cell becomes gid 3, so
    // the ids show the layout itself.
    static void mazeTables(int pathPercent, int blockPercent) {
        FloorPackage::setStageTable("stage1_maze_path",
                                    rowsOf({lotteryRow(30, {{1, 4}}, {{"block", Variant(pathPercent)}})}));
        FloorPackage::setStageTable("stage1_maze_block",
                                    rowsOf({lotteryRow(30, {{1, 3}}, {{"block", Variant(blockPercent)}})}));
    }
    // Local cells of a region that became road.
    static std::vector<int> roads(const MapMaker* maker, int firstRow, int rows) {
        // Cells are counted from the region's first row, so an expected layout does not depend on
        // where the region lies.
        std::vector<int> out;
        for (int n = 0; n < rows * 7; ++n)
            if (maker->mapChips[firstRow * 7 + n]->id == kRoadId) out.push_back(n);
        return out;
    }

    LogCapture log;
    FloorPackage package;
};

TEST_F(MapMakerGeneratorTest, ARandomRegionDrawsItsBlockShareAndFillsTheRestWithRoad) {
    struct Case {
        int percent;
        int drawn;
    };
    // 7 x 4 cells: blockCount = percent x 28 / 100, and cells 0 to blockCount are drawn.
    const Case cases[] = {{50, 15}, {0, 1}, {100, 28}, {10, 3}, {150, 28}};
    // At 50 percent the block count is 14 and cells 0 to 14 are drawn, which makes 15; at 0
    // percent cell 0 is still drawn. At 100 and 150 percent the end is held at the region's 28
    // cells.
    for (const Case& c : cases) {
        FloorPackage::setStageTable("stage1_random",
                                    rowsOf({lotteryRow(30, {{1, 3}}, {{"block", Variant(c.percent)}})}));
        package.writeFloor("random", floorTmx(6, filled(6, 2), {{"random", 0, 1, 4}}));
        // A fresh script for each case starts the draw counters at zero. It has to exist before
        // build, which makes the draws.
        ScriptedRandom random;
        log.clear();
        MapMaker* maker = FloorPackage::build("random");
        const std::vector<int> region = ids(maker, 7, 35);
        // Counted rather than compared cell by cell, because the shuffle spreads the drawn tiles
        // over the region.
        EXPECT_EQ(std::count(region.begin(), region.end(), kWallId), c.drawn) << c.percent << "%";
        EXPECT_EQ(std::count(region.begin(), region.end(), kRoadId), 28 - c.drawn) << c.percent << "%";
        EXPECT_EQ(random.arc4Draws, c.drawn) << c.percent << "%";
        // One swap for each cell but the first: 28 - 1.
        EXPECT_EQ(random.lrandDraws, 27) << c.percent << "%";
        EXPECT_EQ(ids(maker, 0, 7), std::vector<int>(7, kDesignId)) << "the row above stays";
        EXPECT_EQ(ids(maker, 35, 42), std::vector<int>(7, kDesignId)) << "the row below stays";
        EXPECT_EQ(log.count("-- Random Dungeon Make --"), 1);
        EXPECT_EQ(log.count("randomMap:28, percent:" + std::to_string(c.percent)), 1);
    }
}

TEST_F(MapMakerGeneratorTest, TheShuffleSwapsEachCellWithAnEarlierOne) {
    // Seven distinct ids drawn in order, then lrand48 always 0: cell i swaps with cell 0 for i = 1 .. 6,
    // so the last drawn id ends first and the others move one place right.
    FloorPackage::setStageTable(
        "stage1_random", rowsOf({lotteryRow(30, {{1, 2}, {1, 3}, {1, 4}, {1, 12}, {1, 13}, {1, 18}, {1, 23}},
                                            {{"block", Variant(100)}})}));
    package.writeFloor("shuffle", floorTmx(1, filled(1, 1), {{"random", 0, 0, 1}}));
    ScriptedRandom random;
    // Seven entries of weight 1, so draw k picks entry k and the cells hold 1, 2, 4, 14, 150, 9,
    // 32 before the shuffle.
    random.arc4 = {0, 1, 2, 3, 4, 5, 6};
    MapMaker* maker = FloorPackage::build("shuffle");
    // The swaps run 2 1 4, then 4 1 2, then 14 1 2 4 and so on, until 32 has come to the front.
    EXPECT_EQ(ids(maker, 0, 7), (std::vector<int>{32, 1, 2, 4, 14, 150, 9}));
}

TEST_F(MapMakerGeneratorTest, ARegionAtTheTopLeftCornerCoversTheFirstCells) {
    FloorPackage::setStageTable("stage1_random",
                                rowsOf({lotteryRow(30, {{1, 3}}, {{"block", Variant(100)}})}));
    package.writeFloor("corner", floorTmx(7, filled(7, 2), {{"random", 0, 0, 5}}));
    // No script is needed: the table has a single tile and covers the whole region, so neither the
    // draw nor the shuffle can change the result.
    MapMaker* maker = FloorPackage::build("corner");
    EXPECT_EQ(ids(maker, 0, 35), std::vector<int>(35, kWallId));
    EXPECT_EQ(ids(maker, 35, 49), std::vector<int>(14, kDesignId));
    EXPECT_EQ(log.count("tileX:0 tileY:0 width:7 height:5 offsetX:0 offsetY:0 startNum:0 Vec:35"), 1);
}

TEST_F(MapMakerGeneratorTest, AMazeOfOneRowHasOneOpeningAndWallsAround) {
    mazeTables(0, 100);
    package.writeFloor("flat", floorTmx(3, filled(3, 2), {{"maze", 0, 1, 1}}));
    ScriptedRandom random;
    // The first draw is the opening's column. In a region that starts at row 1, column 3 is cell 7
    // + 3 = 10.
    random.arc4 = {3};
    MapMaker* maker = FloorPackage::build("flat");
    EXPECT_EQ(roads(maker, 1, 1), (std::vector<int>{3}));
    EXPECT_EQ(maker->mazePathIds, (std::vector<int>{10}));
    // The last opening laid is where a following maze has to start.
    EXPECT_EQ(maker->mazeExitColumn, 3);
    EXPECT_TRUE(maker->isMazeMade);
    EXPECT_EQ(log.count("-- Maze Dungeon Make --"), 1);
}

TEST_F(MapMakerGeneratorTest, AMazeLaysOpeningsEveryThirdRowAndJoinsThem) {
    // Row 0: column 3 (a middle draw starts a turn); row 3: the turn goes left (bit 1, column 1); row 6:
    // then right (bit 0, column 5), ending the turn. The roads drop at offsets 1 and 2.
    mazeTables(0, 100);
    package.writeFloor("maze", floorTmx(11, filled(11, 2), {{"maze", 0, 1, 9}}));
    ScriptedRandom random;
    random.arc4 = {3, 1, 0, 1, 2};
    MapMaker* maker = FloorPackage::build("maze");
    // By rows: 3 is the opening; 10, 9 and then 16, 15 lead left to the opening at 22 (column 1).
    // From there 29, 30, 31 and 38, 39, 40 lead right to the opening at 47 (column 5), and 54
    // carries on below it.
    const std::vector<int> expected = {3, 9, 10, 15, 16, 22, 29, 30, 31, 38, 39, 40, 47, 54};
    EXPECT_EQ(roads(maker, 1, 9), expected);
    std::vector<int> cells;
    // The maze list holds floor cells, and the region starts one row down.
    for (int n : expected) cells.push_back(7 + n);
    EXPECT_EQ(maker->mazePathIds, cells);
    EXPECT_EQ(maker->mazeExitColumn, 5);
    // Five layout draws, one road draw per road cell, two per wall (chance and tile).
    EXPECT_EQ(random.arc4Draws, 5 + 14 + 2 * (63 - 14));
}

// layLoad joins column a in the row above to column c in the row below. It marks cells with 6
// along row b up to the drop column and along the next row from there.
TEST_F(MapMakerGeneratorTest, LayLoadDropsOneRowAtTheDrawnColumn) {
    MapMaker* maker = MapMaker::getInstance();
    struct Case {
        int a, b, c;
        uint32_t raw;
        std::vector<int> marked;
    };
    // The draw is counted from the left end in both directions: from 1 to 5 a draw of 2 drops at
    // column 1 + 2 = 3, and from 5 to 2 a draw of 1 drops at column 2 + 1 = 3. The start cell (a,
    // b) and the end cell (c, b + 1) are not marked here.
    const Case cases[] = {
        {1, 4, 5, 2, {30, 31, 38, 39}},  // (2, 4) (3, 4) (3, 5) (4, 5)
        {1, 4, 5, 0, {36, 37, 38, 39}},  // straight down first
        {5, 1, 2, 1, {10, 11, 17}},      // going left: (3, 2), then (3, 1) (4, 1)
        {3, 1, 3, 9, {}},                // one below the other: nothing
    };
    for (const Case& c : cases) {
        ScriptedRandom random;
        random.arc4 = {c.raw};
        // Six rows of seven cells; cell 30 is row 4, column 2.
        std::vector<int> grid(42, 0);
        maker->layLoad(grid, c.a, c.b, c.c, c.b + 1);
        std::vector<int> marked;
        for (int n = 0; n < 42; ++n)
            if (grid[n] == 6) marked.push_back(n);
        EXPECT_EQ(marked, c.marked) << c.a << "," << c.b << " to " << c.c;
        // With both columns equal there is nothing to join, and no draw may be used up, or the
        // draws after it would shift.
        EXPECT_EQ(random.arc4Draws, c.a == c.c ? 0 : 1);
    }
}

TEST_F(MapMakerGeneratorTest, AMazeAfterAMazeStartsFromTheExitColumn) {
    mazeTables(0, 100);
    package.writeFloor("twice", floorTmx(4, filled(4, 2), {{"maze", 0, 1, 1}, {"maze", 0, 2, 1}}));
    // The first maze uses 14 draws: one for the opening, one for its road cell and two for each of
    // the six walls. The 15th value, 1, is therefore the second maze's own opening draw.
    ScriptedRandom random;
    // The first maze opens at column 5; the second draws 1 but opens where the first left off.
    random.arc4 = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    MapMaker* maker = FloorPackage::build("twice");
    EXPECT_EQ(roads(maker, 1, 1), (std::vector<int>{5}));
    EXPECT_EQ(roads(maker, 2, 1), (std::vector<int>{5}));
    // The list runs on over both mazes: 7 + 5 and 14 + 5.
    EXPECT_EQ(maker->mazePathIds, (std::vector<int>{12, 19}));
}

TEST_F(MapMakerGeneratorTest, APatternRegionLoadsTheDrawnPatternMap) {
    FloorPackage::setStageTable("stage1_pattern", rowsOf({VariantMap{{"pattern1", Variant(0)},
                                                                     {"pattern2", Variant(30)},
                                                                     {"pattern3", Variant(0)},
                                                                     {"pattern4", Variant(10)},
                                                                     {"pattern5", Variant(0)},
                                                                     {"file_name1", Variant("p1")},
                                                                     {"file_name2", Variant("p2")},
                                                                     {"file_name3", Variant("p3")},
                                                                     {"file_name4", Variant("p4")},
                                                                     {"file_name5", Variant("p5")}}}));
    std::vector<int> p4 = filled(2, 1);
    // Marks the pattern's first and last cell, so that a shifted or turned copy would show.
    p4[0] = 4;
    p4[13] = 12;
    package.writeFloor("p4", floorTmx(2, p4, {}));
    package.writeFloor("p2", floorTmx(2, filled(2, 12), {}));
    package.writeFloor("pattern", floorTmx(4, filled(4, 2), {{"pattern", 0, 1, 2}}));
    struct Case {
        uint32_t raw;
        const char* hit;
        int first, last;
    };
    // The weights add up to 40: draws 0 to 29 take p2 and 30 to 39 take p4, while 70 wraps round
    // to 30. HIT counts the patterns that have a weight, so p4 is number 1 although it stands in
    // column 4.
    const Case cases[] = {{35, "random:35 HIT:1 p4", 4, 14},
                          {29, "random:29 HIT:0 p2", 14, 14},
                          {70, "random:30 HIT:1 p4", 4, 14}};
    for (const Case& c : cases) {
        ScriptedRandom random;
        random.arc4 = {c.raw};
        log.clear();
        MapMaker* maker = FloorPackage::build("pattern");
        EXPECT_EQ(log.count(c.hit), 1) << c.hit;
        EXPECT_EQ(log.count("Pattern 0, 30, 0, 10, 0"), 1);
        EXPECT_EQ(log.count("fileName p1, p2, p3, p4, p5"), 1);
        EXPECT_EQ(log.count("-- Pattern Dungeon Make --"), 1);
        // Cells 7 and 20 are the corners of the two-row region, cells 0 and 21 its neighbours
        // outside.
        EXPECT_EQ(maker->mapChips[7]->id, c.first) << c.hit;
        EXPECT_EQ(maker->mapChips[20]->id, c.last) << c.hit;
        EXPECT_EQ(maker->mapChips[0]->id, kDesignId);
        EXPECT_EQ(maker->mapChips[21]->id, kDesignId);
        // Tiles copied from a pattern do not count as a maze, so no exit column is carried on.
        EXPECT_FALSE(maker->isMazeMade);
    }
}

// The second number of a region picks its row of the pattern table. Row 0 names a map with a maze
// region of its own, row 1 a map taller than its region, and row 2 has no weights.
TEST_F(MapMakerGeneratorTest, APatternMayRedirectToAMazeOrBeClipped) {
    mazeTables(0, 100);
    FloorPackage::setStageTable(
        "stage1_pattern",
        rowsOf({VariantMap{{"pattern1", Variant(1)}, {"file_name1", Variant("redirect")}},
                VariantMap{{"pattern3", Variant(5)}, {"file_name3", Variant("tall")}}, VariantMap{}}));
    package.writeFloor("redirect", floorTmx(3, filled(3, 4), {{"maze", 0, 0, 3}}));
    package.writeFloor("tall", floorTmx(4, filled(4, 12), {}));
    package.writeFloor(
        "patterns",
        floorTmx(8, filled(8, 2), {{"pattern", 0, 1, 3}, {"pattern", 1, 4, 2}, {"pattern", 2, 6, 1}}));
    MapMaker* maker = FloorPackage::build("patterns");
    EXPECT_EQ(log.count("-- Pettern To Maze Make --"), 1);
    EXPECT_EQ(log.count("-- Maze Dungeon Make --"), 1);
    EXPECT_FALSE(maker->mazePathIds.empty()) << "the region became a maze of this stage's maze tables";
    // The maze takes the place of the pattern region, rows 1 to 3, and not the place it has in the
    // redirect file.
    for (int n : maker->mazePathIds) EXPECT_TRUE(n >= 7 && n < 28) << n;
    EXPECT_EQ(log.count("pattern tall (7 x 4) clipped to its region (7 x 2)"), 1);
    // The first two of the pattern's four rows, on floor rows 4 and 5.
    EXPECT_EQ(ids(maker, 28, 42), std::vector<int>(14, 14));
    EXPECT_EQ(ids(maker, 42, 49), std::vector<int>(7, kDesignId)) << "the rows under the region stay";
    // With nothing to draw from, the region in row 6 is left as the floor file has it.
    EXPECT_EQ(log.count("pattern row 2 has no weight"), 1);
}

}  // namespace
