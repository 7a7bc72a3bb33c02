#pragma once
// The placement records of the world parts model: one per placed plant (with the plant sprite's own copy
// of the player's growth state), animal and bush. Value types held in PartsManager's per-town lists.
#include <cstdint>

#include "engine/base/Variant.h"

struct plantPartsParam {
    int isThreeStage = 0;
    int plantId = 0;
    int blockNo = 0;
    // Plant position in the block, 0 to 6: the part anchor the plant stands on.
    int position = 0;
    int growth = 0;
    int next = 0;
    uint8_t fruitBusy = 0;
    engine::VariantList fruits;
};

// What the plant sprite is given of the player's plant: its stage and the seconds left in it.
struct userPlantParam {
    int plantId = 0;
    int growth = 0;
    float next = 0.0f;
};

struct animalPartsParam {
    int unit = 0;
    int animalId = 0;
    int blockNo = 0;
    // Part anchor 13 to 15.
    int nullPartsNo = 0;
};

struct bushPartsParam {
    // Row of master_bush, 1 to 5: the bush's grade.
    int bushNo = 0;
    int blockNo = 0;
};
