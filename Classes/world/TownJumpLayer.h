#pragma once
// Placeholder until the town screens are built (docs/PLACEHOLDERS.md): the town jump popup, a world-scene
// layer without header and footer whose choice callback takes the chosen town index (town number − 1);
// closePopUp leaves. It shows no town list yet. Owned by the scene layer it is added to; main thread only.
#include <functional>

#include "ui/WorldSceneLayer.h"

class TownJumpLayer : public WorldSceneLayer {
public:
    bool init() override { return ScreenEffectLayer::init(); }
    void closePopUp() { removeFromParentAndCleanup(true); }
    std::string getDescription() const override { return "TownJumpLayer"; }

    std::function<void(int townIndex)> jumpCallback;
};
