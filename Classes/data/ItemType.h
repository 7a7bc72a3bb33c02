#pragma once
// The item types ("type" of the item table) the game asks for by number.
#include <cstdint>

struct ItemType {
    // Boost items chosen for a dungeon run.
    static constexpr int32_t kBoost = 7;
    // Avatar costumes.
    static constexpr int32_t kAvatarCostume = 10;
    // Guardian avatars.
    static constexpr int32_t kGuardianAvatar = 11;
    // Recovery items; their category_id says what they restore (1 stamina, 2 a continue, 3 mana).
    static constexpr int32_t kRecovery = 15;
};
