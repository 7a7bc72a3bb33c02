// The floor build: design layer, coordinates, cell lists, filters, touch range, path finder, border
// pieces, and what a floor file outside the contract builds.
#include <gtest/gtest.h>

#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "dungeon/support/FloorPackage.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "support/LogCapture.h"

namespace {

using namespace floortest;

// The log is constructed before the package and destroyed after it, so it also catches what the
// package logs while it is set up.
class MapMakerBuildTest : public ::testing::Test {
protected:
    LogCapture log;
    FloorPackage package;
};

TEST_F(MapMakerBuildTest, InitResetsTheRunState) {
    MapMaker* maker = MapMaker::getInstance();
    // Leftovers of an earlier floor. Each value differs from what init must set, so a field that
    // init skips keeps its old value and fails below.
    maker->rowCount = 9;
    maker->touchRangeStart = 14;
    maker->mazeExitColumn = 4;
    maker->isMazeMade = true;
    maker->destroyedChipIds = {1, 2};
    EXPECT_TRUE(maker->init(nullptr));
    EXPECT_EQ(log.count("-- MapMaker init --"), 1);
    // The row count before a floor file is read; a build replaces it with the floor's own, 12 in
    // the next test.
    EXPECT_EQ(maker->rowCount, 102);
    EXPECT_EQ(maker->columnCount, 7);
    EXPECT_EQ(maker->touchRangeStart, 0);
    // The last cell of the first eleven rows: 11 * 7 - 1.
    EXPECT_EQ(maker->touchRangeEnd, 76);
    // Column 0 is a real exit, so -1 has to stand for no maze yet.
    EXPECT_EQ(maker->mazeExitColumn, -1);
    EXPECT_EQ(maker->lastDestroyedChipId, -1);
    EXPECT_FALSE(maker->isMazeMade);
    EXPECT_TRUE(maker->destroyedChipIds.empty());
    ASSERT_NE(maker->touchRangeMarker.get(), nullptr);
    ASSERT_NE(maker->getAstar(), nullptr);
}

TEST_F(MapMakerBuildTest, ADesignFloorPlacesEveryChipOnItsCellAndListsItsKinds) {
    // 12 rows: two of road, blocks below, a falling chip at (3, 4) and (5, 6), a monster at (2, 4) and the
    // canopy in row 11.
    std::vector<int> gids = filled(2, 1);
    // The list is row by row, so a cell is row * 7 + column. The falling chips land on cells 31
    // and 47, the monster on 30 and the canopy on 79 to 82, the numbers expected in the lists
    // below.
    for (int i = 0; i < 10 * 7; ++i) gids.push_back(2);
    gids[4 * 7 + 3] = 10;
    gids[6 * 7 + 5] = 10;
    gids[4 * 7 + 2] = 9;
    for (int c = 2; c <= 5; ++c) gids[11 * 7 + c] = 11;
    package.writeFloor("design", floorTmx(12, gids, {}));
    MapMaker* maker = FloorPackage::build("design");

    EXPECT_EQ(log.count("-- design --"), 1);
    EXPECT_EQ(log.count("Stage:0 Floor:0"), 1);
    EXPECT_EQ(log.count("stageNum:stage1"), 1) << "stage 0 builds from stage 1's tables";
    ASSERT_EQ(maker->getMapSize(), 84);
    EXPECT_EQ(maker->rowCount, 12);
    EXPECT_EQ(maker->columnCount, 7);
    for (int n = 0; n < 84; ++n) {
        const MapChip* chip = maker->mapChips[n];
        ASSERT_NE(chip, nullptr) << n;
        const int c = n % 7, r = n / 7;
        EXPECT_EQ(chip->cellIndex, n);
        EXPECT_EQ(chip->column, c);
        EXPECT_EQ(chip->row, r);
        // Cells are 106 points apart and the place is the chip's centre. Cell 31, column 3 and row
        // 4, lies at 318 + 59 = 377 and 976 - 424 = 552; y falls as the row number grows.
        EXPECT_FLOAT_EQ(chip->getPositionX(), 106.0f * c + 64 - 5) << n;
        EXPECT_FLOAT_EQ(chip->getPositionY(), 1040.0f - 64 - 106.0f * r) << n;
        const MapFilter* filter = maker->mapFilters[n];
        ASSERT_NE(filter, nullptr);
        EXPECT_FLOAT_EQ(filter->x, chip->getPositionX());
        EXPECT_FLOAT_EQ(filter->y, chip->getPositionY());
        // The filter keeps the centre in x and y, but its node sits at the lower left corner, half
        // a cell (53) away on both axes.
        EXPECT_EQ(filter->getPosition(), engine::Vec2(chip->getPositionX() - 53, chip->getPositionY() - 53));
        EXPECT_EQ(filter->isPass, chip->isPass);
        EXPECT_EQ(filter->hideLevel, -1);
        // The touch range opens on the first eleven rows.
        EXPECT_EQ(chip->inTouchRange, n <= 76) << n;
        // Rows below the range are built but hidden and inactive: cell 76 is the last one in, 77
        // the first one out.
        EXPECT_EQ(chip->active, n <= 76) << n;
        EXPECT_EQ(chip->isVisible(), n <= 76) << n;
        EXPECT_EQ(filter->isVisible(), n <= 76) << n;
        // The path finder blocks what cannot be walked, and the falling chips.
        EXPECT_EQ(maker->getAstar()->getMap(c, r), (chip->isPass && !chip->isDynamic) ? 0 : 1) << n;
    }
    // The order is part of the contract, so the lists are compared as they stand and not sorted
    // first.
    EXPECT_EQ(maker->dynamicChipIds, (std::vector<int>{47, 31})) << "largest cell first";
    EXPECT_EQ(maker->monsterChipIds, (std::vector<int>{30}));
    EXPECT_EQ(maker->canopyChipIds, (std::vector<int>{79, 80, 81, 82}));
    EXPECT_EQ(maker->touchRangeMarker->getPosition(), engine::Vec2(59, 976));
    EXPECT_EQ(maker->mapChips[0]->id, 0);
    EXPECT_EQ(maker->mapChips[14]->id, 1);
    // Each digit is one step: six times 0 to the right, then 1 down. The first two rows are road,
    // so this shortest way is open.
    EXPECT_EQ(maker->getMapPass(0, 0, 6, 1), "0000001");
    EXPECT_EQ(log.count("has no tile"), 0);
}

// Cells share one z order per kind, so the order of attachment decides which neighbour is drawn on
// top.
TEST_F(MapMakerBuildTest, ParentAddAttachesChipsThenFiltersInCellOrder) {
    package.writeFloor("small", floorTmx(2, filled(2, 2), {}));
    MapMaker* maker = FloorPackage::build("small");
    engine::RefPtr<engine::Node> layer = engine::Node::create();
    maker->parentAdd(layer.get());
    // 14 chips, 14 filters and the touch range marker.
    ASSERT_EQ(layer->getChildrenCount(), 29u);
    uint64_t last = 0;
    for (int n = 0; n < 14; ++n) {
        const MapChip* chip = maker->mapChips[n];
        const MapFilter* filter = maker->mapFilters[n];
        ASSERT_EQ(chip->getParent(), layer.get());
        ASSERT_EQ(filter->getParent(), layer.get());
        // Each chip comes after the previous cell's filter, and its own filter after the chip:
        // chip 0, filter 0, chip 1, filter 1 and so on. The marker is added last.
        EXPECT_GT(chip->getOrderOfArrival(), last) << n;
        EXPECT_GT(filter->getOrderOfArrival(), chip->getOrderOfArrival()) << n;
        last = filter->getOrderOfArrival();
        EXPECT_EQ(chip->getLocalZOrder(), -1800);
        EXPECT_FLOAT_EQ(chip->getGlobalZOrder(), -1800.0f);
        EXPECT_EQ(filter->getLocalZOrder(), -1700);
        EXPECT_FLOAT_EQ(filter->getGlobalZOrder(), -1700.0f);
    }
    EXPECT_GT(maker->touchRangeMarker->getOrderOfArrival(), last);
    EXPECT_EQ(maker->touchRangeMarker->getParent(), layer.get());
}

// A chip's mana or gold type picks the table row its value is read from. Row 0 holds 0, so a chip
// without a type is worth nothing.
TEST_F(MapMakerBuildTest, TypeValuesComeFromTheManaGoldAndMonsterTables) {
    // The tables are read during the build, so they have to be replaced before it.
    FloorPackage::setMaster(22, rowsOf({{{"value", engine::Variant(0)}}, {{"value", engine::Variant(10)}}}));
    FloorPackage::setMaster(23, rowsOf({{{"value", engine::Variant(0)}}, {{"value", engine::Variant(50)}}}));
    std::vector<int> gids = {24, 25, 1, 2, 2, 2, 2};
    package.writeFloor("values", floorTmx(1, gids, {}));
    MapMaker* maker = FloorPackage::build("values");
    EXPECT_EQ(maker->mapChips[0]->goldValue, 50);
    EXPECT_EQ(maker->mapChips[1]->manaValue, 10);
    EXPECT_EQ(maker->mapChips[3]->goldValue + maker->mapChips[3]->manaValue, 0);
}

TEST_F(MapMakerBuildTest, BorderPiecesFaceEveryCellThatIsNoBlock) {
    VariantList detail;
    // 101 rows, so that row 100 exists. Two of them name a border file, and chips that read one of
    // the other rows get no pieces.
    for (int row = 0; row <= 100; ++row)
        detail.emplace_back(VariantMap{{"fin_file_name", Variant(row == 1     ? "fin_a"
                                                                 : row == 100 ? "fin_far"
                                                                              : "")}});
    FloorPackage::setMaster(9, detail);
    // A side's picture is the file name with the side added. The frames need no texture here
    // because the test looks at names and places, not at pixels.
    for (const char* name :
         {"fin_a_top.png", "fin_a_right.png", "fin_a_bottom.png", "fin_a_left.png", "fin_far_top.png",
          "fin_far_right.png", "fin_far_bottom.png", "fin_far_left.png"})
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(nullptr, engine::Rect(0, 0, 128, 12)), name);
    const std::vector<int> gids = {2, 2, 2, 2, 2, 2, 2,   //
                                   2, 1, 1, 1, 1, 1, 13,  //
                                   1, 1, 1, 1, 1, 1, 1};
    package.writeFloor("wings", floorTmx(3, gids, {}));
    MapMaker* maker = FloorPackage::build("wings");
    // Lists a cell's pieces in side order (top, right, bottom, left), with "-" for a side that has
    // none. The cast of a missing child gives null, which covers that case.
    const auto pieces = [&](int cell) {
        std::string sides;
        for (int side = 0; side < 4; ++side) {
            auto* fin = dynamic_cast<engine::Sprite*>(
                maker->mapChips[cell]->getChildByTag(MapChip::finTag(cell, side)));
            sides += fin ? fin->getResourceName() + " " : "- ";
        }
        return sides;
    };
    // All cells first, since a piece depends on the neighbours. Cell 1 has blocks on both sides,
    // nothing above it and the road cell 8 below, so it gets just the bottom piece.
    for (int n = 0; n < 21; ++n) maker->makeWing(n);
    EXPECT_EQ(pieces(7), "- fin_a_right.png fin_a_bottom.png fin_a_left.png ")
        << "column 0 keeps its left piece although cell 6 is a block";
    EXPECT_EQ(pieces(0), "- - - - ") << "cell 0 has no left neighbour; its right and lower ones are blocks";
    EXPECT_EQ(pieces(1), "- - fin_a_bottom.png - ");
    EXPECT_EQ(pieces(13), "- fin_far_right.png fin_far_bottom.png fin_far_left.png ")
        << "chip id 150 reads row 100";
    EXPECT_EQ(pieces(8), "- - - - ") << "road cells have no border file";
    const MapChip* chip = maker->mapChips[7];
    // 5 points outside the 128 wide chip and half way up. The left piece mirrors it at x = -5.
    EXPECT_EQ(chip->getChildByTag(MapChip::finTag(7, 1))->getPosition(), engine::Vec2(133, 64));
    EXPECT_EQ(log.count("-- MapChip Wing init --"), 1);
}

TEST_F(MapMakerBuildTest, FilesOutsideTheFloorContractBuildWhatTheyCan) {
    struct Case {
        const char* name;
        std::string tmx;
        int cells;
        const char* logged;
    };
    std::string noLayer = floorTmx(2, filled(2, 2), {});
    // Renames the layer in the finished text; 16 is the length of the replaced piece with its
    // quotes.
    noLayer.replace(noLayer.find("name=\"tileLayer\""), 16, "name=\"other\"");
    std::vector<int> holes = filled(2, 2);
    // Tile 0 means an empty cell in a tile map.
    holes[3] = 0;
    const Case cases[] = {
        {"wide", floorTmx(2, std::vector<int>(16, 2), {}, standardTiles(), 8), 0,
         "is not a floor (8 x 2 tiles"},
        {"nolayer", noLayer, 0, "no tileLayer"},
        {"missing", "", 0, "is not a floor"},
        {"holes", floorTmx(2, holes, {}), 14, "cell 3 has no tile; a road cell stands in"},
        {"offfloor", floorTmx(3, filled(3, 2), {{"random", 0, -2, 4}, {"maze", 0, 2, 9}}), 21,
         "clipped to the floor"},
    };
    // The "offfloor" case has 3 rows. Its random region starts two rows above the floor, so rows 0
    // and 1 remain of four, and its maze of nine rows from row 2 keeps one.
    for (const Case& c : cases) {
        // An empty text means the file is left unwritten, which is the "missing" case.
        if (!c.tmx.empty()) package.writeFloor(c.name, c.tmx);
        log.clear();
        MapMaker* maker = FloorPackage::build(c.name);
        EXPECT_EQ(maker->getMapSize(), c.cells) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
        for (MapChip* chip : maker->mapChips) EXPECT_NE(chip, nullptr) << c.name;
        // From a cell to itself the way is empty, which must stay distinct from "miss", the answer
        // when there are no cells at all.
        EXPECT_EQ(maker->getMapPass(0, 0, 0, 0), c.cells ? "" : "miss") << c.name;
    }
}

// Without a table the region draws nothing: its drawn cell keeps the design, the others are plain road.
TEST_F(MapMakerBuildTest, AStageWithoutTablesLeavesItsRegionsPlain) {
    // Stage 11 has no tables of its own, and it must be chosen before the build looks for them.
    FloorPackage::select(11, 0);
    package.writeFloor("lonely", floorTmx(4, filled(4, 2), {{"random", 0, 0, 4}}));
    MapMaker* maker = FloorPackage::build("lonely");
    EXPECT_EQ(log.count("-- Dungeon Master Data Not Found --"), 9);
    ASSERT_EQ(maker->getMapSize(), 28);
    int design = 0, road = 0;
    for (MapChip* chip : maker->mapChips) (chip->id == 1 ? design : road) += 1;
    // A missing table reads as a share of 0 percent, and cells 0 to 0 are still drawn: one draw.
    // It finds no weights, logs the ration error once and leaves that cell as designed, and the
    // other 27 become road.
    EXPECT_EQ(design, 1);
    EXPECT_EQ(road, 27);
    EXPECT_EQ(log.count("// ****** // Total Ration Error // ******//"), 1);
}

}  // namespace
