#pragma once
// One of the player's three guardian units: the animals in its three slots and the item category of its
// guardian avatar. A plain value held by the player record (main thread).
#include <cstdint>

struct guardianUnit {
    int32_t animalId1 = 0;
    int32_t animalId2 = 0;
    int32_t animalId3 = 0;
    // Category id of the unit's "user_armor_id"; 0 when none.
    int32_t avatarCategoryId = 0;

    bool operator==(const guardianUnit&) const = default;
};
