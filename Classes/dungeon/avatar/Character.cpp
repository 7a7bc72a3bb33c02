#include "dungeon/avatar/Character.h"

Character* Character::create() {
    auto* character = new Character();
    if (character->init()) {
        character->autorelease();
        return character;
    }
    delete character;
    return nullptr;
}
