#pragma once
// The dungeon avatar as the floor's rules see it: its grid cell, its light buff and its gold rate.
// Stands in until the avatar is built; the character manager owns the one instance. Main thread only.
#include "engine/scene/Node.h"

class Character : public engine::Node {
public:
    static Character* create();
    std::string getDescription() const override { return "Character"; }

    int column = 0;
    int row = 0;
    // The avatar's cell index; -1 before it stands on the floor.
    int cellIndex = -1;
    // Half-width of the square a light buff clears; 0 without the buff.
    int lightRange = 0;
    bool isLit = false;
    // Multiplies the gold of broken blocks (truncated before use).
    float goldRate = 1.0f;

protected:
    Character() = default;
};
