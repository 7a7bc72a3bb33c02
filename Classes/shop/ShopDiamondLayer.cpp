#include "shop/ShopDiamondLayer.h"

#include "Util/Kob_SoundManager.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"

bool ShopDiamondLayer::init() {
    if (!engine::Layer::init()) return false;
    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kFrameRow, 1, 1);
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        openSound();
        frame->setAnimeStep(kFrameRow, 0);
    });
    frame->setPlayEndCallback(kFrameRow, [this](engine::Ref*) { removeFromParentAndCleanup(true); });
    frame->setIsTextVisible(std::vector<bool>{true, false, false});

    closeButton = BaseUI::create();
    closeButton->setData(kCloseButtonScreen, 0);
    closeButton->setIsImageVisible(0, false);
    BaseUI* button = closeButton;
    closeButton->setTouchCallback(
        0,
        [this, button](engine::Ref*) {
            if (isButtonHeld) return;
            isButtonHeld = true;
            button->setAnime(0, 1, 1);
        },
        [this, button](engine::Ref*) {
            if (!isButtonHeld) return;
            isButtonHeld = false;
            button->setAnime(0, 2, 1);
        },
        [this, button](engine::Ref*) {
            if (!isButtonHeld) return;
            isButtonHeld = false;
            button->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            closePop();
        },
        0, -1);
    frame->setNode(kCloseButtonNode, closeButton);
    addChild(frame);
    return true;
}

void ShopDiamondLayer::closePop() {
    engine::RefPtr<ShopDiamondLayer> keep(this);
    frame->setAnimeStep(kFrameRow, 1);
    if (closeCallback) {
        Callback callback = closeCallback;
        callback(this);
    }
    closeSound();
}
