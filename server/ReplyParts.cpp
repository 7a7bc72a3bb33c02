/*
 * Builds the named sections of a reply from an account and the command being served.
 * addReplyParts() picks the account, wraps it with the command in a PartContext, and for each
 * requested part finds its entry in kParts and puts the value its builder returns under the
 * entry's key. Builders take the user's data from the context's account, and the master tables,
 * the store, the options and the clock from the command. The values are taken at the moment of the
 * call, so a command must finish its changes to the account first.
 */
#include "server/ReplyParts.h"

#include <algorithm>

#include "server/AccountFields.h"
#include "server/BingoRules.h"
#include "server/GameRules.h"

namespace loopback {

namespace {

using json::Allocator;
using json::Value;

// What a builder gets. It holds references alone, so it must not outlive the objects behind them;
// account may be another user than the one who sent the command.
struct PartContext {
    const Account& account;
    CommandContext& command;
    Allocator& a;
};

// One plant with fruit is enough; user_info and harvest_check_info both ask here, so their flags
// agree within a reply.
bool hasFruit(const Account& account) {
    for (const WorldPlant& plant : account.worldPlants) {
        if (!plant.fruit.empty()) return true;
    }
    return false;
}

// Covers the profile values plus some worked out for this reply. Level, coin, mails and friends
// are those of the context's account, while the time and the versions come from the command.
Value userInfo(const PartContext& c) {
    const Account& u = c.account;
    Allocator& a = c.a;
    Value out = json::object();
    fields::putShown(u, fields::kProfile, out, a);
    json::set(out, "next_exp", GameRules::levelColumn(c.command.master, u.level, "exp", 0), a);
    // The screens read the balance as "coin" and some write it back as "money": both carry it.
    json::set(out, "money", u.coin, a);
    json::set(out, "friend_count", c.command.store.friendCount(u.userId), a);
    // Carries how many mails the box holds now, whatever the key suggests: 12 stored mails give
    // 12, not a limit or a page size.
    json::set(out, "max_present_count", static_cast<int>(u.mails.size()), a);
    json::set(out, "is_harvest", hasFruit(u), a);
    // The world loading scene fetches the login bonuses only while one is still to be taken: today's
    // daily bonus, or a total bonus whose exchange failed.
    json::set(out, "first_login", GameRules::isLoginBonusDue(u, c.command.now), a);
    json::set(out, "master_data_version", c.command.master.version(), a);
    json::set(out, "policy_version", c.command.options.policyVersion, a);
    return out;
}

// The session is the command's, but user_id is that of the account shown, so the two may belong to
// different users.
Value info(const PartContext& c) {
    Value out = json::object();
    json::set(out, "session_id", c.command.sessionId, c.a);
    json::set(out, "is_new_user", false, c.a);
    json::set(out, "user_id", c.account.userId, c.a);
    return out;
}

// Values of the account shown as they are, under the names the accounts file keeps them by.
Value shown(const PartContext& c, fields::Shown part) {
    Value out = json::object();
    fields::putShown(c.account, part, out, c.a);
    return out;
}

Value itemRow(int itemId, int count, Allocator& a) {
    Value row = json::object();
    json::set(row, "item_id", itemId, a);
    json::set(row, "count", count, a);
    return row;
}

Value userItemInfo(const PartContext& c) {
    Value out = json::array();
    for (const auto& [id, count] : c.account.items) out.PushBack(itemRow(id, count, c.a), c.a);
    return out;
}

// Held items of one item type (the avatar costumes, the guardian avatars).
Value heldItemsOfType(const PartContext& c, int type) {
    Value out = json::array();
    for (const auto& [id, count] : c.account.items) {
        // rowById() gives nullptr for an item the table lacks; intColumn() then answers -1, which
        // is neither of the types asked for in kParts, so the item is left out.
        const rapidjson::Value* item = c.command.master.rowById(GameRules::kItemTable, id);
        if (count > 0 && MasterData::intColumn(item, "type", -1) == type)
            out.PushBack(itemRow(id, count, c.a), c.a);
    }
    return out;
}

Value shopInfo(const PartContext& c) {
    Value out = json::array();
    if (const rapidjson::Value* items = c.command.master.table(GameRules::kItemTable)) {
        for (const auto& item : items->GetArray()) {
            // A row without buy_flag reads as 0 and is therefore listed.
            if (MasterData::intColumn(&item, "buy_flag", 0) != 0)
                continue;  // 0: on sale, as the client reads it
            const int id = MasterData::intColumn(&item, "id", 0);
            Value row = json::object();
            json::set(row, "shop_id", id, c.a);
            json::set(row, "item_id", id, c.a);
            json::set(row, "price", MasterData::intColumn(&item, "price", 0), c.a);
            out.PushBack(std::move(row), c.a);
        }
    }
    return out;
}

// Held animals or plants as the game reads them: a map whose values are {"id", "count"}.
Value heldKinds(const std::map<int, int>& held, Allocator& a) {
    // {7: 3, 9: 0} gives {"7": {"id": 7, "count": 3}}: kinds with no copies left are dropped, and
    // an account with none gets an empty object, not an array.
    Value out = json::object();
    for (const auto& [id, count] : held) {
        if (count <= 0) continue;
        Value row = json::object();
        json::set(row, "id", id, a);
        json::set(row, "count", count, a);
        json::set(out, std::to_string(id), std::move(row), a);
    }
    return out;
}

// The set keeps the ids ascending and free of duplicates: 5 and 2 under "animal_id" give
// [{"animal_id": 2}, {"animal_id": 5}].
Value library(const std::set<int>& found, const char* key, Allocator& a) {
    Value out = json::array();
    for (int id : found) {
        Value row = json::object();
        json::set(row, key, id, a);
        out.PushBack(std::move(row), a);
    }
    return out;
}

Value worldAnimalInfo(const PartContext& c) {
    return fields::listToJson(c.account.worldAnimals, fields::worldAnimalColumns(), c.a);
}

Value worldPlantInfo(const PartContext& c) {
    Value out = fields::listToJson(c.account.worldPlants, fields::worldPlantColumns(), c.a);
    return out;
}

// A stage absent from townClear gets no row; clear is never sent as false.
Value townClearInfo(const PartContext& c) {
    Value out = json::array();
    for (int stage : c.account.townClear) {
        Value row = json::object();
        json::set(row, "stage", stage, c.a);
        json::set(row, "clear", true, c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

Value warehouseAnimalInfo(const PartContext& c) {
    Value out = json::array();
    for (const auto& [id, count] : c.account.warehouseAnimals) {
        Value row = json::object();
        json::set(row, "animal_id", id, c.a);
        json::set(row, "count", count, c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

// The key is a pair of plant and growth, so one plant kept at two growths takes two rows: {(3, 1):
// 2, (3, 2): 5} gives plant_id 3 twice, with counts 2 and 5.
Value warehousePlantInfo(const PartContext& c) {
    Value out = json::array();
    for (const auto& [key, count] : c.account.warehousePlants) {
        Value row = json::object();
        json::set(row, "plant_id", key.first, c.a);
        json::set(row, "growth", key.second, c.a);
        json::set(row, "count", count, c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

// A unit's position in guardianUnits, from 0, becomes its pattern_no, so reordering the vector
// renumbers the units. Each unit's animals must have three entries, which are read here by fixed
// index.
Value customizeGiantInfo(const PartContext& c) {
    Value out = json::array();
    for (size_t u = 0; u < c.account.guardianUnits.size(); ++u) {
        const GuardianUnit& unit = c.account.guardianUnits[u];
        Value row = json::object();
        json::set(row, "pattern_no", static_cast<int>(u), c.a);
        json::set(row, "user_armor_id", unit.armorId, c.a);
        json::set(row, "user_animal_id1", unit.animals[0], c.a);
        json::set(row, "user_animal_id2", unit.animals[1], c.a);
        json::set(row, "user_animal_id3", unit.animals[2], c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

Value wordTutorialInfo(const PartContext& c) {
    Value out = json::array();
    for (int id : c.account.wordTutorials) {
        Value row = json::object();
        json::set(row, "tutorial_id", id, c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

// A friend, a request either way or a blocked user: the lists read the user as "user_name" and
// "user_level"; the row's "id" is what the relation commands take.
Value relationRow(int id, const Account* other, Allocator& a) {
    Value row = json::object();
    json::set(row, "id", id, a);
    // With no account found for the user the row keeps its id alone, so the relation still shows
    // and can still be named in a command.
    if (other == nullptr) return row;
    json::set(row, "user_id", other->userId, a);
    json::set(row, "user_name", other->name, a);
    json::set(row, "user_level", other->level, a);
    json::set(row, "friend_animal_id", other->friendAnimalId, a);
    json::set(row, "friend_animal_count", other->animalCount(other->friendAnimalId), a);
    return row;
}

Value friendInfo(const PartContext& c) {
    Value out = json::array();
    for (const Friendship& f : c.command.store.friendships) {
        // The account may stand on either side of a friendship, so one is skipped only when
        // neither side matches.
        if (f.a != c.account.userId && f.b != c.account.userId) continue;
        out.PushBack(relationRow(f.id, c.command.store.find(f.other(c.account.userId)), c.a), c.a);
    }
    return out;
}

// sent picks both the side to match and the side to show. A request from user 7 to user 9 shows 9
// in 7's sent list and 7 in 9's received list.
Value requests(const PartContext& c, bool sent) {
    Value out = json::array();
    for (const FriendRequest& r : c.command.store.friendRequests) {
        if ((sent ? r.from : r.to) != c.account.userId) continue;
        out.PushBack(relationRow(r.id, c.command.store.find(sent ? r.to : r.from), c.a), c.a);
    }
    return out;
}

Value blacklistInfo(const PartContext& c) {
    Value out = json::array();
    for (const BlacklistEntry& entry : c.account.blacklist)
        out.PushBack(relationRow(entry.id, c.command.store.find(entry.userId), c.a), c.a);
    return out;
}

// The present box goes out a page at a time: the page the request names ("page", from 1; a request
// without one, or with 0, reads page 1), in the box's stored order.
constexpr size_t kMailsPerPage = 50;

// With 120 mails page 1 covers positions 0 to 49, page 3 covers 100 to 119, and page 4 would start
// at 150, past the end, and gives an empty object. The rows are keyed by mail id, so ids must be
// unique within a box.
Value mailInfo(const PartContext& c) {
    Value out = json::object();
    int page = 1;
    if (!c.command.data.getInt("page", page, 1, INT32_MAX)) page = 1;
    // Widened before the multiplication, since a large page number times 50 would overflow an int.
    const size_t first = (static_cast<size_t>(page) - 1) * kMailsPerPage;
    const auto& mails = c.account.mails;
    if (first >= mails.size()) return out;
    const size_t end = std::min(mails.size(), first + kMailsPerPage);
    for (size_t n = first; n < end; ++n) {
        const Mail& mail = mails[n];
        Value row = fields::toJson(mail, fields::mailColumns(), c.a);
        json::set(row, "creation_date", GameRules::formatDate(mail.time), c.a);
        json::set(out, std::to_string(mail.id), std::move(row), c.a);
    }
    return out;
}

Value purchaseInfo(const PartContext& c) {
    return fields::listToJson(c.account.purchases, fields::purchaseColumns(), c.a);
}

Value purchaseItem(const PartContext& c) {
    Value out = json::array();
    if (const rapidjson::Value* packs = c.command.master.table(GameRules::kDiamondTable)) {
        int position = 0;
        for (const auto& pack : packs->GetArray()) {
            Value row = json::object();
            // Ids count up by table position: the first pack is 1001, the third 1003. A pack
            // inserted in the middle of the table therefore shifts the ids of those after it.
            json::set(row, "shop_id", 1001 + position++, c.a);
            json::set(row, "diamond", MasterData::intColumn(&pack, "diamond", 0), c.a);
            json::set(row, "yen", MasterData::intColumn(&pack, "yen", 0), c.a);
            out.PushBack(std::move(row), c.a);
        }
    }
    return out;
}

Value harvestCheckInfo(const PartContext& c) {
    Value out = json::object();
    json::set(out, "is_harvest", hasFruit(c.account), c.a);
    return out;
}

Value harvestHistoryInfo(const PartContext& c) {
    return fields::listToJson(c.account.harvestHistory, fields::harvestColumns(), c.a);
}

Value eventInfo(const PartContext& c) {
    Value out = json::array();
    if (BingoRules::isRunning(c.command.master)) {
        Value row = json::object();
        json::set(row, "id", BingoRules::kEventId, c.a);
        json::set(row, "type", BingoRules::kEventType, c.a);
        json::set(row, "name", "ビンゴイベント", c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

// One row per card, with lv counting the cards from 0. stamp_count is the number of panels that
// are not kOpen: of 9 panels with 5 still kOpen it is 4.
Value bingoInfo(const PartContext& c) {
    Value out = json::array();
    if (!BingoRules::isRunning(c.command.master)) return out;
    for (int card = 0; card < BingoRules::kCards; ++card) {
        const std::vector<int> panels = BingoRules::panelsOf(c.account, c.command.master, card);
        Value row = json::object();
        json::set(row, "event_id", BingoRules::kEventId, c.a);
        json::set(row, "lv", card, c.a);
        json::set(row, "stamp_count",
                  static_cast<int>(std::count_if(panels.begin(), panels.end(),
                                                 [](int p) { return p != BingoRules::kOpen; })),
                  c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

// Flattens the cards into one array, ordered by card and then by panel, so lv and no together name
// a panel. clear carries the panel's value from panelsOf() unchanged, not a true or false.
Value bingoPanelInfo(const PartContext& c) {
    Value out = json::array();
    if (!BingoRules::isRunning(c.command.master)) return out;
    for (int card = 0; card < BingoRules::kCards; ++card) {
        const std::vector<int> panels = BingoRules::panelsOf(c.account, c.command.master, card);
        for (size_t n = 0; n < panels.size(); ++n) {
            Value row = json::object();
            json::set(row, "lv", card, c.a);
            json::set(row, "no", static_cast<int>(n), c.a);
            json::set(row, "clear", panels[n], c.a);
            out.PushBack(std::move(row), c.a);
        }
    }
    return out;
}

// One row per pair of card and line, so 3 cards and 8 lines would give 24. no is 0 in each row;
// the line shows only in the order of the rows and in the amount prizeGold() gives.
Value bingoPrizeInfo(const PartContext& c) {
    Value out = json::array();
    const size_t lines = BingoRules::lines(c.command.master).size();
    for (int card = 0; card < BingoRules::kCards && BingoRules::isRunning(c.command.master); ++card) {
        for (size_t line = 0; line < lines; ++line) {
            Value row = json::object();
            json::set(row, "lv", card, c.a);
            json::set(row, "no", 0, c.a);
            json::set(row, "type", BingoRules::kPrizeType, c.a);
            json::set(row, "num", BingoRules::prizeGold(card, static_cast<int>(line)), c.a);
            out.PushBack(std::move(row), c.a);
        }
    }
    return out;
}

Value systemConfig(const PartContext& c) {
    Value out = json::object();
    json::set(out, "master_data_version", c.command.master.version(), c.a);
    json::set(out, "policy_version", c.command.options.policyVersion, c.a);
    return out;
}

// Ties a part to its key in the reply and to its builder. build is a plain function pointer, so
// the lambdas in kParts cannot capture; they pass fixed arguments instead, such as the item type
// or the direction of a request.
struct PartEntry {
    ReplyPart part;
    const char* key;
    Value (*build)(const PartContext&);
};

// A ReplyPart needs an entry here to be sent; addReplyParts() passes over one without. The order
// of the entries has no effect on the reply, since parts are built in the order requested. The 10
// and 11 given to heldItemsOfType() are matched against the item table's type column.
const PartEntry kParts[] = {
    {ReplyPart::Info, "info", info},
    {ReplyPart::UserInfo, "user_info", userInfo},
    {ReplyPart::UserStageInfo, "user_stage_info",
     [](const PartContext& c) { return shown(c, fields::kStage); }},
    {ReplyPart::UserItemInfo, "user_item_info", userItemInfo},
    {ReplyPart::ShopInfo, "shop_info", shopInfo},
    {ReplyPart::UserAnimalInfo, "user_animal_info",
     [](const PartContext& c) { return heldKinds(c.account.animals, c.a); }},
    {ReplyPart::UserPlantInfo, "user_plant_info",
     [](const PartContext& c) { return heldKinds(c.account.plants, c.a); }},
    {ReplyPart::AnimalLibraryInfo, "animal_library_info",
     [](const PartContext& c) { return library(c.account.animalLibrary, "animal_id", c.a); }},
    {ReplyPart::PlantLibraryInfo, "plant_library_info",
     [](const PartContext& c) { return library(c.account.plantLibrary, "plant_id", c.a); }},
    {ReplyPart::WorldAnimalInfo, "world_animal_info", worldAnimalInfo},
    {ReplyPart::WorldPlantInfo, "world_plant_info", worldPlantInfo},
    {ReplyPart::TownClearInfo, "town_clear_info", townClearInfo},
    {ReplyPart::WarehouseAnimalInfo, "warehouse_animal_info", warehouseAnimalInfo},
    {ReplyPart::WarehousePlantInfo, "warehouse_plant_info", warehousePlantInfo},
    {ReplyPart::CustomizeUserInfo, "customize_user_info",
     [](const PartContext& c) { return shown(c, fields::kAvatar); }},
    {ReplyPart::UserCostumeInfo, "user_costume_info",
     [](const PartContext& c) { return heldItemsOfType(c, 10); }},
    {ReplyPart::CustomizeGiantInfo, "customize_giant_info", customizeGiantInfo},
    {ReplyPart::UserArmorInfo, "user_armor_info",
     [](const PartContext& c) { return heldItemsOfType(c, 11); }},
    {ReplyPart::WordTutorialInfo, "word_tutorial_info", wordTutorialInfo},
    {ReplyPart::UserConfigInfo, "user_config_info",
     [](const PartContext& c) { return shown(c, fields::kConfig); }},
    {ReplyPart::FriendInfo, "friend_info", friendInfo},
    {ReplyPart::FriendRequestInfo, "friend_request_info",
     [](const PartContext& c) { return requests(c, true); }},
    {ReplyPart::FriendRequestedInfo, "friend_requested_info",
     [](const PartContext& c) { return requests(c, false); }},
    {ReplyPart::BlacklistInfo, "blacklist_info", blacklistInfo},
    {ReplyPart::MailInfo, "mail_info", mailInfo},
    {ReplyPart::PurchaseInfo, "purchase_info", purchaseInfo},
    {ReplyPart::PurchaseItem, "purchase_item", purchaseItem},
    {ReplyPart::HarvestCheckInfo, "harvest_check_info", harvestCheckInfo},
    {ReplyPart::HarvestHistoryInfo, "harvest_history_info", harvestHistoryInfo},
    {ReplyPart::EventInfo, "event_info", eventInfo},
    {ReplyPart::BingoInfo, "bingo_info", bingoInfo},
    {ReplyPart::BingoPanelInfo, "bingo_panel_info", bingoPanelInfo},
    {ReplyPart::BingoPrizeInfo, "bingo_prize_info", bingoPrizeInfo},
    {ReplyPart::SystemConfig, "system_config", systemConfig},
};

const PartEntry* entryOf(ReplyPart part) {
    for (const PartEntry& entry : kParts) {
        if (entry.part == part) return &entry;
    }
    return nullptr;
}

}  // namespace

// The view points at a string literal and stays valid for the whole run; a part with no entry
// gives an empty view.
std::string_view replyPartKey(ReplyPart part) {
    const PartEntry* entry = entryOf(part);
    return entry == nullptr ? std::string_view() : entry->key;
}

void addReplyParts(CommandContext& context, const std::vector<ReplyPart>& parts) {
    // A subject set in the context takes precedence, so a reply can show another user than the
    // sender.
    const Account* subject = context.subject != nullptr ? context.subject : context.account;
    // Without an account nothing is added, not even parts such as system_config that read none of
    // its data.
    if (subject == nullptr) return;
    const PartContext part{*subject, context, context.alloc()};
    for (ReplyPart p : parts) {
        const PartEntry* entry = entryOf(p);
        if (entry != nullptr) context.put(entry->key, entry->build(part));
    }
}

// How a user appears to others: names, level and partner animal, but no balance, items or mail.
// The partner's count is looked up once and serves both count keys and the magic level, so the
// three agree.
json::Value publicUserRow(const Account& user, const MasterData& master, json::Allocator& a) {
    Value row = json::object();
    const int count = user.animalCount(user.friendAnimalId);
    json::set(row, "user_id", user.userId, a);
    json::set(row, "name", user.name, a);
    json::set(row, "giant_name", user.giantName, a);
    json::set(row, "level", user.level, a);
    // The search card names the partner animal "animal_id", the support chooser "friend_animal_id".
    json::set(row, "animal_id", user.friendAnimalId, a);
    json::set(row, "friend_animal_id", user.friendAnimalId, a);
    json::set(row, "friend_animal_count", count, a);
    json::set(row, "animal_count", count, a);
    json::set(row, "animal_level", GameRules::magicLevel(master, user.friendAnimalId, count), a);
    return row;
}

}  // namespace loopback
