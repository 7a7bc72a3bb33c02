// Which cells the patterns hit and when: fire, tree, snowstorm, thunder, rolling, the goal, and the
// chain, ice and electro blocks when they break.
#include "RulesFixture.h"

namespace {

using namespace rulestest;

// Checks which cells the magic patterns and the special blocks doom, in what order and after what
// time. A test lays a floor of blocks, calls a pattern with a point in map coordinates and
// compares pending(), whose entries read cell@order. The patterns schedule hits at once, so no
// frame is needed to see them. Chain, ice and electro blocks act when they break, so there a hit
// is scheduled and landed with frame() first. Cells are numbered by row, seven to a row, and roads
// are passed over.
class DestructionRulesTest : public RulesTest {
protected:
    // Row 0 road, then blocks of life 1 down to row 7; the avatar's cell is road.
    MapMaker* blocks(int avatarColumn, int avatarRow, std::vector<std::pair<int, int>> extra = {}) {
        std::vector<int> gids = filled(1, 1);
        // Eight rows of seven make cells 0 to 55. Cells 0 to 6 are already road.
        for (int i = 7; i < 8 * 7; ++i) gids.push_back(2);
        gids[avatarRow * 7 + avatarColumn] = 1;
        // The extra gids go in last, so they win over the plain blocks and over the avatar's road.
        for (const auto& [cell, gid] : extra) gids[cell] = gid;
        floor(gids);
        placeAvatar(avatarColumn, avatarRow);
        return maker;
    }
    static std::vector<std::string> cells(std::initializer_list<const char*> names) {
        return std::vector<std::string>(names.begin(), names.end());
    }
    engine::Vec2 at(int column, int row) const { return centre(column, row); }
};

TEST_F(DestructionRulesTest, FireBurnsTheRowBelowFromTheRightOneCellEveryFifteenHundredths) {
    struct Case {
        const char* name;
        int level, column;
        std::vector<std::string> hits;
    };
    // At level 0 the fire reaches two columns to the right and three to the left of the point, cut
    // at the walls. From column 5 that is 7 down to 2, so it starts at column 6, cell 27, with
    // order 0. From column 1 it runs from column 3 to column 0.
    const Case cases[] = {
        {"level 1 from column 2", 1, 2, cells({"27@0", "26@1", "25@2", "24@3", "23@4", "22@5", "21@6"})},
        {"level 0 from column 5 starts at column 6", 0, 5, cells({"27@0", "26@1", "25@2", "24@3", "23@4"})},
        {"level 0 from column 1", 0, 1, cells({"24@0", "23@1", "22@2", "21@3"})},
        {"level 2 burns two rows", 2, 3,
         cells({"27@0", "26@1", "25@2", "24@3", "23@4", "22@5", "21@6", "34@0", "33@1", "32@2", "31@3",
                "30@4", "29@5", "28@6"})},
    };
    for (const Case& c : cases) {
        blocks(c.column, 2);
        maker->fireDestroyBlock(c.level, static_cast<int>(at(c.column, 2).x),
                                static_cast<int>(at(c.column, 2).y), 1, 0);
        EXPECT_EQ(pending(), c.hits) << c.name;
        // The delay follows the order: the seventh cell, with order 6, burns after 0.9 s.
        for (int n : maker->destroyedChipIds)
            EXPECT_FLOAT_EQ(chip(n)->doomTimer, 0.15f * static_cast<float>(chip(n)->doomOrder)) << c.name;
        EXPECT_EQ(log.count("-- fireDestroyBlock --"), 1);
    }
}

// The call returns the first cell it hits, 31, straight below the point in cell 24. The rows
// follow 0.1 s apart, so cell 52 with order 3 is hit after 0.3 s.
TEST_F(DestructionRulesTest, TheTreeDrillsDownAndStopsAtTheFloorsEnd) {
    blocks(3, 3);
    const engine::Vec2 p = at(3, 3);
    EXPECT_EQ(maker->treeDestroyBlock(2, static_cast<int>(p.x), static_cast<int>(p.y), 1, 0), 31);
    EXPECT_EQ(pending(), cells({"31@0", "38@1", "45@2", "52@3"})) << "ten asked, four rows left";
    EXPECT_FLOAT_EQ(chip(52)->doomTimer, 0.3f);
    // A point outside the map gives -1 and schedules nothing, so the four hits from before are
    // still all there are.
    EXPECT_EQ(maker->treeDestroyBlock(0, -500, 0, 1, 0), -1);
    EXPECT_EQ(maker->destroyedChipIds.size(), 4u);
}

TEST_F(DestructionRulesTest, TheSnowstormHitsTheSquareAroundThePointOnceEach) {
    struct Case {
        int level;
        size_t hits;
    };
    // Level 0 covers 3 x 3 cells and level 1 covers 5 x 5. The centre is the avatar's road and is
    // not hit, which leaves 8 and 24. The value returned is the centre cell, 24.
    for (const Case& c : {Case{0, 8}, Case{1, 24}}) {
        blocks(3, 3);
        const engine::Vec2 p = at(3, 3);
        EXPECT_EQ(maker->snowDestroyBlock(c.level, static_cast<int>(p.x), static_cast<int>(p.y), 2, 0), 24);
        EXPECT_EQ(maker->destroyedChipIds.size(), c.hits) << "level " << c.level;
        std::vector<int> unique = maker->destroyedChipIds;
        // std::unique finds only equal neighbours, so the list has to be sorted first.
        std::sort(unique.begin(), unique.end());
        EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "one pending hit per cell";
        for (int n : maker->destroyedChipIds) {
            EXPECT_FLOAT_EQ(chip(n)->doomTimer, 0.1f);
            EXPECT_LE(std::abs(n % 7 - 3), c.level + 1);
            EXPECT_LE(std::abs(n / 7 - 3), c.level + 1);
        }
    }
    EXPECT_EQ(maker->snowDestroyBlock(0, -500, 0, 1, 0), -1);
}

TEST_F(DestructionRulesTest, ThunderStrikesThreeColumnsFromTheTopOfTheRange) {
    blocks(0, 4);
    const engine::Vec2 p = at(0, 4);
    // The order counts rows from the top of the range, and the road in row 0 still uses up order
    // 0. That is why cell 7 has order 1 and cell 14 order 2, which makes 0.2 s.
    maker->thunderDestroyBlock(static_cast<int>(p.x), static_cast<int>(p.y), 3, 1, 0);
    // Column 0 and then column 1 (there is no column to the left); row 0 is road.
    EXPECT_EQ(pending(), cells({"7@1", "14@2", "8@1", "15@2"}));
    EXPECT_FLOAT_EQ(chip(14)->doomTimer, 0.2f);
}

TEST_F(DestructionRulesTest, RollingHitsEveryDestructibleNeighbourClockwise) {
    blocks(3, 3, {{17, 1}});
    // Cell 18 is doomed beforehand, so it stands in the list twice after the roll.
    maker->destroyBlock(18, 0, 0, 1, 0, 0);
    const engine::Vec2 p = at(3, 3);
    maker->rollingDestroyBlock(static_cast<int>(p.x), static_cast<int>(p.y), 1, 2);
    // Starting above the centre and going clockwise, the road in cell 17 is left out without using
    // a number, so cell 18 begins with order 0 and cell 16 ends with 6.
    EXPECT_EQ(pending(), cells({"18@0", "18@0", "25@1", "32@2", "31@3", "30@4", "23@5", "16@6"}))
        << "the road above is skipped; the doomed cell is hit again";
    EXPECT_FLOAT_EQ(chip(16)->doomTimer, 0.03f * 6);
    EXPECT_EQ(chip(16)->hitFeverType, 2);
}

TEST_F(DestructionRulesTest, MagicPicksItsPatternAndTheGoalIsHitWhole) {
    blocks(3, 2, {{40, 11}, {41, 11}, {47, 11}});
    const engine::Vec2 p = at(3, 2);
    maker->magicDestroyBlock(1, 0, static_cast<int>(p.x), static_cast<int>(p.y), 1, 0);
    EXPECT_TRUE(maker->destroyedChipIds.empty()) << "type 1 destroys nothing";
    maker->magicDestroyBlock(6, 0, static_cast<int>(p.x), static_cast<int>(p.y), 1, 0);
    // Type 6 at level 0 takes three cells straight down from (3, 2). The column goes on with
    // blocks, so it is the level that ends it here.
    EXPECT_EQ(pending(), cells({"24@0", "31@1", "38@2"}));
    // The hits just scheduled are dropped from the list, so that the next comparison shows the
    // goal's cells alone.
    maker->destroyedChipIds.clear();
    maker->canopyDestroyBlock(3);
    EXPECT_EQ(pending(), cells({"40@0", "41@0", "47@0"}));
    EXPECT_EQ(chip(47)->damage, 99);
    EXPECT_EQ(chip(47)->hitFeverType, 3);
    // A level that does not exist is not refused. It is logged and replaced by level 2.
    maker->magicDestroyBlock(0, 7, static_cast<int>(p.x), static_cast<int>(p.y), 1, 0);
    EXPECT_EQ(log.count("fire level 7 is no level; level 2"), 1);
}

TEST_F(DestructionRulesTest, AChainBlockSetsItsNeighboursOnFireSparingTheGoalAndDoomedCells) {
    // The chain block at (3, 3); the goal above left of it; the cell below right already doomed.
    blocks(3, 0, {{24, 14}, {16, 11}, {32, 3}});
    // This hit is due after a full second, so cell 32 is still waiting when the chain block breaks
    // one frame later. It must then appear in the list once and not twice.
    maker->destroyBlock(32, 1.0f, 1, 1, 0, 0);
    maker->destroyBlock(24, 0.0f, 0, 2, 5, 0);
    frame();
    ASSERT_EQ(chip(24)->tileType, 0) << "the chain block broke";
    EXPECT_EQ(log.count("-- chainDestroyBlock --"), 1);
    EXPECT_FALSE(chip(16)->isDoomed) << "the goal is spared";
    EXPECT_EQ(std::count(maker->destroyedChipIds.begin(), maker->destroyedChipIds.end(), 32), 1);
    for (int n : {17, 25, 31, 30, 23, 18}) {
        EXPECT_TRUE(chip(n)->isDoomed) << n;
        // The fire attribute waits in nextAttribute until the hit lands, while the damage 2 is
        // passed on from the hit that broke the chain block.
        EXPECT_EQ(chip(n)->nextAttribute, 1) << n;
        EXPECT_EQ(chip(n)->damage, 2) << n;
        EXPECT_EQ(chip(n)->hitFeverType, 0) << n << ": the break reset the fever";
        EXPECT_FLOAT_EQ(chip(n)->doomTimer, 0.1f) << n;
    }
    // Eight frames are 0.13 s, enough for the neighbours' 0.1 s to run out.
    frame(8);
    EXPECT_EQ(chip(17)->attribute, 0) << "it broke; a road has no attribute";
}

TEST_F(DestructionRulesTest, AnIceBlockFreezesTheCellsBelowAndBesideIt) {
    blocks(0, 0, {{24, 15}, {25, 11}});
    maker->destroyBlock(24, 0.0f, 0, 1, 0, 0);
    frame();
    EXPECT_EQ(log.count("-- Ice Block Destroy --"), 1);
    // The frozen cells lie within two steps of cell 24, counting sideways and downwards: 22, 23
    // and 26 in its own row, 30 to 32 one row below and 38 two rows below. Cell 25 would belong to
    // them but is part of the goal.
    for (int n : {31, 23, 22, 26, 30, 32, 38}) EXPECT_EQ(chip(n)->attribute, 2) << n;
    for (int n : {17, 16, 18, 25}) EXPECT_EQ(chip(n)->attribute, 0) << n << " (above, or the goal)";
    EXPECT_TRUE(maker->destroyedChipIds.empty()) << "freezing schedules no hit";
    maker->destroyBlock(31, 0.0f, 0, 1, 0, 0);
    // Life 9 against a hit of damage 1 shows that the ice breaks the block, not the damage.
    chip(31)->life = 9;
    frame();
    EXPECT_EQ(chip(31)->tileType, 0) << "frozen: breaks at any hit";
}

TEST_F(DestructionRulesTest, AnElectroBlockStrikesFourNearAndFourFarCellsAtRandom) {
    struct Case {
        const char* name;
        int cell;
        std::vector<std::string> hits;
    };
    // lrand48 always 0 leaves each ring in the order last, first, second, third.
    const Case cases[] = {
        {"middle", 24, cells({"16@1", "17@1", "18@1", "25@1", "9@1", "10@1", "11@1", "12@1"})},
        {"corner", 49, cells({"42@1", "43@1", "50@1", "35@1", "36@1", "37@1"})},
    };
    for (const Case& c : cases) {
        blocks(6, 0, {{c.cell, 16}});
        // The scripted random has to be in place before frame(), because the cells are drawn when
        // the block breaks. A new one for each case starts the draw count from zero.
        ScriptedRandom random;
        maker->destroyBlock(c.cell, 0.0f, 0, 3, 0, 0);
        frame();
        EXPECT_EQ(pending(), c.hits) << c.name;
        for (int n : maker->destroyedChipIds) {
            EXPECT_EQ(chip(n)->nextAttribute, 3) << c.name;
            EXPECT_EQ(chip(n)->damage, 3) << c.name;
            EXPECT_FLOAT_EQ(chip(n)->doomTimer, 0.3f) << c.name;
        }
        // Shuffling a ring of n cells takes n - 1 draws: 7 for the 8 near cells and 15 for the 16
        // far ones. The corner needs just as many, since its rings are shuffled whole.
        EXPECT_EQ(random.lrandDraws, 7 + 15) << c.name;
    }
}

}  // namespace
