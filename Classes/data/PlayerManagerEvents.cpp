// The player manager's look-ups over the running events and the bingo cards.
#include "data/PlayerManager.h"

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

// Binds a member pointer to one of the record's lists, so that the loops below share one null
// check: without a player they walk a static empty list. Being static, that list outlives the call
// and the returned reference stays valid.
const VariantList& rowsOf(const Player* player, VariantList Player::PlayerParam::*list) {
    static const VariantList kNone;
    return player != nullptr ? player->playerParam.*list : kNone;
}

int intOf(const Variant& row, const char* key) {
    return valueOf(row.asVariantMap(), key).asInt();
}

// The first event row whose member `key` equals value, or nullptr.
const VariantMap* firstEvent(const Player* player, const char* key, int value) {
    for (const Variant& row : rowsOf(player, &Player::PlayerParam::event_info))
        if (intOf(row, key) == value) return &row.asVariantMap();
    return nullptr;
}

}  // namespace

bool PlayerManager::isBeingEvent(int type) const {
    return firstEvent(player, "type", type) != nullptr;
}

// Several rows may share a type; the first in list order wins, and 0 stands for no such event.
int PlayerManager::getEventId(int type) const {
    const VariantMap* event = firstEvent(player, "type", type);
    return event ? valueOf(*event, "id").asInt() : 0;
}

std::string PlayerManager::getEventName(int id) const {
    const VariantMap* event = firstEvent(player, "id", id);
    return event ? valueOf(*event, "name").asString() : std::string();
}

std::vector<bool> PlayerManager::getBingoSheet(int level, int value) const {
    std::vector<bool> flags;
    // Panels of other levels are skipped, so the result's index counts only this level's rows:
    // clear values 1, 0, 1 with value 1 give true, false, true.
    for (const Variant& row : rowsOf(player, &Player::PlayerParam::bingo_panel_info))
        if (intOf(row, "lv") == level) flags.push_back(intOf(row, "clear") == value);
    return flags;
}

std::vector<VariantMap> PlayerManager::getBingoPrize(int level) const {
    std::vector<VariantMap> prizes;
    for (const Variant& row : rowsOf(player, &Player::PlayerParam::bingo_prize_info))
        if (intOf(row, "lv") == level) prizes.push_back(row.asVariantMap());
    return prizes;
}
