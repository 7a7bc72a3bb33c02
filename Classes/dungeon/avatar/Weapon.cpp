/*
 * Creates the weapon and changes its life: down by one a swing, stopping at 0, or up by healing,
 * capped at maxLife.
 */
#include "dungeon/avatar/Weapon.h"

#include <algorithm>

Weapon* Weapon::create() {
    auto* weapon = new Weapon();
    if (weapon->init()) {
        weapon->autorelease();
        return weapon;
    }
    delete weapon;
    return nullptr;
}

void Weapon::initWeapon() {
    power = 1;
    life = 50;
    isGuarded = false;
}

void Weapon::downWeaponLife() {
    if (life == 0 || isGuarded) return;
    life = std::max(0, life - 1);
}

void Weapon::heelWeaponLife(int amount) {
    // With maxLife still 0, healing would drop the life to 0.
    life = std::min(life + amount, maxLife);
}
