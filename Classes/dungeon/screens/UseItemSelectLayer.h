#pragma once
// The chooser of a recovery item: a window (screen 51) listing the held recovery items of one kind, one
// row each with its name, descriptions, count and a use button, and a close button. A pick takes one of
// the item off the local holdings at once and hands it to onItemSelected; the owner sends the command and
// closes the chooser with closeLayer. Like every popup it claims the touches that reach it, so nothing
// below reacts while it is up. The owner makes it with engine::createAutoreleased<UseItemSelectLayer>(),
// calls setItemType, adds it to a layer (which owns it) and sets the callbacks. Main thread only.
#include <string>
#include <vector>

#include "data/itemParamPlayer.h"
#include "ui/ItemChooser.h"

class UseItemSelectLayer : public ItemChooser {
public:
    static constexpr int kFrameScreen = 51;
    static constexpr int kCloseButtonScreen = 53;
    static constexpr int kFrameRow = 3;
    static constexpr int kCloseButtonNode = 5;
    static constexpr int kButtonSound = 56;
    static constexpr int kRecoveryItemType = 15;
    static constexpr int kRowScreen = 5;
    static constexpr int kListNode = 2;
    static constexpr int kListTextRow = 8;
    static constexpr int kCountIcon = 9;
    static constexpr float kRowWidth = 612.0f;
    static constexpr float kRowHeight = 206.0f;
    static constexpr float kListWidth = 612.0f;
    static constexpr float kListHeight = 740.0f;
    static constexpr const char* kTitle = "アイテム選択";
    static constexpr const char* kNoItemText = "所持しているアイテムがありません";
    static constexpr const char* kCloseText = "とじる";

    UseItemSelectLayer() = default;
    bool init() override;
    std::string getDescription() const override { return "UseItemSelectLayer"; }

    // Titles the chooser, keeps the held recovery items of that kind (1 stamina, 2 continue, 3 mana) with
    // a count of at least 1, in the player's item order, and lists them.
    void setItemType(int kind) override;
    // One row per kept item, or the empty message.
    void showItemList();
    // The pick of item selectedIndex: one of it off the player's items, its id and name recorded, then
    // onItemSelected. An index without an item, or a chooser already closing, picks nothing.
    void itemSelect();
    // The window plays its closing part with the close sound; at its end onClose runs and the chooser
    // removes itself. Once closing, its rows and close button take no more taps.
    void closeLayer() override;

    BaseUI* getFrame() const { return frameUi; }
    BaseUI* getCloseButton() const { return closeButton; }
    const std::vector<itemParamPlayer>& getItems() const { return items; }
    // Row screens and their use buttons, top to bottom.
    const std::vector<BaseUI*>& getRows() const { return rows; }
    const std::vector<BaseUI*>& getRowButtons() const { return rowButtons; }

    int selectedIndex = 0;
    // When false the pick leaves the holdings alone: an owner whose use the server may refuse lets the
    // merged reply lower the count.
    bool takesItemOnPick = true;

private:
    BaseUI* frameUi = nullptr;
    BaseUI* closeButton = nullptr;
    std::vector<itemParamPlayer> items;
    engine::Node* list = nullptr;
    std::vector<BaseUI*> rows;
    std::vector<BaseUI*> rowButtons;
    bool isFinished = false;
};
