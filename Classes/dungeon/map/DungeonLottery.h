#pragma once
// The draws every random choice of a floor is made with: a percentage chance and a weighted lottery
// over the paired "ratio%d" / "type%d" keys of a table row. Both draw from the engine's arc4random
// seam, so a seeded run repeats draw for draw. Stateless; main thread (the seam's sources are set there).
#include <cstdint>
#include <vector>

#include "engine/base/Variant.h"

class DungeonLottery {
public:
    struct Pairs {
        std::vector<int32_t> ratios;
        std::vector<int32_t> ids;
    };

    // True when a draw in 0 to 99 is below percent: 0 never, 100 or more always.
    static bool getLotteryResult(int percent);
    static int64_t getTotalRation(const std::vector<int32_t>& ratios);
    // The id paired with the weight the draw lands on; 0 (logged) when the total is below 1, and 0
    // when the list is empty or the draw passes its end.
    static int getLotteryMapChipId(int64_t total, const std::vector<int32_t>& ratios,
                                   const std::vector<int32_t>& ids);
    // The pairs of keys 1 to count in key order; a pair whose ratio is 0 is left out (its id unread),
    // and so is a negative ratio, which no weight can mean.
    static Pairs buildPairs(const engine::VariantMap& row, int count, const char* ratioKey = "ratio%d",
                            const char* typeKey = "type%d");
    // Builds the pairs and draws one id.
    static int draw(const engine::VariantMap& row, int count);
};
