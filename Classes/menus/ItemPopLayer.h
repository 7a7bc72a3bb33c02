#pragma once
// Placeholder until the menus are built (docs/PLACEHOLDERS.md): the detail popup of an owned plant or
// animal keeps its kind (0 plant, 1 animal), id, three button names, cells and callbacks; closePop leaves.
// It shows nothing yet. Owned by the layer it is added to; main thread only.
#include <string>
#include <vector>

#include "ui/ModalLayer.h"

class ItemPopLayer : public ModalLayer {
public:
    void setParamData(int k, int i, const std::vector<std::string>& names, const std::vector<int>& cells,
                      const std::vector<Callback>& callbacks) {
        kind = k;
        id = i;
        buttonNames = names;
        buttonCells = cells;
        buttonCallbacks = callbacks;
    }
    void closePop() { removeFromParentAndCleanup(true); }
    std::string getDescription() const override { return "ItemPopLayer"; }

    int kind = -1;
    int id = 0;
    std::vector<std::string> buttonNames;
    std::vector<int> buttonCells;
    std::vector<Callback> buttonCallbacks;
};
