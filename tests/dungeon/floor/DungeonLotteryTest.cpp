/*
 * Checks how weights turn into an id and how a percentage turns into a hit, with scripted random
 * numbers so that each result is exact. A table row is first reduced to matching lists of ratios
 * and ids. A draw then takes one raw number modulo the total and walks the ratios to the pair it
 * falls in.
 */
#include "dungeon/map/DungeonLottery.h"

#include <gtest/gtest.h>

#include "dungeon/support/FloorPackage.h"
#include "support/LogCapture.h"

namespace {

using floortest::lotteryRow;
using floortest::ScriptedRandom;

TEST(DungeonLotteryTest, PairsSkipZeroRatiosAndKeepKeyOrder) {
    // The ratio of -4 is dropped like the zero, each with its id, so the two lists stay aligned.
    const engine::VariantMap row = lotteryRow(5, {{10, 7}, {0, 8}, {30, 9}, {-4, 10}});
    const DungeonLottery::Pairs pairs = DungeonLottery::buildPairs(row, 5);
    EXPECT_EQ(pairs.ratios, (std::vector<int32_t>{10, 30}));
    EXPECT_EQ(pairs.ids, (std::vector<int32_t>{7, 9}));
}

TEST(DungeonLotteryTest, WeightedDrawAtItsBoundaries) {
    const engine::VariantMap row = lotteryRow(3, {{10, 7}, {0, 8}, {30, 9}});
    struct Case {
        uint32_t raw;
        int id;
    };
    // The draw is raw modulo the total 40: 0..9 the first pair, 10..39 the second.
    const Case cases[] = {{0, 7}, {9, 7}, {10, 9}, {39, 9}, {40, 7}, {49, 7}, {50, 9}, {4294967295u, 9}};
    // The largest raw number modulo 40 is 15, hence id 9; read as signed it would be -1.
    for (const Case& c : cases) {
        ScriptedRandom random;
        random.arc4 = {c.raw};
        EXPECT_EQ(DungeonLottery::draw(row, 3), c.id) << "raw " << c.raw;
        EXPECT_EQ(random.arc4Draws, 1);
    }
}

TEST(DungeonLotteryTest, ANothingToDrawLotteryLogsOnceAndDrawsNoNumber) {
    LogCapture log;
    ScriptedRandom random;
    EXPECT_EQ(DungeonLottery::draw(lotteryRow(5, {{0, 3}, {0, 4}}), 5), 0);
    EXPECT_EQ(DungeonLottery::getLotteryMapChipId(0, {}, {}), 0);
    EXPECT_EQ(log.count("// ****** // Total Ration Error // ******//"), 2);
    EXPECT_EQ(random.arc4Draws, 0);
    // A total larger than the weights walks past the end: nothing.
    random.arc4 = {45};
    // 45 modulo 50 stays 45, beyond the 40 that the weights add up to.
    EXPECT_EQ(DungeonLottery::getLotteryMapChipId(50, {10, 30}, {1, 2}), 0);
}

TEST(DungeonLotteryTest, PercentChance) {
    struct Case {
        int percent;
        uint32_t raw;
        bool hit;
    };
    const Case cases[] = {{0, 0, false},  {0, 99, false},  {1, 0, true},    {1, 1, false},
                          {50, 49, true}, {50, 50, false}, {50, 149, true}, {100, 99, true},
                          {100, 0, true}, {150, 99, true}, {-5, 0, false}};
    // A hit means raw modulo 100 is below the percentage: 149 gives 49, which hits at 50.
    for (const Case& c : cases) {
        ScriptedRandom random;
        random.arc4 = {c.raw};
        EXPECT_EQ(DungeonLottery::getLotteryResult(c.percent), c.hit) << c.percent << "% with raw " << c.raw;
    }
}

}  // namespace
