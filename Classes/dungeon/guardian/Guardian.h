#pragma once
// Placeholder of the dungeon guardian (docs/PLACEHOLDERS.md): only the name and the mana that the player
// record is copied into; no figure, animals or actions yet. Owned by GuardianManager for the life of the
// program; main thread only.
#include <cstdint>
#include <string>

class Guardian {
public:
    static constexpr int32_t kStartMana = 30;

    std::string name = "default Name";
    int32_t mana = kStartMana;
    int32_t maxMana = kStartMana;
};
