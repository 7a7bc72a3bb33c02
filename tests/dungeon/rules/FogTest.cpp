// The fog over the floor: what the avatar can reach is clear, its edge too, hidden cells draw edge
// pieces toward visible ones, a light clears a square, the goal shows whole; cracks and no redraws.
#include "RulesFixture.h"
#include "engine/scene/SpriteFrame.h"

namespace {

using namespace rulestest;

// Cells are numbered row * 7 + column, so (2, 2) is cell 16. The two readers turn filter state
// into short strings, which lets one assertion cover a whole row or all four sides of a cell; both
// need fogFloor to have run, because they read through the maker that floor() sets.
class FogTest : public RulesTest {
protected:
    // Rows 0 and 1 road, blocks below to row 7; extra gids by cell.
    MapMaker* fogFloor(std::vector<std::pair<int, int>> extra = {}) {
        std::vector<int> gids = filled(2, 1);
        for (int i = 0; i < 6 * 7; ++i) gids.push_back(2);
        // Overrides are applied after the fill and index it directly, so a cell must lie within
        // the floor of 8 rows, 0 to 55.
        for (const auto& [cell, gid] : extra) gids[cell] = gid;
        floor(gids);
        placeAvatar(3, 1);
        return maker;
    }
    // One digit per column, left to right. Adding the level to '0' gives a readable digit only for
    // levels 0 to 9.
    std::string levels(int row) const {
        std::string out;
        for (int c = 0; c < 7; ++c) out += static_cast<char>('0' + maker->mapFilters[row * 7 + c]->hideLevel);
        return out;
    }
    std::string fins(int cell) const {
        std::string out;
        for (int side = 0; side < 4; ++side) out += maker->mapFilters[cell]->isFinVisible(side) ? '1' : '0';
        return out;
    }
};

// Opening cell 16 extends the reachable road into row 2. Its direct neighbours 15, 17 and 23
// become edge (2), while 22 and 24 touch it only diagonally and stay hidden (0), so the edge
// spreads in four directions, not eight.
TEST_F(FogTest, ReachableCellsAndTheirEdgeAreClearAndHiddenCellsFaceThem) {
    fogFloor({{16, 1}});
    maker->updateMapChipHide(3, 1, 0);
    EXPECT_EQ(levels(0), "1111111");
    EXPECT_EQ(levels(1), "1111111");
    EXPECT_EQ(levels(2), "2212222") << "cell (2, 2) is road and reachable";
    EXPECT_EQ(levels(3), "0020000");
    EXPECT_EQ(levels(4), "0000000");
    // Pieces of hidden cells (top, right, bottom, left) face the visible neighbours only.
    EXPECT_EQ(fins(24), "1001") << "(3, 3): edge cells above and on the left";
    EXPECT_EQ(fins(22), "1100") << "(1, 3): edge cells above and on the right";
    EXPECT_EQ(fins(21), "1001") << "(0, 3): column 0 keeps its outer-wall piece";
    EXPECT_EQ(fins(23), "0000") << "a visible cell shows none";
    EXPECT_EQ(fins(31), "0000") << "(3, 4): hidden all round";
    EXPECT_EQ(maker->mapFilters[21]->fins[3]->getResourceName(), "fin_block_side_left.png");
    EXPECT_EQ(maker->mapFilters[24]->fins[0]->getResourceName(), "fin_block_hide_top.png");
    EXPECT_EQ(log.count("-- updateMapChipHide --"), 1);
}

TEST_F(FogTest, ALightClearsTheSquareAroundTheAvatarAndTheGoalShowsWhole) {
    // The canopy at (5, 2) on the reachable area's edge, another part of it far down at (1, 7).
    fogFloor({{19, 11}, {50, 11}});
    placeAvatar(3, 4);
    // Range 1 lights columns 2 to 4 of rows 3 to 5 as level 4, although the avatar now stands
    // among blocks, so the light does not depend on what is reachable.
    maker->updateMapChipHide(3, 4, 1);
    EXPECT_EQ(levels(3), "0044400");
    EXPECT_EQ(levels(4), "0044400");
    EXPECT_EQ(levels(5), "0044400");
    EXPECT_EQ(maker->mapFilters[19]->hideLevel, 0) << "from (3, 4) the goal is out of sight";
    placeAvatar(3, 1);
    maker->updateMapChipHide(3, 1, 0);
    EXPECT_EQ(maker->mapFilters[19]->hideLevel, 1) << "seen at the edge: drawn clear";
    EXPECT_EQ(maker->mapFilters[50]->hideLevel, 1) << "the far canopy cell with it";
}

// Redraw counts are compared rather than levels, since a needless redraw would leave the levels
// the same.
TEST_F(FogTest, AnUnchangedLevelIsNotRedrawn) {
    fogFloor();
    maker->updateMapChipHide(3, 1, 0);
    std::vector<int> counts;
    for (MapFilter* f : maker->mapFilters) counts.push_back(f->getRedrawCount());
    maker->updateMapChipHide(3, 1, 0);
    for (size_t n = 0; n < counts.size(); ++n)
        EXPECT_EQ(maker->mapFilters[n]->getRedrawCount(), counts[n]) << n;
    // Range 1 around (3, 1) covers rows 0 to 2 and columns 2 to 4. Cell 17 at (3, 2) therefore
    // goes from 2 to 4 and redraws once, while cell 40 at (5, 5) stays at 0.
    maker->updateMapChipHide(3, 1, 1);
    EXPECT_EQ(maker->mapFilters[17]->getRedrawCount(), counts[17] + 1) << "edge to lit";
    EXPECT_EQ(maker->mapFilters[40]->getRedrawCount(), counts[40]);
    const auto& primitives = maker->mapFilters[40]->getPrimitives();
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_FLOAT_EQ(primitives[0].fillColor.a, 1.0f) << "hidden is opaque black";
}

TEST_F(FogTest, TheLightBuffRedrawsEveryFrameAndOnceMoreWhenItEnds) {
    fogFloor();
    Character* avatar = CharacterManager::getInstance()->avatar;
    avatar->isLit = true;
    avatar->lightRange = 2;
    frame(3);
    EXPECT_EQ(log.count("-- updateMapChipHide --"), 3);
    // Range 2 from (3, 1) reaches row 3 and columns 1 to 5, leaving columns 0 and 6 dark.
    EXPECT_EQ(levels(3), "0444440");
    avatar->isLit = false;
    avatar->lightRange = 0;
    frame(3);
    // The log runs on from the lit frames: 3 while lit plus 1 after the end. That extra pass puts
    // the fog back, and the two frames after it skip the work.
    EXPECT_EQ(log.count("-- updateMapChipHide --"), 4);
    EXPECT_EQ(levels(3), "0000000");
}

TEST_F(FogTest, ACrackFollowsTheTotalDamageItsMasterRowNames) {
    VariantList detail(101, Variant(VariantMap{}));
    // The row holds an empty first name, a usable second one and no third key, one for each case
    // below. The name has no extension, while the frame registered for it ends in .png.
    detail[2] =
        Variant(VariantMap{{"crack1_file_name", Variant("")}, {"crack2_file_name", Variant("crack_two")}});
    FloorPackage::setMaster(9, detail);
    addFrame("crack_two.png");
    fogFloor({{30, 3}});
    MapChip* block = chip(30);
    struct Case {
        int totalDamage;
        bool shown;
        const char* key;
    };
    // The order matters: damage 3 finds no key and must leave the crack that damage 2 put up, so
    // it has to come after it.
    for (const Case& c :
         {Case{1, false, "crackKeyName:crack1_file_name"}, Case{2, true, "crackKeyName:crack2_file_name"},
          Case{3, true, "crackKeyName:crack3_file_name"}}) {
        block->totalDamage = c.totalDamage;
        maker->updateMapChipCrack(30);
        EXPECT_EQ(block->crackSprite->isVisible(), c.shown) << c.totalDamage;
        EXPECT_EQ(log.count(c.key), 1);
    }
    EXPECT_EQ(block->crackSprite->getResourceName(), "crack_two.png") << "a missing key keeps the crack";
    maker->updateMapChipCrack(3);
    EXPECT_EQ(log.count("crackKeyName"), 3) << "a road cell has no crack";
}

}  // namespace
