// The parts model per frame: which sprites stand on the ground around the current block, the visibility
// of towers, signboards and arrows, their tap targets, the bush rate and the tower-building hooks.
#include "Util/CustomMenu.h"
#include "engine/scene/MenuItem.h"
#include "world/parts/WorldSignboard.h"
#include "world/parts/WorldTower.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

// Fills the model from rows, then repeats a pair of calls: update chooses the parts for the
// current block, and the driver step runs the engine. Sprites and tap menus carry their world
// block as tag, and the checks collect those tags or look at a single anchor. The ground has only
// seven columns, so block b uses column b % 7 and shares it with every seventh block. Anchors 11,
// 8 and 9 hold tower, signboard and arrow. Cases that rebuild call nullPartsDestroy on the ground
// manager before destroy on the parts.
class PartsUpdateTest : public WorldTest {
protected:
    // One plant at position 0 and one animal on every open block, planted town by town.
    PartsManager* plantEveryBlock(int towns) {
        PartsManager* parts = buildParts(towns);
        VariantList plants;
        VariantList animals;
        for (int town = 1; town <= towns; ++town) {
            for (int k = 0; k < 7; ++k) plants.push_back(plantRow(town, k, 0, 1));
            // Seven animals spread outward from the centre land on seven different blocks, which
            // gives each block of the town exactly one.
            animals.push_back(animalRow(town, 1, 7));
        }
        parts->putoutPlantsFromPlayerManager(plants);
        parts->putoutAnimalsFromPlayerManager(animals);
        return parts;
    }
    // The default guardian is a tiny rectangle far off at -9999, for tests in which it should play
    // no part. The model is updated before the engine steps, so checks after this call see the
    // finished frame.
    void frame(PartsManager* parts, int block, engine::Rect guardian = engine::Rect(-9999, -9999, 1, 1)) {
        parts->update(kFrame, block, guardian);
        driver_.step();
    }
    // Both ends are included, so range(0, 3) has four blocks.
    static std::vector<int> range(int from, int to) {
        std::vector<int> blocks;
        for (int b = from; b <= to; ++b) blocks.push_back(b);
        return blocks;
    }
    // Sorting puts a view that wraps round the ring into ascending order: 67 to 69 joined with 0
    // to 3 becomes 0, 1, 2, 3, 67, 68, 69.
    static std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        std::sort(a.begin(), a.end());
        return a;
    }
    // The part of that kind standing at the centre block (nullptr when none).
    template <class T>
    T* partAt(PartsManager* parts, int block, int anchor) {
        // The cast also gives nullptr when the anchor holds a part of another type.
        return dynamic_cast<T*>(parts->getPartSprite(block % 7, anchor));
    }
    // The tap target on the anchor of that kind at the block.
    engine::MenuItem* tapItem(PartsManager* parts, int block, int anchor) {
        // An anchor's children can belong to another block of the same column, so the tag decides
        // which menu is meant. Menus without children are passed over, which keeps front() valid.
        for (engine::Node* child : parts->getGround()->getPartAnchor(block % 7, anchor)->getChildren())
            if (dynamic_cast<CustomMenu*>(child) && child->getTag() == block && !child->getChildren().empty())
                return dynamic_cast<engine::MenuItem*>(child->getChildren().front());
        return nullptr;
    }
    // Tap targets (menus) on the anchor of that kind at the block.
    int tapTargets(PartsManager* parts, int block, int anchor) {
        engine::Node* node = parts->getGround()->getPartAnchor(block % 7, anchor);
        // Each matching menu adds 1, so a leftover duplicate shows up as 2, where tapItem would
        // just return the first.
        int n = 0;
        for (engine::Node* child : node->getChildren())
            n += dynamic_cast<CustomMenu*>(child) && child->getTag() == block;
        return n;
    }
};

TEST_F(PartsUpdateTest, ShowsPlantsAnimalsAndBushesWithinThreeBlocksAroundTheRing) {
    const struct {
        int towns;
        int block;
        // Ten towns make a ring of 70 blocks, so block 0 sees -3 to -1 as 67 to 69. With one town
        // the ring has seven blocks and three either way reach all of them, wherever the player
        // stands.
        std::vector<int> present;
    } cases[] = {
        {10, 0, join(range(67, 69), range(0, 3))},
        {10, 69, join(range(66, 69), range(0, 2))},
        {10, 35, range(32, 38)},
        {1, 0, range(0, 6)},
        {1, 6, range(0, 6)},
    };
    for (const auto& c : cases) {
        PartsManager* parts = plantEveryBlock(c.towns);
        frame(parts, c.block);
        EXPECT_EQ(tagsOf("WorldPlant"), c.present) << c.towns << " towns at block " << c.block;
        EXPECT_EQ(tagsOf("WorldBush"), c.present) << c.towns << " towns at block " << c.block;
        // One animal per block (seven per town spread over the town's blocks).
        EXPECT_EQ(tagsOf("WorldAnimal"), c.present) << c.towns << " towns at block " << c.block;
        GroundManager::getInstance()->nullPartsDestroy();
        parts->destroy();
        driver_.step();
    }
}

TEST_F(PartsUpdateTest, SwapsTheTownsPropsWhenWalkingFromOneTownToTheNext) {
    PartsManager* parts = plantEveryBlock(2);
    // Props stand at their town's centre. At block 6 the view is 3 to 9, which still holds centre
    // 3 but not 10. At block 7 it is 4 to 10, and the two change places.
    for (int block = 3; block <= 6; ++block) {
        frame(parts, block);
        EXPECT_EQ(tagsOf("WorldTower"), std::vector<int>{3}) << "at block " << block;
        EXPECT_EQ(tagsOf("WorldHole"), std::vector<int>{3});
        EXPECT_EQ(tagsOf("WorldSignboard"), std::vector<int>{3});
        EXPECT_EQ(tagsOf("WorldArrow"), std::vector<int>{3});
    }
    frame(parts, 7);
    // Centres 3 and 10 use the same column, so town 1's props must be gone when town 2's appear
    // there.
    EXPECT_EQ(tagsOf("WorldTower"), std::vector<int>{10});
    EXPECT_EQ(tagsOf("WorldHole"), std::vector<int>{10});
    EXPECT_EQ(tagsOf("WorldSignboard"), std::vector<int>{10});
    EXPECT_EQ(tagsOf("WorldArrow"), std::vector<int>{10});
    EXPECT_EQ(tagsOf("WorldPlant"), range(4, 10));
}

TEST_F(PartsUpdateTest, ShowsTheTowerOfAClearedTownAndTheSignboardAndArrowOfOthers) {
    // Stage 1 has 4 floors; stage 12 of the fixture more than ten.
    const struct {
        const char* what;
        int town;
        int cleared;
        // A town counts as cleared once all its floors are done, or ten of them if it has more: 4
        // of 4 is enough, and so is 10 of 12.
        bool tower, signBoard, arrow;
    } cases[] = {
        {"not cleared", 1, 3, false, true, true},
        {"all floors cleared", 1, 4, true, false, false},
        {"ten floors of a longer stage", 2, 10, true, false, false},
    };
    // The row is changed before init so that the stage manager takes up the 12 floors.
    setMasterRow(StageManager::kStageTable, 2, {{"floor", 12}});
    StageManager::getInstance()->init();
    for (const auto& c : cases) {
        PartsManager* parts = buildParts(2);
        record().stageClearFloor[static_cast<size_t>(c.town)] = c.cleared;
        const int centre = parts->getTowerBlockNo(c.town);
        frame(parts, centre);
        EXPECT_EQ(partAt<WorldTower>(parts, centre, 11)->isVisible(), c.tower) << c.what;
        EXPECT_EQ(partAt<WorldSignboard>(parts, centre, 8)->isVisible(), c.signBoard) << c.what;
        EXPECT_EQ(parts->getPartSprite(centre % 7, 9)->isVisible(), c.arrow) << c.what;
        GroundManager::getInstance()->nullPartsDestroy();
        parts->destroy();
        // The record outlives the rebuild, so the cleared floors are put back to 0 for the next
        // case.
        record().stageClearFloor[static_cast<size_t>(c.town)] = 0;
    }
}

TEST_F(PartsUpdateTest, LeavesTheBuildingTownsTowerAndSignboardAloneUntilTheShowEnds) {
    PartsManager* parts = buildParts(1);
    setCleared(1, true);
    // One frame is needed first, because the calls below act on sprites that update has to create.
    frame(parts, 3);
    parts->isTowerBuilding = true;
    parts->buildingTowerNo = 1;
    // Town 1 is cleared, so update by itself would show the tower and hide the signboard. The show
    // sets the opposite, and 40 frames must not undo it.
    parts->setIsTowerVisible(3, false);
    parts->setIsSignBoardVisible(3, true);
    parts->setSignBoardAnime(3, 0);
    for (int i = 0; i < 40; ++i) frame(parts, 3);
    EXPECT_TRUE(partAt<WorldSignboard>(parts, 3, 8)->isVisible()) << "the show keeps the signboard up";
    EXPECT_FALSE(partAt<WorldTower>(parts, 3, 11)->isVisible());
    parts->setSignBoardAnime(3, 1);
    parts->setIsTowerVisible(3, true);
    parts->setTowerAnime(3, 0);
    EXPECT_EQ(partAt<WorldTower>(parts, 3, 11)->getSprite()->getAnimeIndex(), 59) << "the building animation";
    // buildingTowerNo keeps its 1, so clearing this flag alone must hand the parts back to update.
    parts->isTowerBuilding = false;
    frame(parts, 3);
    EXPECT_FALSE(partAt<WorldSignboard>(parts, 3, 8)->isVisible()) << "hidden one frame after the show";
    EXPECT_TRUE(partAt<WorldTower>(parts, 3, 11)->isVisible());
}

TEST_F(PartsUpdateTest, TapsOnATowerSignboardOrArrowReachTheInstalledCallbackWithTheTown) {
    PartsManager* parts = buildParts(2);
    std::vector<int> tapped;
    parts->towerTapCallback = [&tapped](engine::Ref* sender) {
        // The sender's tag is the town number, not the block: taps at block 10 report 2.
        tapped.push_back(static_cast<engine::Node*>(sender)->getTag());
    };
    frame(parts, 10);
    for (int anchor : {11, 8, 9}) {
        engine::MenuItem* item = tapItem(parts, 10, anchor);
        ASSERT_NE(item, nullptr) << "anchor " << anchor;
        EXPECT_EQ(item->getContentSize().width, 400.0f);
        EXPECT_EQ(item->getContentSize().height, 500.0f);
        EXPECT_EQ(item->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
    }
    // The tower's tap goes through the driver, while the other two items are activated directly.
    driver_.tapNode(tapItem(parts, 10, 11));
    tapItem(parts, 10, 8)->activate();
    tapItem(parts, 10, 9)->activate();
    EXPECT_EQ(tapped, (std::vector<int>{2, 2, 2}));
    // An empty callback must be checked before the call. Clearing it also drops the reference to
    // the local vector.
    parts->towerTapCallback = nullptr;
    tapItem(parts, 10, 11)->activate();
    EXPECT_EQ(tapped.size(), 3u) << "no callback installed: nothing happens";
}

TEST_F(PartsUpdateTest, MakesNewPropsWithOneTapTargetEachWhenATownComesBackIntoView) {
    PartsManager* parts = buildParts(3);
    frame(parts, 3);
    frame(parts, 10);
    // Town 2's tower now stands on this same anchor, so only the tag tells that the menu of block
    // 3 is gone.
    EXPECT_EQ(tapTargets(parts, 3, 11), 0) << "town 1's tower went with its tap target";
    frame(parts, 3);
    EXPECT_NE(parts->getPartSprite(3, 11), nullptr);
    EXPECT_EQ(tagsOf("WorldTower"), std::vector<int>{3});
    for (int anchor : {11, 8, 9}) EXPECT_EQ(tapTargets(parts, 3, anchor), 1) << "anchor " << anchor;
}

TEST_F(PartsUpdateTest, RatesTheGreennessOfTheBushesInView) {
    const struct {
        const char* what;
        std::vector<int> fullBlocks;
        int block;
        // The rate is the sum of grades over the most that seven blocks can reach, 7 * 5 = 35, cut
        // to a whole percentage: one bush of grade 5 gives 500 / 35 = 14. From block 10 the view
        // is 7 to 13, which leaves out block 0.
        int rate;
    } cases[] = {
        {"no bush within three blocks", {0}, 10, 0},
        {"one grade-5 bush", {0}, 3, 14},
        {"seven grade-5 bushes", {0, 1, 2, 3, 4, 5, 6}, 3, 100},
    };
    for (const auto& c : cases) {
        PartsManager* parts = buildParts(2);
        VariantList rows;
        // The centre block is full with three plants and the others with seven, so each listed
        // block reaches grade 5.
        for (int k : c.fullBlocks)
            for (int p = 0; p < (k == 3 ? 3 : 7); ++p) rows.push_back(plantRow(1, k, p, 1));
        parts->putoutPlantsFromPlayerManager(rows);
        frame(parts, c.block);
        EXPECT_EQ(parts->getBushRate(c.block), c.rate) << c.what;
        GroundManager::getInstance()->nullPartsDestroy();
        parts->destroy();
    }
}

TEST_F(PartsUpdateTest, RebuildingTheWorldLeavesNoSpriteOfTheOldBuild) {
    PartsManager* parts = plantEveryBlock(2);
    frame(parts, 3);
    ASSERT_FALSE(tagsOf("WorldPlant").empty());
    GroundManager::getInstance()->nullPartsDestroy();
    parts->destroy();
    // The anchors must exist again before init is given the ground, and stageOpen needs the model
    // that init sets up.
    GroundManager::getInstance()->createNullParts();
    parts->init(GroundManager::getInstance()->getGround());
    parts->stageOpen(2);
    driver_.step();
    for (const char* type : {"WorldPlant", "WorldAnimal", "WorldBush", "WorldTower", "CustomMenu"})
        EXPECT_TRUE(tagsOf(type).empty()) << type << " survived the rebuild";
    // A single new plant shows that the rebuilt world works and that the old rows are not brought
    // back.
    parts->putoutPlantsFromPlayerManager({plantRow(1, 2, 0, 1)});
    frame(parts, 3);
    EXPECT_EQ(tagsOf("WorldPlant"), std::vector<int>{2});
}

}  // namespace
}  // namespace worldtest
