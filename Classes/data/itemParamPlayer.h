#pragma once
// One item as the player holds it: the count joined with a copy of the item's master record. A plain
// value copied freely; the player record keeps a list of them (main thread).
#include <cstdint>

#include "data/itemParamMaster.h"

struct itemParamPlayer {
    int32_t itemId = 0;
    int32_t count = 0;
    // Its id is -1 when the item table lacks the item.
    itemParamMaster master;

    bool operator==(const itemParamPlayer&) const = default;
};
