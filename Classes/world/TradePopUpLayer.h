#pragma once
// Placeholder until the town screens are built (docs/PLACEHOLDERS.md): the overflow trade popup keeps its
// mode (0 plants, 1 animals) and the overflow list it was opened for; it shows nothing yet. Owned by the
// layer it is added to; main thread only.
#include "data/PlayerManager.h"
#include "ui/ModalLayer.h"

class TradePopUpLayer : public ModalLayer {
public:
    void setMode(int m) {
        mode = m;
        if (Player* player = PlayerManager::getInstance()->player)
            list = m == 0 ? player->playerParam.overFlowPlants : player->playerParam.overFlowAnimals;
    }
    std::string getDescription() const override { return "TradePopUpLayer"; }

    int mode = -1;
    engine::VariantList list;
};
