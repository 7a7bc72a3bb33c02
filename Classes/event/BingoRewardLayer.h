#pragma once
// The reward list of the bingo card: one row per line prize of the card on screen (its line number, the
// prize's icon and what it pays) in a scroll list under the popup frame (screen 128), a page marker of
// three pages with its arrows, and a close button. The list is built once the frame is open. It sends
// nothing and changes no game state. The card scene makes it with
// engine::createAutoreleased<BingoRewardLayer>(), calls setCard and adds it to its UI layer, which owns
// it; it removes itself when its closing animation has ended. Main thread only.
#include <string>

#include "event/BingoManager.h"
#include "event/BingoPagedPopup.h"

class CustomScrollNode;

class BingoRewardLayer : public BingoPagedPopup {
public:
    static constexpr int kFrameScreen = 128;
    static constexpr int kRowScreen = 130;
    static constexpr float kRowWidth = 612.0f;
    static constexpr float kRowHeight = 154.0f;
    static constexpr float kViewHeight = 740.0f;
    static constexpr int kGoldIcon = 168;
    static constexpr int kDiamondIcon = 127;
    static constexpr const char* kTitleFormat = "%d列目達成の報酬";

    BingoRewardLayer() = default;
    ~BingoRewardLayer() override;
    bool init() override;
    std::string getDescription() const override { return "BingoRewardLayer"; }

    // The card whose prizes the list shows (0 beginner, 1 senior; 0 until set). Read when the list is
    // built.
    void setCard(int card) { cardIndex = card; }
    // Builds the list from the card's prize rows of the player record.
    void showList();
    // The frame plays its closing part on; the close sound.
    void closePop();

    // What a prize row shows: its icon file and its text. A type outside 1 to 5 shows neither; an id
    // outside its table shows an empty name.
    static std::pair<std::string, std::string> rewardView(const BingoManager::bingoReward& reward);

    int getCard() const { return cardIndex; }
    CustomScrollNode* getList() const { return list; }
    const std::vector<BaseUI*>& getRows() const { return rows; }

protected:
    void onOpened() override { showList(); }
    void onClosePressed() override { closePop(); }

private:
    int cardIndex = 0;
    CustomScrollNode* list = nullptr;
    std::vector<BaseUI*> rows;
};
