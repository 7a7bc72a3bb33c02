/*
 * Shows the held recovery items of one kind in a popup and reports the picked one to its owner.
 * init builds the window without a list; setItemType then filters the player's items into a local
 * copy and showItemList makes the rows from it. A row's tap stores its index in selectedIndex and
 * calls itemSelect, which records the item and calls onItemSelected. Closing takes two steps:
 * closeLayer sets isClosing and starts the animation, and the play-end callback runs onClose and
 * removes the layer.
 */
#include "dungeon/screens/UseItemSelectLayer.h"

#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/ItemManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/screens/ListRowButton.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"

bool UseItemSelectLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::log("-- UseItemSelectLayer init --");
    // init clears onClose, so an owner has to set it after init has run.
    onClose = nullptr;
    items.clear();

    frameUi = BaseUI::create();
    frameUi->setData(kFrameScreen, 0);
    frameUi->setAnime(kFrameRow, 1, 1);
    frameUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        // The trigger may still fire once closing has begun; going back to step 0 then would undo
        // the step set by closeLayer and play the open sound again.
        if (isClosing) return;
        frameUi->setAnimeStep(kFrameRow, 0);
        openSound();
    });
    frameUi->setPlayEndCallback(kFrameRow, [this](engine::Ref*) {
        // The animation's end is handled once, so onClose and the removal cannot run twice.
        if (isFinished) return;
        isFinished = true;
        // onClose may drop the owner's hold on this layer, yet removeFromParentAndCleanup still
        // has to run on it afterwards. The reference keeps it alive until the handler ends.
        engine::RefPtr<UseItemSelectLayer> keep(this);
        if (onClose) {
            Callback callback = onClose;
            callback(this);
        }
        removeFromParentAndCleanup(true);
    });
    frameUi->setText(1, kNoItemText);
    // The empty message, text 1, stays hidden until showItemList knows whether there are items.
    frameUi->setIsTextVisible(std::vector<bool>{true, false, false});

    closeButton = BaseUI::create();
    closeButton->setData(kCloseButtonScreen, 0);
    closeButton->setText(0, kCloseText);
    closeButton->setIsImageVisible(0, false);
    // A local pointer that the handlers can capture by value, so the press and release handlers
    // need no access to the layer.
    BaseUI* button = closeButton;
    closeButton->setTouchCallback(
        0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
        [button](engine::Ref*) { button->setAnime(0, 2, 1); },
        [this, button](engine::Ref*) {
            if (isClosing) return;
            button->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            closeLayer();
        },
        0, -1);
    frameUi->setNode(kCloseButtonNode, closeButton);
    addChild(frameUi);
    // A popup: touches that no widget of it takes go no further, so the screen below stays still.
    modalProcess();
    return true;
}

// Needs the frame made by init. It can be called again: the kept items are replaced and the rows
// rebuilt from them.
void UseItemSelectLayer::setItemType(int kind) {
    frameUi->setText(0, kTitle);
    items.clear();
    if (Player* player = PlayerManager::getInstance()->player) {
        for (const itemParamPlayer& item : player->getGameItemList(kRecoveryItemType, 0)) {
            // Kind 2 with counts 3 and 0 keeps just the first item. The entries are copies, so
            // later changes to the player's holdings do not show here.
            if (item.master.category_id == kind && item.count >= 1) items.push_back(item);
        }
    }
    showItemList();
}

void UseItemSelectLayer::showItemList() {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> names = strings->getListButton(kListTextRow);
    const std::vector<int> cells = strings->getListButtonCell(kListTextRow);
    // A missing table row gives an empty caption and cell 0 instead of a read outside the lists.
    const std::string name = names.empty() ? std::string() : names[0];
    const int cell = cells.empty() ? 0 : cells[0];
    frameUi->setIsTextVisible(std::vector<bool>{true, items.empty(), false});
    // The old list leaves the frame before a new one takes its node. The pointer is nulled because
    // the early return below may leave the window without a list, and a later call must not remove
    // the old one again.
    if (list) {
        frameUi->removeNode(kListNode, list);
        list = nullptr;
    }
    rows.clear();
    rowButtons.clear();
    if (items.empty()) return;

    ItemManager* itemManager = ItemManager::getInstance();
    std::vector<engine::MenuItem*> menuItems;
    for (size_t n = 0; n < items.size(); ++n) {
        const itemParamPlayer& item = items[n];
        engine::MenuItem* menuItem = engine::MenuItem::create();
        menuItem->setContentSize(engine::Size(kRowWidth, kRowHeight));
        menuItem->setAnchorPoint(engine::Vec2(0.5f, 0.5f));

        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        row->setText(
            std::vector<std::string>{item.master.name, item.master.description1, item.master.description2});
        // The count goes in bitmap label 1, so label 0 is hidden.
        row->setIsBMFontVisble(0, false);
        row->setBMFontText(1, std::to_string(item.count));
        row->setIsImageVisible(std::vector<bool>{true, false, true, false});
        row->setImageFile(0, itemManager->getIconFileNameActive(item.master.icon_id));
        row->setImageFile(2, itemManager->getIconFileNameActive(kCountIcon));

        BaseUI* button = ListRowButton::create(&name, cell);
        // The index is captured by value and points into items, so rows and items must change
        // together, as they do in setItemType.
        const int index = static_cast<int>(n);
        button->setTouchCallback(
            0, [button](engine::Ref*) { ListRowButton::play(button, ListRowButton::kPressAnime); },
            [button](engine::Ref*) { ListRowButton::play(button, ListRowButton::kReleaseAnime); },
            [this, button, index](engine::Ref*) {
                // Tested before the animation and sound, so a tap on a closing window gives no
                // feedback either.
                if (isClosing) return;
                ListRowButton::play(button, ListRowButton::kTapAnime);
                Kob_SoundManager::PlaySound(kButtonSound);
                // itemSelect takes no argument and reads the pick from this member, so it is set
                // first.
                selectedIndex = index;
                itemSelect();
            },
            0, -1);
        row->setNode(0, button);
        menuItem->addChild(row);
        menuItems.push_back(menuItem);
        rows.push_back(row);
        rowButtons.push_back(button);
    }
    CustomMenu* menu = CustomMenu::createWithArray(menuItems);
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* scroll = CustomScrollNode::create();
    scroll->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kListWidth, kListHeight));
    scroll->setScrollHeight(menu, static_cast<int>(items.size()), static_cast<int>(kRowHeight), 0);
    frameUi->setNode(kListNode, scroll);
    list = scroll;
}

void UseItemSelectLayer::itemSelect() {
    // One pick per opening: a tap while the window closes picks nothing more.
    if (isClosing) return;
    // With three items, 0 to 2 pass. An empty list refuses every index, including the default 0.
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(items.size())) return;
    // The owner's callback may release this layer; the reference keeps it valid to the end of the
    // method.
    engine::RefPtr<UseItemSelectLayer> keep(this);
    const itemParamPlayer& item = items[selectedIndex];
    // Takes one off the player's holdings, not off the copy in items, so the row goes on showing
    // the earlier count.
    if (takesItemOnPick) PlayerManager::getInstance()->addGameItem(item.itemId, -1);
    // Id and name are stored before the callback because the owner gets just the layer and reads
    // them from it. They also outlast item, which refers into items and would dangle if the
    // callback refilled that list.
    selectedItemId = item.itemId;
    selectedItemName = item.master.name;
    if (onItemSelected) {
        // Called through a copy, so the owner can replace onItemSelected from inside it.
        Callback callback = onItemSelected;
        callback(this);
    }
    engine::log("-- buy push --");
}

void UseItemSelectLayer::closeLayer() {
    if (isClosing) return;
    // Set before the animation step, so that the frame trigger, the row taps and the close button
    // are already blocked when closing starts. The test above keeps a second call from restarting
    // the animation and the sound.
    isClosing = true;
    // This just starts the closing part; the play-end callback set in init finishes the job, so
    // the layer is still in place when this method returns.
    frameUi->setAnimeStep(kFrameRow, 1);
    closeSound();
}
