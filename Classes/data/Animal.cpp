/*
 * Gives an animal record its creation values; createAnimal then fills the table copies.
 */
#include "data/Animal.h"

void Animal::init(int32_t animalId) {
    id = animalId;
    selected = false;
    count = 1;
    level = 1;
    exp = 0;
    attribute = 0;
    dungeonMagicType = 0;
    rare = 0;
}

void Animal::init() {
    init(0);
}
