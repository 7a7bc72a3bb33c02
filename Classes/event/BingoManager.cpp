/*
 * Keeps the bingo event's tables and three sets of panel flags: previous, current and newly
 * cleared. init loads the tables and resets the flags, so it comes before any lookup or update.
 * Texts and numbers are then read by card and row, while the flag sets are overwritten from given
 * flags or derived from each other.
 */
#include "event/BingoManager.h"

#include <algorithm>

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"

namespace {

// Never resizes the target: three flags change only panels 0 to 2 and leave the rest as they were,
// and surplus flags are dropped.
void copyFlags(std::vector<bool>& target, const std::vector<bool>& flags) {
    const size_t n = std::min(target.size(), flags.size());
    for (size_t i = 0; i < n; ++i) target[i] = flags[i];
}

// The centre panel counts as cleared from the start.
std::vector<bool> freshFlags() {
    std::vector<bool> flags(BingoManager::kPanelCount, false);
    flags[BingoManager::kCentrePanel] = true;
    return flags;
}

// A missing table is logged and gives an empty list, so init carries on with the others.
engine::VariantList eventTable(const MasterDataManager* master, int position) {
    if (position < 0 || static_cast<size_t>(position) >= master->masterEventData.size()) {
        engine::log("BingoManager: event table %d missing", position);
        return {};
    }
    return master->masterEventData[static_cast<size_t>(position)];
}

}  // namespace

BingoManager* BingoManager::getInstance() {
    static BingoManager* instance = new BingoManager();
    return instance;
}

// Calling it again rereads the tables but also discards all panel progress held here.
void BingoManager::init() {
    engine::log("-- BingoManager Init --");
    prevBingoPanel = freshFlags();
    diffBingoPanel = freshFlags();
    nowBingoPanel = freshFlags();
    const MasterDataManager* master = MasterDataManager::getInstance();
    beginnerList = eventTable(master, kBeginnerTable);
    seniorList = eventTable(master, kSeniorTable);
    commonList = eventTable(master, kCommonTable);
    stampList = eventTable(master, kStampTable);
}

// Returns a reference, so an unknown card needs the static empty list to refer to something that
// outlives the call.
const engine::VariantList& BingoManager::cardRows(int card) const {
    static const engine::VariantList kNone;
    if (card == 0) return beginnerList;
    if (card == 1) return seniorList;
    engine::log("BingoManager: no card %d", card);
    return kNone;
}

std::string BingoManager::getTextLine1(int card, int mission) const {
    return MasterTable::asString(cardRows(card), mission, "info1", __func__);
}
std::string BingoManager::getTextLine2(int card, int mission) const {
    return MasterTable::asString(cardRows(card), mission, "info2", __func__);
}
std::string BingoManager::getHintLine1(int card, int mission) const {
    return MasterTable::asString(cardRows(card), mission, "hint_info1", __func__);
}
std::string BingoManager::getHintLine2(int card, int mission) const {
    return MasterTable::asString(cardRows(card), mission, "hint_info2", __func__);
}
int BingoManager::getHintFlag(int card, int mission) const {
    return MasterTable::asInt(cardRows(card), mission, "hint_flag", __func__);
}
int BingoManager::getClearNum(int card, int mission) const {
    return MasterTable::asInt(cardRows(card), mission, "clear_num", __func__);
}
std::string BingoManager::getCommonText(int row) const {
    return MasterTable::asString(commonList, row, "info", __func__);
}
// One stamp table serves both cards, so only the panel selects the row.
int BingoManager::getStampNum(int panel) const {
    return MasterTable::asInt(stampList, panel, "anime", __func__);
}

std::vector<BingoManager::bingoReward> BingoManager::getBingoPrizeList(int card) const {
    std::vector<bingoReward> rewards;
    for (const engine::VariantMap& row : PlayerManager::getInstance()->getBingoPrize(card)) {
        // Values are filled by position, so their order must match the members of bingoReward.
        rewards.push_back({engine::valueOf(row, "no").asInt(), engine::valueOf(row, "type").asInt(),
                           engine::valueOf(row, "num").asInt()});
    }
    return rewards;
}

void BingoManager::updateNowBingoPanel(std::vector<bool> flags) {
    copyFlags(nowBingoPanel, flags);
}
void BingoManager::updateDiffBingoPanel(std::vector<bool> flags) {
    copyFlags(diffBingoPanel, flags);
}
void BingoManager::updatePrevBingoPanel(std::vector<bool> flags) {
    copyFlags(prevBingoPanel, flags);
}

// Makes the current state the new baseline. Derive the diff first, since afterwards previous
// equals current and no panel counts as new.
void BingoManager::updatePrevBingoPanel() {
    copyFlags(prevBingoPanel, nowBingoPanel);
}

// Starts from fresh flags, so the centre is set in every result although it is never newly
// cleared. If previous has the centre and panel 3, and current has the centre, 3 and 7, the diff
// holds the centre and 7.
void BingoManager::updateDiffBingoPanel() {
    diffBingoPanel = freshFlags();
    const size_t n = std::min({prevBingoPanel.size(), nowBingoPanel.size(), diffBingoPanel.size()});
    for (size_t i = 0; i < n; ++i)
        if (!prevBingoPanel[i] && nowBingoPanel[i]) diffBingoPanel[i] = true;
}
