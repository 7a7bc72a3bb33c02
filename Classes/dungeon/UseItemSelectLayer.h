#pragma once
// Placeholder of the recovery item chooser (docs/PLACEHOLDERS.md): its window (screen 51) opening and
// closing with its animation, its close button, the choice of the held items of a kind and the pick of
// one of them (itemSelect). The list rows with their use buttons are not here yet, so a pick comes through
// selectedIndex and itemSelect. The owner makes it with engine::createAutoreleased<UseItemSelectLayer>(),
// calls setItemType, adds it to a layer (which owns it) and sets the callbacks. Main thread only.
#include <string>
#include <vector>

#include "data/itemParamPlayer.h"
#include "ui/ModalLayer.h"

class UseItemSelectLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 51;
    static constexpr int kCloseButtonScreen = 53;
    static constexpr int kFrameRow = 3;
    static constexpr int kCloseButtonNode = 5;
    static constexpr int kButtonSound = 56;
    static constexpr int kRecoveryItemType = 15;
    static constexpr const char* kTitle = "アイテム選択";
    static constexpr const char* kNoItemText = "所持しているアイテムがありません";

    UseItemSelectLayer() = default;
    bool init() override;
    std::string getDescription() const override { return "UseItemSelectLayer"; }

    // Titles the chooser and keeps the held recovery items of that kind (1 stamina, 2 continue, 3 mana)
    // with a count of at least 1, in the player's item order.
    void setItemType(int kind);
    // The pick of item selectedIndex: one of it off the player's items, its id and name recorded, then
    // onItemSelected. An index without an item picks nothing.
    void itemSelect();
    // The window plays its closing part with the close sound; at its end onClose runs and the chooser
    // removes itself.
    void closeLayer();

    BaseUI* getFrame() const { return frameUi; }
    BaseUI* getCloseButton() const { return closeButton; }
    const std::vector<itemParamPlayer>& getItems() const { return items; }

    int selectedIndex = 0;
    int selectedItemId = 0;
    std::string selectedItemName;
    Callback onItemSelected;
    Callback onClose;

private:
    BaseUI* frameUi = nullptr;
    BaseUI* closeButton = nullptr;
    std::vector<itemParamPlayer> items;
    bool isFinished = false;
};
