#include "dungeon/avatar/CharacterManager.h"

#include "dungeon/avatar/Character.h"

CharacterManager* CharacterManager::getInstance() {
    static CharacterManager* instance = new CharacterManager();
    return instance;
}

CharacterManager::CharacterManager() {
    resetForTesting();
}

void CharacterManager::setDamage(int amount) {
    damages.push_back(amount);
}

void CharacterManager::getFeverTime(int cell) {
    feverCells.push_back(cell);
}

void CharacterManager::resetForTesting() {
    touchedCellId = -1;
    targetChipId = -1;
    touchedDynamicChipId = -1;
    moveCellId = -1;
    avatarHold = Character::create();
    avatar = avatarHold.get();
    damages.clear();
    feverCells.clear();
}
