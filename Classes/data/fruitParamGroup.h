#pragma once
// The fruit counted on the plants of one town. A plain value held by the player record (main thread).
#include <cstdint>
#include <utility>
#include <vector>

struct fruitParamGroup {
    // Equals the town index: groups are numbered 0, 1, 2 … in list order.
    int32_t townNo = 0;
    // (fruit id, count), in order of first appearance.
    std::vector<std::pair<int32_t, int32_t>> fruitCounts;

    bool operator==(const fruitParamGroup&) const = default;
};
