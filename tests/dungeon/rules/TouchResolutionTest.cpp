// A tap on the floor turned into the touched cell, target chip and falling chip; the look-ups by point
// and route; the touch range following the camera.
#include "RulesFixture.h"
#include "engine/director/Director.h"

namespace {

using namespace rulestest;

// The ids a tap produces are left on the CharacterManager singleton, where result() reads them
// back. -1 stands for none in each of the four.
class TouchResolutionTest : public RulesTest {
protected:
    // Rows 0 and 1 road with an item at (2, 1), blocks below, a falling chip at (4, 1).
    MapMaker* standard(int rows = 14) {
        // With 7 cells a row, the item is cell 9 and the falling chip cell 11. Both lie in the
        // road rows, so a tap can reach them without any digging.
        std::vector<int> gids = filled(2, 1);
        for (int i = 2 * 7; i < rows * 7; ++i) gids.push_back(2);
        gids[7 + 2] = 12;
        gids[7 + 4] = 10;
        return floor(gids);
    }
    static CharacterManager* characters() { return CharacterManager::getInstance(); }
    // Joins the ids in the order touched, target, dynamic, move, so that one string comparison
    // checks all four.
    static std::string result() {
        CharacterManager* c = characters();
        return std::to_string(c->touchedCellId) + " " + std::to_string(c->targetChipId) + " " +
               std::to_string(c->touchedDynamicChipId) + " " + std::to_string(c->moveCellId);
    }
};

TEST_F(TouchResolutionTest, ATapResolvesItsCellTargetAndFallingChip) {
    standard();
    struct Case {
        const char* name;
        engine::Vec2 point;
        const char* expected;  // touched, target, dynamic, move
        bool stillProcessing;
    };
    // Column centres are 106 apart starting at 59, so x = 112 is exactly halfway between columns 0
    // and 1, and the lower cell wins. In the last case cell 87 lies below the range: it is still
    // reported as touched, but gets no target and ends the processing.
    const Case cases[] = {
        {"road", centre(1, 0), "1 -1 -1 -1", true},
        {"item", centre(2, 1), "9 9 -1 -1", true},
        {"block", centre(3, 5), "38 38 -1 -1", true},
        {"falling chip in its cell", centre(4, 1), "11 11 11 -1", true},
        {"border between two cells", engine::Vec2(112, 976), "0 -1 -1 -1", true},
        {"outside every cell", engine::Vec2(-100, 976), "-1 -1 -1 -1", false},
        {"below the touch range", centre(3, 12), "87 -1 -1 -1", false},
    };
    for (const Case& c : cases) {
        // A tap that resolves leaves this flag set, and the next tap would then be cancelled, so
        // it is cleared before each case.
        maker->isTouchProcessing = false;
        // A leftover value other than -1, so that the final -1 in each result shows the tap has
        // reset it.
        characters()->moveCellId = 5;
        log.clear();
        maker->mapTouchedProc(c.point);
        EXPECT_EQ(result(), c.expected) << c.name;
        EXPECT_EQ(maker->isTouchProcessing, c.stillProcessing) << c.name;
        EXPECT_EQ(log.count("-- Map Touch Proc --"), 1) << c.name;
    }
    // The log is cleared before each case, so this speaks for the last one alone: a cell below the
    // range does not log the message, while a point outside every cell does, as the tap below
    // shows.
    EXPECT_EQ(log.count("wtf range over!!"), 0);
    maker->isTouchProcessing = false;
    maker->mapTouchedProc(engine::Vec2(-100, 976));
    EXPECT_EQ(log.count("wtf range over!!"), 1);
}

TEST_F(TouchResolutionTest, ASecondTapWhileTheFirstIsCarriedOutChangesNothing) {
    standard();
    maker->mapTouchedProc(centre(2, 1));
    const std::string first = result();
    // The flag is deliberately not cleared here, so the road tap meets a first tap still in
    // progress and the item's ids stay.
    maker->mapTouchedProc(centre(1, 0));
    EXPECT_EQ(result(), first);
    EXPECT_EQ(log.count("chara Proccessing Touch cancel"), 1);
}

TEST_F(TouchResolutionTest, AFallingChipThatLeftItsCellIsFoundWhereItIs) {
    standard();
    chip(11)->setPosition(centre(4, 2));  // fallen a row, not yet moved on in the grid
    maker->mapTouchedProc(centre(4, 2));
    EXPECT_EQ(result(), "18 11 11 -1") << "the fixed square is cell 18's; the chip under the point is 11";
    EXPECT_EQ(log.count("dynamicContainId:11"), 1);
}

TEST_F(TouchResolutionTest, LookUpsByRouteGridAndRectangle) {
    standard();
    struct Case {
        int cell;
        const char* route;
        int expected;
    };
    // From cell 8 the digits step right (0), down (1), left (2) and up (3). A step off the floor,
    // an unknown digit or an empty route gives the cell itself, and "10" gives 15 rather than 16,
    // so only its first digit counts.
    const Case routes[] = {{8, "1", 15}, {8, "0", 9}, {8, "2", 7}, {8, "3", 1},  {13, "0", 13},
                           {0, "3", 0},  {8, "7", 8}, {8, "", 8},  {8, "10", 15}};
    for (const Case& c : routes)
        EXPECT_EQ(maker->getNewTargetId(c.cell, c.route), c.expected) << c.cell << " \"" << c.route << "\"";
    EXPECT_EQ(maker->getNewTargetId(centre(6, 3).x, centre(6, 3).y), 27);
    EXPECT_EQ(maker->getMapChipId(3, 4), 31);
    // Column 7 does not exist; without a range check, 0 * 7 + 7 would wrap round to cell 7 in the
    // next row.
    EXPECT_EQ(maker->getMapChipId(7, 0), -1);
    EXPECT_EQ(maker->getTargetMapChipPoint(31), centre(3, 4));
    // The strip runs from x = 523 to 553 and is tall enough to cross many blocks too, but only the
    // falling chip, centred at 483, may be returned.
    EXPECT_EQ(maker->getIntersectsRectDynamicMapChipId(engine::Rect(centre(4, 1).x + 40, 0, 30, 2000)), 11);
    EXPECT_EQ(maker->getIntersectsRectDynamicMapChipId(engine::Rect(0, 0, 10, 10)), -1);
    // The walk right from the cell under a point stops at column 6.
    EXPECT_EQ(maker->getBottomRightMapChipPoint(centre(5, 2), 3), centre(6, 3));
    // The result is one row down and, for 3, two columns to the right: column 1 becomes 3. With 0
    // it stays in its column, and a point outside every cell comes back unchanged.
    EXPECT_EQ(maker->getBottomRightMapChipPoint(centre(1, 2), 3), centre(3, 3));
    EXPECT_EQ(maker->getBottomRightMapChipPoint(centre(1, 2), 0), centre(1, 3));
    EXPECT_EQ(maker->getBottomRightMapChipPoint(engine::Vec2(-300, 0), 3), engine::Vec2(-300, 0));
    EXPECT_EQ(maker->getTopMostMapChipPoint(centre(2, 8)), centre(2, 0));
    EXPECT_EQ(maker->getTopMostMapChipPoint(centre(2, 12)), centre(2, 13))
        << "out of the range: the cell below";
    EXPECT_EQ(maker->getTopMostMapChipPoint(engine::Vec2(-300, 0)), centre(6, 0));
}

TEST_F(TouchResolutionTest, TheRangeFollowsTheCameraOneRowPerFrame) {
    standard(20);
    // 76 is row 10, column 6, so the range starts out as rows 0 to 10.
    ASSERT_EQ(maker->touchRangeEnd, 76);
    const float scale = engine::Director::getInstance()->getVisibleSize().height / 1334.0f;
    // The camera scrolls two rows at once: rows 0 and 1 are above the threshold, row 2 below it.
    mapLayer->setPosition(0, 1081 * scale - 976 + 106 + 50);
    maker->updateTouchRange(mapLayer);
    EXPECT_EQ(maker->touchRangeStart, 7);
    // Each call moves both ends by one row of 7, so row 0 is hidden and row 11, cells 77 to 83,
    // becomes touchable.
    EXPECT_EQ(maker->touchRangeEnd, 83);
    EXPECT_FALSE(chip(3)->inTouchRange);
    EXPECT_FALSE(chip(3)->isVisible());
    EXPECT_FALSE(maker->mapFilters[3]->isVisible());
    EXPECT_TRUE(chip(83)->inTouchRange);
    EXPECT_TRUE(chip(83)->active);
    EXPECT_EQ(maker->touchRangeMarker->getPosition(), centre(0, 1));
    maker->updateTouchRange(mapLayer);
    EXPECT_EQ(maker->touchRangeStart, 14);
    EXPECT_EQ(maker->touchRangeEnd, 90);
    EXPECT_FALSE(chip(11)->isVisible()) << "a falling chip above the range is hidden";
    maker->updateTouchRange(mapLayer);
    EXPECT_EQ(maker->touchRangeStart, 14) << "caught up";
    // The end stops at the last cell while the start goes on.
    mapLayer->setPosition(0, 5000);
    // From row 2 the start needs 17 steps to reach row 19, so 30 calls leave plenty to show that
    // both ends stop, at cells 133 and 139.
    for (int i = 0; i < 30; ++i) maker->updateTouchRange(mapLayer);
    EXPECT_EQ(maker->touchRangeEnd, 139);
    EXPECT_EQ(maker->touchRangeStart, 133) << "the start never passes the last row";
}

}  // namespace
