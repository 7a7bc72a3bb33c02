/*
 * Makes weighted random picks from numbered columns of a table row. draw gathers the ratio and id
 * pairs, sums the ratios and returns the id whose share a random number falls into, or 0 when
 * there is nothing to pick.
 */
#include "dungeon/map/DungeonLottery.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/Random.h"

bool DungeonLottery::getLotteryResult(int percent) {
    const uint32_t r = engine::Random::arc4random() % 100u;
    // The signed comparison makes 0 or less always fail and 100 or more always succeed.
    return static_cast<int64_t>(r) < percent;
}

int64_t DungeonLottery::getTotalRation(const std::vector<int32_t>& ratios) {
    int64_t total = 0;
    for (int32_t ratio : ratios) total += ratio;
    return total;
}

int DungeonLottery::getLotteryMapChipId(int64_t total, const std::vector<int32_t>& ratios,
                                        const std::vector<int32_t>& ids) {
    if (total < 1) {
        engine::log("// ****** // Total Ration Error // ******//");
        return 0;
    }
    const uint64_t r = engine::Random::arc4random() % static_cast<uint64_t>(total);
    if (ratios.empty()) return 0;
    uint64_t sum = 0;
    for (size_t i = 0; i < ratios.size() && i < ids.size(); ++i) {
        // Ratios 30 and 70 give r from 0 to 99: 29 picks the first id, 30 the second.
        sum += static_cast<uint64_t>(ratios[i] > 0 ? ratios[i] : 0);
        if (sum > r) return ids[i];
    }
    return 0;
}

DungeonLottery::Pairs DungeonLottery::buildPairs(const engine::VariantMap& row, int count,
                                                 const char* ratioKey, const char* typeKey) {
    Pairs pairs;
    char key[32];
    for (int k = 1; k <= count; ++k) {
        std::snprintf(key, sizeof key, ratioKey, k);
        const int ratio = engine::valueOf(row, key).asInt();
        // Columns without a positive ratio are skipped whole, which keeps ratios and ids aligned
        // by index.
        if (ratio <= 0) continue;
        pairs.ratios.push_back(ratio);
        std::snprintf(key, sizeof key, typeKey, k);
        pairs.ids.push_back(engine::valueOf(row, key).asInt());
    }
    return pairs;
}

int DungeonLottery::draw(const engine::VariantMap& row, int count) {
    const Pairs pairs = buildPairs(row, count);
    return getLotteryMapChipId(getTotalRation(pairs.ratios), pairs.ratios, pairs.ids);
}
