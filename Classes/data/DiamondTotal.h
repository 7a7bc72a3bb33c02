#pragma once
// The diamonds the player holds: the free and the paid count of the user-info map added up. The server
// keeps each up to 2·10⁹, so their sum is taken in 64 bits; a popup that shows it as an int saturates it.
#include <cstdint>

#include "data/SaturatingCast.h"
#include "engine/base/Variant.h"

inline int64_t diamondTotal(const engine::VariantMap& info) {
    return int64_t{engine::valueOf(info, "free_stone").asInt()} +
           engine::valueOf(info, "payment_stone").asInt();
}
