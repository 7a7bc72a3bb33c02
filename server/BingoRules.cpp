/*
 * Fills an account's bingo cards panel by panel in index order and pays for completed lines. The
 * panel count is taken from the master data at each call, so a stored card is fitted to it on use;
 * stamp() does so through card(), then checks the card against lines().
 */
#include "server/BingoRules.h"

#include <algorithm>
#include <cmath>

#include "server/GameRules.h"

namespace loopback {

bool BingoRules::isRunning(const MasterData& master) {
    return panelCount(master) > 0;
}

int BingoRules::panelCount(const MasterData& master) {
    return static_cast<int>(std::min<size_t>(master.rowCount(GameRules::kBingoStampTable), 1024));
}

std::vector<int>& BingoRules::card(Account& account, const MasterData& master, int card) {
    std::vector<int>& panels = account.bingoPanels[card];
    // Adds an entry for a card never played, so this changes the account; panelsOf() fits only a
    // copy.
    panels.resize(static_cast<size_t>(panelCount(master)), kOpen);
    return panels;
}

std::vector<int> BingoRules::panelsOf(const Account& account, const MasterData& master, int card) {
    const auto found = account.bingoPanels.find(card);
    std::vector<int> panels = found == account.bingoPanels.end() ? std::vector<int>() : found->second;
    panels.resize(static_cast<size_t>(panelCount(master)), kOpen);
    return panels;
}

std::vector<std::vector<int>> BingoRules::lines(const MasterData& master) {
    const int panels = panelCount(master);
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(panels))));
    std::vector<std::vector<int>> out;
    // 10 panels give side 3, and 9 is not 10: no lines, so stamps pay nothing.
    if (side < 2 || side * side != panels) return out;
    for (int r = 0; r < side; ++r) {
        std::vector<int> row, column;
        for (int c = 0; c < side; ++c) {
            row.push_back(r * side + c);
            column.push_back(c * side + r);
        }
        // The position in this list sets a line's prize and its key in stamp(): row 0, column 0,
        // row 1 and so on.
        out.push_back(row);
        out.push_back(column);
    }
    std::vector<int> diagonal, anti;
    for (int i = 0; i < side; ++i) {
        diagonal.push_back(i * side + i);
        anti.push_back(i * side + (side - 1 - i));
    }
    out.push_back(diagonal);
    out.push_back(anti);
    return out;
}

bool BingoRules::stamp(Account& account, const MasterData& master, int cardIndex) {
    std::vector<int>& panels = card(account, master, cardIndex);
    const auto open = std::find(panels.begin(), panels.end(), kOpen);
    if (open == panels.end()) return false;
    *open = kNew;
    const auto all = lines(master);
    for (size_t line = 0; line < all.size(); ++line) {
        const bool full =
            std::all_of(all[line].begin(), all[line].end(), [&](int p) { return panels[p] != kOpen; });
        // 1024 panels at most mean a side of 32 and 66 lines, so the keys of two cards, 100 apart,
        // never meet.
        const int key = cardIndex * 100 + static_cast<int>(line);
        if (full && account.bingoPrizesTaken.insert(key).second)
            account.coin = GameRules::addClamped(account.coin, prizeGold(cardIndex, static_cast<int>(line)));
    }
    return true;
}

}  // namespace loopback
