#include "dungeon/guardian/GuardianManager.h"

GuardianManager* GuardianManager::getInstance() {
    static GuardianManager* instance = new GuardianManager();
    return instance;
}

void GuardianManager::setAddMana(int mana) {
    manaAdded += mana;
}
