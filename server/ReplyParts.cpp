#include "server/ReplyParts.h"

#include <algorithm>

#include "server/BingoRules.h"
#include "server/GameRules.h"

namespace loopback {

namespace {

using json::Allocator;
using json::Value;

struct PartContext {
    const Account& account;
    CommandContext& command;
    Allocator& a;
};

bool hasFruit(const Account& account) {
    for (const WorldPlant& plant : account.worldPlants) {
        if (!plant.fruit.empty()) return true;
    }
    return false;
}

Value userInfo(const PartContext& c) {
    const Account& u = c.account;
    Allocator& a = c.a;
    Value out = json::object();
    json::set(out, "user_id", u.userId, a);
    json::set(out, "name", u.name, a);
    json::set(out, "giant_name", u.giantName, a);
    json::set(out, "level", u.level, a);
    json::set(out, "experience", u.experience, a);
    json::set(out, "next_exp", GameRules::levelColumn(c.command.master, u.level, "exp", 0), a);
    // The screens read the balance as "coin" and some write it back as "money": both carry it.
    json::set(out, "coin", u.coin, a);
    json::set(out, "money", u.coin, a);
    json::set(out, "stamina", u.stamina, a);
    json::set(out, "max_stamina", u.maxStamina, a);
    json::set(out, "mana", u.mana, a);
    json::set(out, "max_mana", u.maxMana, a);
    json::set(out, "dungeon_mana", u.dungeonMana, a);
    json::set(out, "free_stone", u.freeStone, a);
    json::set(out, "payment_stone", u.paymentStone, a);
    json::set(out, "now_money", u.nowMoney, a);
    json::set(out, "year", u.year, a);
    json::set(out, "month", u.month, a);
    json::set(out, "user_gender", u.gender, a);
    json::set(out, "friend_max", u.friendMax, a);
    json::set(out, "friend_count", c.command.store.friendCount(u.userId), a);
    json::set(out, "friend_animal_id", u.friendAnimalId, a);
    json::set(out, "tutorial_step", u.tutorialStep, a);
    // The world loading scene fetches the login bonus only while today's is still to be taken.
    json::set(out, "first_login", u.lastBonusDay != GameRules::dayOf(c.command.now), a);
    json::set(out, "max_present_count", static_cast<int>(u.mails.size()), a);
    json::set(out, "is_harvest", hasFruit(u), a);
    json::set(out, "master_data_version", c.command.master.version(), a);
    json::set(out, "policy_version", c.command.options.policyVersion, a);
    return out;
}

Value info(const PartContext& c) {
    Value out = json::object();
    json::set(out, "session_id", c.command.sessionId, c.a);
    json::set(out, "is_new_user", false, c.a);
    json::set(out, "user_id", c.account.userId, c.a);
    return out;
}

Value userStageInfo(const PartContext& c) {
    Value out = json::object();
    json::set(out, "clear_stage", c.account.clearStage, c.a);
    json::set(out, "clear_floor", c.account.clearFloor, c.a);
    json::set(out, "last_play_stage", c.account.lastPlayStage, c.a);
    json::set(out, "last_play_floor", c.account.lastPlayFloor, c.a);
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
    Value out = json::array();
    for (const WorldAnimal& w : c.account.worldAnimals) {
        Value row = json::object();
        json::set(row, "id", w.id, c.a);
        json::set(row, "stage", w.stage, c.a);
        json::set(row, "animal_id", w.animalId, c.a);
        json::set(row, "count", w.count, c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

Value worldPlantInfo(const PartContext& c) {
    Value out = json::array();
    for (const WorldPlant& w : c.account.worldPlants) {
        Value row = json::object();
        json::set(row, "id", w.id, c.a);
        json::set(row, "stage", w.stage, c.a);
        json::set(row, "block_no", w.block, c.a);
        json::set(row, "position", w.position, c.a);
        json::set(row, "plant_id", w.plantId, c.a);
        json::set(row, "growth", w.growth, c.a);
        json::set(row, "next", 0, c.a);
        Value fruit = json::array();
        for (int f : w.fruit) fruit.PushBack(f, c.a);
        json::set(row, "fruit", std::move(fruit), c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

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

Value customizeUserInfo(const PartContext& c) {
    Value out = json::object();
    json::set(out, "user_costume_id", c.account.costumeId, c.a);
    json::set(out, "user_gender", c.account.gender, c.a);
    return out;
}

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

Value userConfigInfo(const PartContext& c) {
    Value out = json::object();
    json::set(out, "param_bgm", c.account.paramBgm, c.a);
    json::set(out, "param_sound", c.account.paramSound, c.a);
    json::set(out, "param_operation_help", c.account.paramOperationHelp, c.a);
    return out;
}

// A friend, a request either way or a blocked user: the lists read the user as "user_name" and
// "user_level"; the row's "id" is what the relation commands take.
Value relationRow(int id, const Account* other, Allocator& a) {
    Value row = json::object();
    json::set(row, "id", id, a);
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
        if (f.a != c.account.userId && f.b != c.account.userId) continue;
        out.PushBack(relationRow(f.id, c.command.store.find(f.other(c.account.userId)), c.a), c.a);
    }
    return out;
}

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

Value mailInfo(const PartContext& c) {
    Value out = json::object();
    for (const Mail& mail : c.account.mails) {
        Value row = json::object();
        json::set(row, "id", mail.id, c.a);
        json::set(row, "title", mail.title, c.a);
        json::set(row, "message", mail.message, c.a);
        json::set(row, "item_id", mail.itemId, c.a);
        json::set(row, "animal_id", mail.animalId, c.a);
        json::set(row, "plant_id", mail.plantId, c.a);
        json::set(row, "free_gem_count", mail.freeGem, c.a);
        json::set(row, "money_count", mail.money, c.a);
        json::set(row, "count", mail.count, c.a);
        json::set(row, "time", mail.time, c.a);
        json::set(row, "is_already_read", mail.read, c.a);
        json::set(row, "creation_date", GameRules::formatDate(mail.time), c.a);
        json::set(out, std::to_string(mail.id), std::move(row), c.a);
    }
    return out;
}

Value purchaseInfo(const PartContext& c) {
    Value out = json::array();
    for (const Purchase& p : c.account.purchases) {
        Value row = json::object();
        json::set(row, "add_num", p.addNum, c.a);
        json::set(row, "date", p.date, c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
}

Value purchaseItem(const PartContext& c) {
    Value out = json::array();
    if (const rapidjson::Value* packs = c.command.master.table(GameRules::kDiamondTable)) {
        int position = 0;
        for (const auto& pack : packs->GetArray()) {
            Value row = json::object();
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
    Value out = json::array();
    for (const HarvestRecord& record : c.account.harvestHistory) {
        Value row = json::object();
        json::set(row, "stage", record.stage, c.a);
        json::set(row, "price", record.price, c.a);
        out.PushBack(std::move(row), c.a);
    }
    return out;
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

Value bingoPrizeInfo(const PartContext& c) {
    Value out = json::array();
    const size_t lines = BingoRules::lines(c.command.master).size();
    for (int card = 0; card < BingoRules::kCards && BingoRules::isRunning(c.command.master); ++card) {
        for (size_t line = 0; line < lines; ++line) {
            Value row = json::object();
            json::set(row, "lv", card, c.a);
            json::set(row, "no", 0, c.a);
            json::set(row, "type", BingoRules::kPrizeType, c.a);
            json::set(row, "num", BingoRules::prizeGold(static_cast<int>(line)), c.a);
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

struct PartEntry {
    ReplyPart part;
    const char* key;
    Value (*build)(const PartContext&);
};

const PartEntry kParts[] = {
    {ReplyPart::Info, "info", info},
    {ReplyPart::UserInfo, "user_info", userInfo},
    {ReplyPart::UserStageInfo, "user_stage_info", userStageInfo},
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
    {ReplyPart::CustomizeUserInfo, "customize_user_info", customizeUserInfo},
    {ReplyPart::UserCostumeInfo, "user_costume_info",
     [](const PartContext& c) { return heldItemsOfType(c, 10); }},
    {ReplyPart::CustomizeGiantInfo, "customize_giant_info", customizeGiantInfo},
    {ReplyPart::UserArmorInfo, "user_armor_info",
     [](const PartContext& c) { return heldItemsOfType(c, 11); }},
    {ReplyPart::WordTutorialInfo, "word_tutorial_info", wordTutorialInfo},
    {ReplyPart::UserConfigInfo, "user_config_info", userConfigInfo},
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

std::string_view replyPartKey(ReplyPart part) {
    const PartEntry* entry = entryOf(part);
    return entry == nullptr ? std::string_view() : entry->key;
}

void addReplyParts(CommandContext& context, const std::vector<ReplyPart>& parts) {
    const Account* subject = context.subject != nullptr ? context.subject : context.account;
    if (subject == nullptr) return;
    const PartContext part{*subject, context, context.alloc()};
    for (ReplyPart p : parts) {
        const PartEntry* entry = entryOf(p);
        if (entry != nullptr) context.put(entry->key, entry->build(part));
    }
}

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
