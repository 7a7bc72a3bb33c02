#pragma once
// The avatar's manager as the floor's rules reach it: the tap results the map maker writes, the avatar
// whose cell the rules read, and the damage and fever requests they make. Stands in until the avatar
// is built: it keeps the requests so a run (and tests) can read them. A singleton created on first use
// and never destroyed; main thread only.
#include <vector>

#include "engine/base/RefPtr.h"

class Character;

class CharacterManager {
public:
    static CharacterManager* getInstance();

    // Damage to the pickaxe.
    void setDamage(int amount);
    // The fever of the chip in that cell starts on the avatar.
    void getFeverTime(int cell);

    // Back to the first-use state (tests).
    void resetForTesting();

    // Written by the map maker's tap resolution; -1 for none.
    int touchedCellId = -1;
    int targetChipId = -1;
    int touchedDynamicChipId = -1;
    int moveCellId = -1;
    // The avatar; owned (retained) by the manager.
    Character* avatar = nullptr;

    // What was asked of the avatar, in order.
    std::vector<int> damages;
    std::vector<int> feverCells;

private:
    CharacterManager();
    engine::RefPtr<Character> avatarHold;
};
