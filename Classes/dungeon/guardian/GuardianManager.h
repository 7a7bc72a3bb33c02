#pragma once
// Placeholder of the guardian manager (docs/PLACEHOLDERS.md): the mana that broken blocks give, only added
// up; the copy of master table 15 "dungeon_magic" with the magic name and icon getters the entry screens
// read; the magic-level texts the menus read; and the guardian the player record is copied into. No magic
// casting yet. A singleton created on first use and never destroyed; main thread only.
#include <string>

#include "dungeon/guardian/Guardian.h"
#include "engine/base/Variant.h"

class GuardianManager {
public:
    static constexpr int kDungeonMagicTable = 15;
    static constexpr int kMagicLevelTable = 16;
    static constexpr int kMagicAttributeCount = 9;

    static GuardianManager* getInstance();

    // Logs, copies the magic table (replacing an earlier copy) and creates the guardian once; returns it.
    Guardian* init();

    void setAddMana(int mana);
    void resetForTesting() { manaAdded = 0; }

    // Columns "magic_name" and "ui_icon_id" of the magic type's row; "" or 0 (logged) outside the table.
    std::string getDungeonMagicName(int magicType) const;
    int getMagicIconId(int magicType) const;
    // The text of magic attribute `attribute` (0 to 8) in row `level` of master table 16 "magic_level";
    // "" for an attribute out of range, "" (logged) for a row the table lacks.
    std::string getMagicLevelInfo(int level, int attribute) const;

    int manaAdded = 0;
    engine::VariantList dungeonMagicTable;
    // Null until init.
    Guardian* guardian = nullptr;

private:
    GuardianManager() = default;
};
