#pragma once
// The avatar's pickaxe. Its life is the run's life: swings wear it, damage takes from it, fountains
// heal it. Never drawn. Owned (retained) by the avatar, which makes a new one every run. Main thread
// only.
#include "engine/scene/Sprite.h"

class Weapon : public engine::Sprite {
public:
    static Weapon* create();
    std::string getDescription() const override { return "Weapon"; }

    // Dig power 1, life 50, no guard; the maximum is left to the run, which sets both right after.
    void initWeapon();
    // One swing's wear: nothing at 0 or while guarded.
    void downWeaponLife();
    // Healing up to the maximum.
    void heelWeaponLife(int amount);

    int life = 0;
    int maxLife = 0;
    int power = 1;
    // The life guard buff: swings leave the life alone.
    bool isGuarded = false;

protected:
    Weapon() = default;
};
