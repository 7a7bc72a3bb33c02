#pragma once
// The bingo event of the loopback server: it runs when the master data holds the stamp table, whose row
// count is the panels of each of the two cards. A quest of the event stamps the next open panel of the
// card played; a full line (row, column or diagonal of a square card) pays its prize once. Stateless
// functions; called under the game API's state lock.
#include <vector>

#include "server/Account.h"
#include "server/MasterData.h"

namespace loopback {

class BingoRules {
public:
    static constexpr int kEventId = 1;
    static constexpr int kEventType = 1;
    static constexpr int kCards = 2;
    // Panel states as the cards show them: open, stamped and not yet shown, stamped and shown.
    static constexpr int kOpen = 0;
    static constexpr int kNew = 1;
    static constexpr int kShown = 2;
    static constexpr int kPrizeType = 4;  // gold

    static bool isRunning(const MasterData& master);
    static int panelCount(const MasterData& master);
    // The card's panel states, sized to the panel count (a card never played is all open).
    static std::vector<int>& card(Account& account, const MasterData& master, int card);
    static std::vector<int> panelsOf(const Account& account, const MasterData& master, int card);
    // Lines of panel indexes; none when the panel count is not a square of at least 2 x 2.
    static std::vector<std::vector<int>> lines(const MasterData& master);
    // The senior card pays twice the beginner's.
    static int prizeGold(int card, int line) { return 100 * (line + 1) * (card + 1); }
    // Stamps the next open panel and pays the prizes of lines it completes; false when the card is full.
    static bool stamp(Account& account, const MasterData& master, int card);
};

}  // namespace loopback
