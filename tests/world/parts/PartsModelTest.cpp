// The parts model built from player rows: towns opened, plants counted per block with their bush grades,
// animals spread over their town's slots, and rows that name nothing the model holds skipped.
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

// Builds the model through the fixture's buildParts, feeds it rows or direct createPlant calls,
// and reads the result back through the getters without running a frame. World blocks count from 0
// through all towns, seven to a town, so block k of town t is (t - 1) * 7 + k. Rows name a block
// within their town, while stored plants, bushes and animals carry the world number. Cases that
// rebuild call destroy in between, so that one case's counts don't reach the next.
class PartsModelTest : public WorldTest {};

TEST_F(PartsModelTest, OpensSevenBlocksPerTownUpToTheTownsOfTheTable) {
    // The fixture table holds 14 towns; a count past them (15 after the bingo stage) opens all of them.
    const struct {
        int towns;
        // Open blocks are the town count held between 0 and 14, times seven: 9 gives 63, 25 gives
        // 14 * 7 = 98, and -3 gives 0.
        int blocks;
    } cases[] = {{0, 0}, {1, 7}, {9, 63}, {10, 70}, {14, 98}, {15, 98}, {25, 98}, {-3, 0}};
    PartsManager* parts = buildParts(1);
    ASSERT_EQ(parts->getTownCount(), 14);
    for (const auto& c : cases) {
        // buildParts has already opened a town, so the world is emptied first and the block count
        // must come from this stageOpen alone. The town table has to survive destroy for this to
        // work.
        parts->destroy();
        parts->stageOpen(c.towns);
        EXPECT_EQ(parts->_worldBlock, c.blocks) << "stageOpen(" << c.towns << ")";
        EXPECT_EQ(parts->getBlockPlantCount().size(), static_cast<size_t>(c.blocks))
            << "stageOpen(" << c.towns << ")";
    }
}

TEST_F(PartsModelTest, NamesTheTownWhoseCentreIsWithinThreeBlocks) {
    const struct {
        int block;
        // The centre of town t is block (t - 1) * 7 + 3, so three blocks either way cover the town
        // exactly: town 1 has centre 3 and blocks 0 to 6, and block 7 already belongs to town 2
        // with centre 10. Blocks before 0 or from 98 on give 0.
        int town;
    } cases[] = {{0, 1}, {6, 1}, {7, 2}, {13, 2}, {14, 3}, {97, 14}, {98, 0}, {-1, 0}, {1000, 0}};
    PartsManager* parts = buildParts(14);
    for (const auto& c : cases) EXPECT_EQ(parts->isAdmissionTown(c.block), c.town) << "block " << c.block;
    EXPECT_EQ(parts->getTowerBlockNo(2), 10);
    // Centres start at block 3, so a result of 0 can't be mistaken for a real tower block.
    EXPECT_EQ(parts->getTowerBlockNo(15), 0) << "no town 15 in the table";
    EXPECT_EQ(parts->getTowerBlockNo(-1), 0);
}

TEST_F(PartsModelTest, CountsPlantsPerBlockAndGradesTheBlocksBush) {
    // Block 0 of town 1 (an outer block) and block 3 (the centre, at most 3 plants).
    const struct {
        int block;
        std::vector<int> counts;
        // An outer block climbs to grade 5 with its seventh plant and skips grade 3. The centre
        // block gets there with its third.
        std::vector<int> grades;
    } cases[] = {{0, {1, 2, 3, 4, 5, 6, 7}, {1, 1, 2, 2, 4, 4, 5}}, {3, {1, 2, 3, 3}, {1, 3, 5, 5}}};
    for (const auto& c : cases) {
        PartsManager* parts = buildParts(2);
        for (size_t i = 0; i < c.counts.size(); ++i) {
            // The fourth plant on the centre block is still reported as created, yet the block's
            // count stays at 3.
            ASSERT_TRUE(parts->createPlant(1, c.block, static_cast<int>(i) % 7, 0, 1, 0, 0, {}));
            EXPECT_EQ(parts->getBlockPlantCount()[static_cast<size_t>(c.block)], c.counts[i])
                << "block " << c.block << " after " << i + 1 << " plants";
            ASSERT_EQ(parts->getBushes(1).size(), 1u) << "one bush entry per block";
            EXPECT_EQ(parts->getBushes(1)[0].bushNo, c.grades[i])
                << "block " << c.block << " after " << i + 1;
        }
        parts->destroy();
    }
}

TEST_F(PartsModelTest, KeepsBushEntriesInTheOrderTheirBlocksWerePlanted) {
    PartsManager* parts = buildParts(2);
    // Rows of two towns are mixed, and each town keeps its own list. Block 0 of town 2 is stored
    // as world block 7, and the two rows for block 3 share one bush entry that keeps its first
    // place.
    parts->putoutPlantsFromPlayerManager({plantRow(1, 3, 0, 1), plantRow(2, 0, 1, 2, 1, 40, {4, 2}),
                                          plantRow(1, 3, 1, 3), plantRow(1, 5, 0, 4)});
    const auto& bushes = parts->getBushes(1);
    ASSERT_EQ(bushes.size(), 2u);
    EXPECT_EQ(bushes[0].blockNo, 3);
    EXPECT_EQ(bushes[0].bushNo, 3) << "the second plant of the centre block updated its entry";
    EXPECT_EQ(bushes[1].blockNo, 5);
    ASSERT_EQ(parts->getBushes(2).size(), 1u);
    EXPECT_EQ(parts->getBushes(2)[0].blockNo, 7);

    const auto& town2 = parts->getPlants(2);
    ASSERT_EQ(town2.size(), 1u);
    EXPECT_EQ(town2[0].blockNo, 7);
    EXPECT_EQ(town2[0].position, 1);
    EXPECT_EQ(town2[0].growth, 1);
    EXPECT_EQ(town2[0].next, 40);
    EXPECT_EQ(town2[0].fruits.size(), 2u);
    EXPECT_EQ(town2[0].isThreeStage, 0) << "plant 2 grows in 2 stages";
    EXPECT_EQ(parts->getPlants(1)[0].isThreeStage, 1) << "plant 1 grows in 3 stages";
    ASSERT_EQ(parts->getUserPlants(2).size(), 1u);
    EXPECT_FLOAT_EQ(parts->getUserPlants(2)[0].next, 40.0f);
}

TEST_F(PartsModelTest, SkipsPlantRowsThatNameNothingOfTheOpenWorld) {
    const struct {
        const char* what;
        VariantMap row;
    } cases[] = {
        {"town 0 (block -7 of the world)", plantRow(0, 0, 0, 1)},
        {"town 3 with two towns open", plantRow(3, 0, 0, 1)},
        {"town 15 beyond the table", plantRow(15, 0, 0, 1)},
        {"block 7 of a town", plantRow(1, 7, 0, 1)},
        {"block -1", plantRow(1, -1, 0, 1)},
        {"position 7", plantRow(1, 0, 7, 1)},
        {"position -1", plantRow(1, 0, -1, 1)},
        {"plant 0 (no kind)", plantRow(1, 0, 0, 0)},
        {"plant 99 beyond the plant table", plantRow(1, 0, 0, 99)},
    };
    for (const auto& c : cases) {
        PartsManager* parts = buildParts(2);
        // The bare number after the row is not a map, so it must be passed over as well.
        parts->putoutPlantsFromPlayerManager({c.row, Variant(7)});
        for (int town = 0; town <= 3; ++town) {
            EXPECT_TRUE(parts->getPlants(town).empty()) << c.what << " placed a plant in town " << town;
            EXPECT_TRUE(parts->getBushes(town).empty()) << c.what;
        }
        const auto& counts = parts->getBlockPlantCount();
        // Two open towns have 14 counters. A row for town 0 would compute block -7, an index in
        // front of this vector, which is why rows must be checked before they are counted.
        EXPECT_EQ(std::count(counts.begin(), counts.end(), 0), 14) << c.what << " counted a plant";
        parts->destroy();
    }
}

TEST_F(PartsModelTest, SpreadsATownsAnimalsFromItsCentreOutward) {
    PartsManager* parts = buildParts(2);
    parts->putoutAnimalsFromPlayerManager({animalRow(2, 1, 8)});
    // Blocks alternate below and above centre 10 until all seven have an animal, while the slot
    // cycles through 13, 14 and 15. Animal 7 is back on block 10 but takes slot 14, since 7 % 3 =
    // 1.
    const std::pair<int, int> expected[] = {{10, 13}, {9, 14}, {11, 15}, {8, 13},
                                            {12, 14}, {7, 15}, {13, 13}, {10, 14}};
    const auto& animals = parts->getAnimals(2);
    ASSERT_EQ(animals.size(), 8u);
    for (size_t i = 0; i < animals.size(); ++i) {
        EXPECT_EQ(animals[i].blockNo, expected[i].first) << "animal " << i;
        EXPECT_EQ(animals[i].nullPartsNo, expected[i].second) << "animal " << i;
        EXPECT_EQ(animals[i].unit, 1);
    }
    // One row counts once here, although it placed eight animals.
    EXPECT_EQ(parts->getTownAnimalCount(2), 1);
    EXPECT_EQ(parts->getTownAnimalPass(2), 1);
}

TEST_F(PartsModelTest, PlacesAtMostTwentyOneAnimalsInAnOpenTown) {
    const struct {
        const char* what;
        VariantList rows;
        int town;
        // Seven blocks with three slots give 21 places. Because 7 and 3 share no factor, the two
        // cycles meet in a new pair for each of the first 21 animals.
        size_t placed;
    } cases[] = {
        {"a count of 30", {animalRow(1, 2, 30)}, 1, 21},
        {"a second row for a full town", {animalRow(1, 2, 21), animalRow(1, 3, 4)}, 1, 21},
        {"town 3 with two towns open", {animalRow(3, 2, 2)}, 3, 0},
        {"town 0", {animalRow(0, 2, 2)}, 0, 0},
        {"town 15 beyond the table", {animalRow(15, 2, 2)}, 15, 0},
        {"animal 0", {animalRow(1, 0, 2)}, 1, 0},
        {"animal 99 beyond the animal table", {animalRow(1, 99, 2)}, 1, 0},
    };
    for (const auto& c : cases) {
        PartsManager* parts = buildParts(2);
        parts->putoutAnimalsFromPlayerManager(c.rows);
        EXPECT_EQ(parts->getAnimals(c.town).size(), c.placed) << c.what;
        if (c.placed == 21) {
            std::vector<std::pair<int, int>> spots;
            for (const auto& a : parts->getAnimals(c.town)) spots.emplace_back(a.blockNo, a.nullPartsNo);
            // std::unique only finds equal neighbours, so the pairs have to be sorted first.
            std::sort(spots.begin(), spots.end());
            EXPECT_EQ(std::unique(spots.begin(), spots.end()), spots.end())
                << c.what << ": two animals on one slot";
        }
        parts->destroy();
    }
}

TEST_F(PartsModelTest, EmptiesEverythingPlacedOnDestroyButKeepsTheTables) {
    PartsManager* parts = buildParts(2);
    parts->putoutPlantsFromPlayerManager({plantRow(1, 0, 0, 1)});
    parts->putoutAnimalsFromPlayerManager({animalRow(1, 1, 3)});
    parts->destroy();
    EXPECT_TRUE(parts->getPlants(1).empty());
    EXPECT_TRUE(parts->getAnimals(1).empty());
    EXPECT_TRUE(parts->getBlockPlantCount().empty());
    // The town count comes from the table and not from the open blocks, so it stays at 14.
    EXPECT_EQ(parts->getTownCount(), 14);
    EXPECT_FALSE(parts->createPlant(1, 0, 0, 0, 1, 0, 0, {})) << "nothing is open after destroy";
}

}  // namespace
}  // namespace worldtest
