#pragma once
// What the bingo screens share: the three 25-panel flag lists (now, previous, diff) the card scene fills
// from the server's panel state, copies of the event tables with the mission texts, hints, targets and
// stamp animations, and the prize rows of one card as reward records. A singleton created on first use
// and never destroyed; main thread only.
#include <vector>

#include "engine/base/Variant.h"

class BingoManager {
public:
    static constexpr int kPanelCount = 25;
    static constexpr int kCentrePanel = 12;
    static constexpr int kMissionCount = 24;
    // Positions in the event list of the master data.
    static constexpr int kBeginnerTable = 0;
    static constexpr int kSeniorTable = 1;
    static constexpr int kCommonTable = 2;
    static constexpr int kStampTable = 3;

    struct bingoReward {
        int32_t no = 0;
        int32_t type = 0;
        int32_t num = 0;
        bool operator==(const bingoReward&) const = default;
    };

    static BingoManager* getInstance();

    // Sizes the three flag lists to 25 (only the centre set) and copies the four event tables.
    void init();

    // Columns of row `mission` of the card's text table (0 beginner, 1 senior); a card, row or column
    // outside the data gives "" or 0 and a log line.
    std::string getTextLine1(int card, int mission) const;
    std::string getTextLine2(int card, int mission) const;
    std::string getHintLine1(int card, int mission) const;
    std::string getHintLine2(int card, int mission) const;
    int getHintFlag(int card, int mission) const;
    int getClearNum(int card, int mission) const;
    std::string getCommonText(int row) const;
    int getStampNum(int panel) const;

    // The card's prize rows of the player record, in their order.
    std::vector<bingoReward> getBingoPrizeList(int card) const;

    // Copy the flags over the list from entry 0, at most its length; entries past the argument stay.
    void updateNowBingoPanel(std::vector<bool> flags);
    void updateDiffBingoPanel(std::vector<bool> flags);
    void updatePrevBingoPanel(std::vector<bool> flags);
    // The now flags into the previous ones; nothing while those are empty.
    void updatePrevBingoPanel();
    // The diff flags anew: the centre, and every panel stamped now but not before.
    void updateDiffBingoPanel();

    std::vector<bool> prevBingoPanel;
    std::vector<bool> diffBingoPanel;
    std::vector<bool> nowBingoPanel;
    engine::VariantList beginnerList;
    engine::VariantList seniorList;
    engine::VariantList commonList;
    engine::VariantList stampList;

private:
    BingoManager() = default;
    const engine::VariantList& cardRows(int card) const;
};
