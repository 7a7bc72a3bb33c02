#pragma once
// Placeholder of the diamond shop popup (docs/PLACEHOLDERS.md): only its window (screen 51) opening and
// closing with its animation and its close button, so openers can open it and have it closed. The pack
// list, the legal notices, the spending limit and the purchases are not here. The opener makes it with
// engine::createAutoreleased<ShopDiamondLayer>(), adds it to a layer (which owns it) and sets
// closeCallback. Main thread only.
#include "ui/ModalLayer.h"

class ShopDiamondLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 51;
    static constexpr int kCloseButtonScreen = 53;
    static constexpr int kFrameRow = 3;
    static constexpr int kCloseButtonNode = 5;
    static constexpr int kButtonSound = 56;

    ShopDiamondLayer() = default;
    bool init() override;
    std::string getDescription() const override { return "ShopDiamondLayer"; }

    // The window plays its closing part, closeCallback runs with the popup, the close sound plays; the
    // popup removes itself when the animation ends.
    void closePop();

    BaseUI* getFrame() const { return frame; }
    BaseUI* getCloseButton() const { return closeButton; }

private:
    BaseUI* frame = nullptr;
    BaseUI* closeButton = nullptr;
    bool isButtonHeld = false;
};
