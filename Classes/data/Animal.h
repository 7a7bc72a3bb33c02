#pragma once
// The record of one animal kind the player owns. Created by AnimalManager::createAnimal and handed to
// the player record, which holds it from then on; screens copy it by value. Main thread only.
#include <cstdint>

class Animal {
public:
    // Sets nothing; init gives the fields their values.
    Animal() = default;

    // The kind's id with the creation defaults: not selected, count 1, level 1, exp 0, copies 0.
    void init(int32_t animalId);
    // init(0).
    void init();
    // Nothing to do each frame; kept for the callers that tick records.
    void update() {}

    int32_t id = 0;
    bool selected = false;
    int32_t count = 0;
    // Magic level 0 to 2 (AnimalManager::getMagicLevel); 1 at creation.
    int32_t level = 0;
    int32_t exp = 0;
    // Copies of the kind's "attribute", "dungeon_magic_type" and "rare".
    int32_t attribute = 0;
    int32_t dungeonMagicType = 0;
    int32_t rare = 0;
};
