#pragma once
// The popup of what the player has received: a title, two lines and up to twelve reward icons with their
// counts in a scrolling area sized for the count, and a close button (screen 129). The owner makes it
// with engine::createAutoreleased<BingoGetLayer>(), calls setData, sets closeCallback and adds it to its
// UI layer, which owns it; closeCallback runs when the closing animation has ended and is where the owner
// removes the popup (it does not remove itself). It runs none of the modal base's own set-up. Main
// thread only.
#include <string>
#include <vector>

#include "event/BingoManager.h"
#include "ui/ModalLayer.h"

class BaseUI;
class CustomMenu;
class CustomScrollNode;

class BingoGetLayer : public ModalLayer {
public:
    using bingoReward = BingoManager::bingoReward;

    static constexpr int kFrameScreen = 129;
    static constexpr int kCloseScreen = 8;
    static constexpr int kCellScreen = 22;
    static constexpr int kFrameRow = 2;
    static constexpr int kCloseCell = 9;
    static constexpr int kButtonSound = 56;
    static constexpr int kMaxRewards = 12;
    static constexpr float kCloseRetrySeconds = 0.5f;
    static constexpr float kListWidth = 566.0f;
    static constexpr float kRowHeight = 118.0f;
    static constexpr float kRowY = 59.0f;
    static constexpr float kCellWidth = 109.04f;
    static constexpr float kCellHeight = 118.44f;
    static constexpr float kCellScale = 0.94f;
    static constexpr float kCellGap = 1.0f;
    static constexpr const char* kCloseText = "とじる";

    // One body variant of the frame: its group, close-button and list nodes and the list's height.
    struct Variant {
        int groupNode;
        int closeNode;
        int listNode;
        float listHeight;
    };
    // The variant for a reward count: up to 4, 5 to 8, 9 or more.
    static const Variant& variantFor(int count);
    // Cells per row, top row first; none for 0 or more than twelve rewards.
    static std::vector<int> rowsFor(int count);

    BingoGetLayer() = default;
    ~BingoGetLayer() override;
    bool init() override;
    std::string getDescription() const override { return "BingoGetLayer"; }

    // Fills the popup once: texts 0 to 2 from the title and the first two lines (a missing line shows
    // empty), the close button and the reward cells.
    void setData(const std::string& title, const std::vector<std::string>& lines,
                 const std::vector<bingoReward>& rewards);
    // The frame plays its closing part on (and again 0.5 s later, in case it was not yet open); the
    // close sound. The end of that animation runs closeCallback.
    void closeDialog();

    BaseUI* getFrame() const { return frame; }
    BaseUI* getCloseButton() const { return closeButton; }
    CustomScrollNode* getList() const { return list; }
    // The cells by row, each holding the reward index of its cell as its menu item's tag.
    const std::vector<std::vector<BaseUI*>>& getCells() const { return cells; }
    const std::vector<bingoReward>& getRewards() const { return rewards; }

private:
    BaseUI* makeCell(const bingoReward& reward) const;

    bool isPressed = false;
    BaseUI* frame = nullptr;
    BaseUI* closeButton = nullptr;
    CustomScrollNode* list = nullptr;
    std::vector<std::vector<BaseUI*>> cells;
    std::vector<bingoReward> rewards;
};
