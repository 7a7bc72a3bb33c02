#pragma once
// The dungeon's UI layer: holds the HUD and every popup of a run, claims every touch (without swallowing
// it) ahead of the gesture listener, and runs the HUD's frame step through the run controller, also while
// the game layer is paused.
// Ownership: a node owned by the dungeon scene; the event dispatcher keeps its listener while registered
// (this layer unregisters it when it goes). Main thread only.
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class UiLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = 1;

    ~UiLayer() override;
    bool init() override;
    std::string getDescription() const override { return "UiLayer"; }
    void update(float dt) override;

private:
    engine::EventListenerTouchOneByOne* listener = nullptr;
};
