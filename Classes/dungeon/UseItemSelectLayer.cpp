/*
 * Lists the recovery items of one category that the player holds and spends one when it is
 * selected. init() builds the frame and its close button and clears the callbacks' state, so
 * onClose has to be assigned after it; setItemType() then fills the list. Closing is driven by the
 * frame's animation: closeLayer() sets it going, and its end runs onClose and removes the layer.
 */
#include "dungeon/UseItemSelectLayer.h"

#include "Util/Kob_SoundManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"

bool UseItemSelectLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::log("-- UseItemSelectLayer init --");
    onClose = nullptr;
    items.clear();

    frameUi = BaseUI::create();
    frameUi->setData(kFrameScreen, 0);
    frameUi->setAnime(kFrameRow, 1, 1);
    frameUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        frameUi->setAnimeStep(kFrameRow, 0);
        openSound();
    });
    frameUi->setPlayEndCallback(kFrameRow, [this](engine::Ref*) {
        // Makes the closing run once, even if the end of the animation is signalled again.
        if (isFinished) return;
        isFinished = true;
        // Holds the layer alive through the callback and the removal, either of which may drop the
        // last other reference.
        engine::RefPtr<UseItemSelectLayer> keep(this);
        if (onClose) {
            // Calls a copy, so the running function survives if the callback reassigns onClose.
            Callback callback = onClose;
            callback(this);
        }
        removeFromParentAndCleanup(true);
    });
    frameUi->setText(1, kNoItemText);
    frameUi->setIsTextVisible(std::vector<bool>{true, false, false});

    closeButton = BaseUI::create();
    closeButton->setData(kCloseButtonScreen, 0);
    closeButton->setIsImageVisible(0, false);
    BaseUI* button = closeButton;
    closeButton->setTouchCallback(
        0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
        [button](engine::Ref*) { button->setAnime(0, 2, 1); },
        [this, button](engine::Ref*) {
            button->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            closeLayer();
        },
        0, -1);
    frameUi->setNode(kCloseButtonNode, closeButton);
    addChild(frameUi);
    return true;
}

void UseItemSelectLayer::setItemType(int kind) {
    frameUi->setText(0, kTitle);
    items.clear();
    if (Player* player = PlayerManager::getInstance()->player) {
        for (const itemParamPlayer& item : player->getGameItemList(kRecoveryItemType, 0)) {
            if (item.master.category_id == kind && item.count >= 1) items.push_back(item);
        }
    }
    // The second text, the no-item message, is visible only when the filter left nothing.
    frameUi->setIsTextVisible(std::vector<bool>{true, items.empty(), false});
}

void UseItemSelectLayer::itemSelect() {
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(items.size())) return;
    engine::RefPtr<UseItemSelectLayer> keep(this);
    const itemParamPlayer& item = items[selectedIndex];
    PlayerManager::getInstance()->addGameItem(item.itemId, -1);
    // Stored before the callback, which receives this layer and can read the chosen id and name
    // from it.
    selectedItemId = item.itemId;
    selectedItemName = item.master.name;
    if (onItemSelected) {
        Callback callback = onItemSelected;
        callback(this);
    }
    engine::log("-- buy push --");
}

void UseItemSelectLayer::closeLayer() {
    // Undoes the step of 0 set at the frame's trigger, so the animation runs on to its end
    // callback, where the layer is actually removed.
    frameUi->setAnimeStep(kFrameRow, 1);
    closeSound();
}
