#pragma once
// The scene base that plays the system tap effect wherever a finger is lifted: an all-at-once touch
// listener at this layer's scene-graph priority (so it gets only the touches no widget or popup claimed)
// and an unscaled effect layer above the content layer. Owned by its scene; main thread only.
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "ui/MultiResolutionLayer.h"

class ScreenEffectLayer : public MultiResolutionLayer {
public:
    static constexpr int kTapEffect = 0;

    ScreenEffectLayer() = default;
    ~ScreenEffectLayer() override;
    bool init() override;
    std::string getDescription() const override { return "ScreenEffectLayer"; }

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // One tap effect per lifted touch, at its location.
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    engine::Layer* getEffectLayer() const { return effectLayer; }

protected:
    // Held as well as registered, so removing it stays safe after the dispatcher let go of it.
    engine::RefPtr<engine::EventListenerTouchAllAtOnce> touchEffectListener;
    engine::Layer* effectLayer = nullptr;
};
