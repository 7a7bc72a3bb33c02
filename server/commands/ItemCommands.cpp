// Item, shop, diamond and customisation commands.
#include <algorithm>

#include "server/GameRules.h"
#include "server/ResultCode.h"
#include "server/commands/CommandHandlers.h"

namespace loopback::commands {

namespace {

constexpr int kCostumeType = 10;
constexpr int kGuardianAvatarType = 11;
constexpr int kBoostType = 7;
constexpr size_t kMaxReceiptBytes = 64 * 1024;
constexpr size_t kMaxHistory = 1000;  // purchases kept in the history

constexpr int kContinueUse = 1;
constexpr int kRecoveryUse = 2;
constexpr int kLifeUpgradeUse = 4;
// The shop and the dungeon setting screen price the life-limit upgrade themselves; no table holds it.
constexpr int kLifeUpgradeStones = 5;
// What the recovery popup offers a refill for.
constexpr int kOfferedRefillStones = 1;

// The "use_num" of a diamond recovery row, or -1 when the tables do not price it.
int priceOfRow(const MasterData& master, int row) {
    if (row < 0) return -1;
    return MasterData::intColumn(master.row(GameRules::kRecoverDiamondTable, static_cast<size_t>(row)),
                                 "use_num", -1);
}

// What a paid use costs, read the way the client prices its offers: the continue takes the recovery of
// diamond row 0 and the price of the row with that number; the stamina refill is the diamond row whose
// recovery restores stamina, or the one diamond the recovery popup asks when no row prices it. -1 when
// the master data does not price the use.
int stoneCost(const MasterData& master, int useType) {
    switch (useType) {
        case kContinueUse: {
            const rapidjson::Value* first = master.row(GameRules::kRecoverDiamondTable, 0);
            return first == nullptr ? -1
                                    : priceOfRow(master, MasterData::intColumn(first, "recovery_id", -1));
        }
        case kRecoveryUse: {
            const int price = GameRules::staminaRefillStones(master);
            return price >= 0 ? price : kOfferedRefillStones;
        }
        case kLifeUpgradeUse:
            return kLifeUpgradeStones;
        default:
            return -1;
    }
}

const rapidjson::Value* itemOf(const CommandContext& c, int id) {
    return c.master.rowById(GameRules::kItemTable, id);
}

// The first costume and the first guardian armour: the game lists both for every player, whatever the
// account holds, and its choosers offer them as the default look.
constexpr int kFirstCostume = 80001;
constexpr int kFirstArmour = 90001;

// An item the player may wear: none (0), the first one of that type, or a held item of that type.
bool isWearable(const CommandContext& c, int itemId, int type) {
    if (itemId == 0) return true;
    const bool everyPlayers = itemId == (type == kCostumeType ? kFirstCostume : kFirstArmour);
    return (everyPlayers || c.account->itemCount(itemId) > 0) &&
           MasterData::intColumn(itemOf(c, itemId), "type", -1) == type;
}

}  // namespace

int buyItem(CommandContext& c) {
    int itemId = 0;
    int count = 0;
    if (!c.data.getInts(
            {{"shop_id", &itemId, INT32_MIN, INT32_MAX}, {"buy_count", &count, 1, GameRules::kMaxItemCount}}))
        return kBadField;
    const rapidjson::Value* item = itemOf(c, itemId);
    if (item == nullptr || MasterData::intColumn(item, "buy_flag", 0) != 0)
        return kNotPossible;  // 0: on sale
    Account& a = *c.account;
    const int64_t cost = static_cast<int64_t>(std::max(0, MasterData::intColumn(item, "price", 0))) * count;
    if (a.coin < cost) return kGoldShort;
    if (a.itemCount(itemId) + count > GameRules::kMaxItemCount) return kItemFull;
    a.coin = GameRules::addClamped(a.coin, -cost);
    GameRules::giveItem(a, itemId, count);
    return kOk;
}

int sellItem(CommandContext& c) {
    int itemId = 0;
    int count = 0;
    if (!c.data.getInts({{"user_item_id", &itemId, INT32_MIN, INT32_MAX},
                         {"sell_count", &count, 1, GameRules::kMaxItemCount}}))
        return kBadField;
    const rapidjson::Value* item = itemOf(c, itemId);
    Account& a = *c.account;
    // A non-zero "sell_flag" marks an item that cannot be sold.
    if (item == nullptr || MasterData::intColumn(item, "sell_flag", 0) != 0 || a.itemCount(itemId) < count)
        return kNotPossible;
    a.items[itemId] -= count;
    a.coin = GameRules::addClamped(
        a.coin, static_cast<int64_t>(std::max(0, MasterData::intColumn(item, "sell", 0))) * count);
    json::Value sold = json::array();
    json::Value row = json::object();
    json::set(row, "item_id", itemId, c.alloc());
    json::set(row, "count", count, c.alloc());
    sold.PushBack(std::move(row), c.alloc());
    c.put("sell_item_info", std::move(sold));
    return kOk;
}

int useItem(CommandContext& c) {
    int itemId = 0;
    if (!c.data.getInt("user_item_id", itemId)) return kBadField;
    Account& a = *c.account;
    if (a.itemCount(itemId) < 1) return kNotPossible;
    a.items[itemId] -= 1;
    // A stamina or mana drink pays for one refill of its own kind, which SendStaminaResult then takes.
    const int kind = GameRules::refillKindOf(c.master, itemId);
    if (kind == GameRules::kStaminaRecovery)
        a.paidStaminaDrinks = GameRules::addClamped(a.paidStaminaDrinks, 1);
    if (kind == GameRules::kWorldManaRecovery) a.paidManaDrinks = GameRules::addClamped(a.paidManaDrinks, 1);
    return kOk;
}

int useStone(CommandContext& c) {
    int useType = 0;
    if (!c.data.getInt("use_type", useType)) return kBadField;
    const int cost = stoneCost(c.master, useType);
    if (cost < 0) return kNotPossible;
    Account& a = *c.account;
    if (a.stones() < cost) return kDiamondShort;
    GameRules::payStones(a, cost);
    if (useType == kRecoveryUse) a.paidRefills = GameRules::addClamped(a.paidRefills, 1);
    return kOk;
}

int buyStone(CommandContext& c) {
    int shopId = 0;
    int debug = 0;
    if (!c.data.getInt("shop_id", shopId) || !c.data.getInt("debug_flag", debug)) return kBadField;
    // The Android form carries the store's purchase text and signature, the iOS form a receipt.
    std::string receipt;
    std::string signature;
    const bool android = c.data.has("purchase_info");
    if (android) {
        if (!c.data.getText("purchase_info", receipt, kMaxReceiptBytes) ||
            !c.data.getText("signature", signature, kMaxReceiptBytes))
            return kBadField;
    } else if (!c.data.getText("receipt", receipt, kMaxReceiptBytes)) {
        return kBadField;
    }
    // Android shop ids are the pack's position + 1 + 1000, iOS ones the position + 1.
    const int position = android ? shopId - 1001 : shopId - 1;
    const rapidjson::Value* pack =
        position >= 0 ? c.master.row(GameRules::kDiamondTable, static_cast<size_t>(position)) : nullptr;
    if (pack == nullptr || receipt.empty() || (android && signature.empty())) return kNotPossible;
    // A receipt credited before has its own answer, so the client may drop it; a full table is only
    // not possible now, and the client keeps the receipt.
    if (c.store.hasReceipt(receipt)) return kReceiptCredited;
    if (!c.store.takeReceipt(receipt)) return kNotPossible;
    Account& a = *c.account;
    GameRules::settleMonth(a, c.now);
    const int diamonds = std::max(0, MasterData::intColumn(pack, "diamond", 0));
    a.paymentStone = GameRules::addClamped(a.paymentStone, diamonds);
    a.nowMoney = GameRules::addClamped(a.nowMoney, std::max(0, MasterData::intColumn(pack, "yen", 0)));
    a.purchases.push_back({diamonds, GameRules::formatDate(c.now)});
    if (a.purchases.size() > kMaxHistory) a.purchases.erase(a.purchases.begin());
    return kOk;
}

int getPurchaseItem(CommandContext& c) {
    int deviceType = 0;
    if (!c.data.getInt("device_type", deviceType)) return kBadField;
    return kOk;
}

int getAdItem(CommandContext& c) {
    Account& a = *c.account;
    std::vector<int> recoveries;
    std::vector<int> boosts;
    if (const rapidjson::Value* items = c.master.table(GameRules::kItemTable)) {
        for (const auto& item : items->GetArray()) {
            const int type = MasterData::intColumn(&item, "type", -1);
            if (type == GameRules::kRecoveryItemType)
                recoveries.push_back(MasterData::intColumn(&item, "id", 0));
            if (type == kBoostType) boosts.push_back(MasterData::intColumn(&item, "id", 0));
        }
    }
    const std::vector<int>& prizes = recoveries.empty() ? boosts : recoveries;
    int itemId = 0;
    int given = 0;
    if (!prizes.empty()) {
        itemId = prizes[static_cast<size_t>(a.drawCount++) % prizes.size()];
        given = GameRules::giveItem(a, itemId, 1);
    }
    json::Value lottery = json::object();
    json::set(lottery, "item_id", itemId, c.alloc());
    json::set(lottery, "item_num", given, c.alloc());
    c.put("ad_lottery_info", std::move(lottery));
    return kOk;
}

int changeCustomizeUser(CommandContext& c) {
    int costume = 0;
    int gender = 0;
    if (!c.data.getInts(
            {{"avatar_id", &costume, INT32_MIN, INT32_MAX}, {"user_gender", &gender, INT32_MIN, INT32_MAX}}))
        return kBadField;
    if (gender < 0 || gender > 1 || !isWearable(c, costume, kCostumeType)) return kNotPossible;
    c.account->costumeId = costume;
    c.account->gender = gender;
    return kOk;
}

int changeCustomizeGiant(CommandContext& c) {
    int armor = 0;
    int pattern = 0;
    if (!c.data.getInts({{"user_armor_id", &armor, INT32_MIN, INT32_MAX},
                         {"pattern_no", &pattern, INT32_MIN, INT32_MAX}}))
        return kBadField;
    if (pattern < 0 || pattern > 2 || !isWearable(c, armor, kGuardianAvatarType)) return kNotPossible;
    c.account->guardianUnits[static_cast<size_t>(pattern)].armorId = armor;
    return kOk;
}

}  // namespace loopback::commands
