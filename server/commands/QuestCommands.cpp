// Quest, continue, recovery and bingo commands.
#include <algorithm>

#include "server/BingoRules.h"
#include "server/GameRules.h"
#include "server/ReplyParts.h"
#include "server/ResultCode.h"
#include "server/commands/CommandHandlers.h"

namespace loopback::commands {

namespace {

constexpr int kBingoStage = 14;
constexpr int kTutorialStage = 0;
constexpr int kMaxRarity = 100;

bool isStartedQuest(const Account& a, bool bingo) {
    return a.questStage != Account::kNoQuest && (a.questBingo != 0) == bingo;
}

void startOn(Account& a, int stage, int floor, bool bingo) {
    a.questStage = stage;
    a.questFloor = floor;
    a.questBingo = bingo ? 1 : 0;
    a.lastPlayStage = stage;
    a.lastPlayFloor = floor;
}

// Stamina the floor costs: the stage row's "stamina" entry for it.
int floorStamina(const MasterData& master, int stage, int floor) {
    const rapidjson::Value* row = master.row(GameRules::kStageTable, static_cast<size_t>(stage));
    return std::max(0, MasterData::intListEntry(row, "stamina", static_cast<size_t>(floor), 0));
}

void putQuestClear(CommandContext& c, int levelsGained) {
    const Account& a = *c.account;
    json::Value info = json::object();
    json::set(info, "now_exp", a.experience, c.alloc());
    json::set(info, "level", a.level, c.alloc());
    json::set(info, "up_level", levelsGained, c.alloc());
    json::set(info, "new_stamina", a.maxStamina, c.alloc());
    json::set(info, "new_mana", a.dungeonMana, c.alloc());
    json::set(info, "next_exp", GameRules::levelColumn(c.master, a.level, "exp", 0), c.alloc());
    c.put("quest_clear_info", std::move(info));
}

// Rows of a table (from row 1: row 0 of the animal and plant tables is the empty kind) whose "rare" is
// the capsule's; all of them when none is.
std::vector<int> kindsOfRarity(const MasterData& master, const char* table, int rare) {
    std::vector<int> exact;
    std::vector<int> any;
    for (size_t id = 1; id < master.rowCount(table); ++id) {
        any.push_back(static_cast<int>(id));
        if (MasterData::intColumn(master.row(table, id), "rare", -1) == rare)
            exact.push_back(static_cast<int>(id));
    }
    return exact.empty() ? any : exact;
}

// Consumable items (boosts and recoveries) of that rarity, or of any rarity.
std::vector<int> treasureItems(const MasterData& master, int rare) {
    std::vector<int> exact;
    std::vector<int> any;
    if (const rapidjson::Value* items = master.table(GameRules::kItemTable)) {
        for (const auto& item : items->GetArray()) {
            const int type = MasterData::intColumn(&item, "type", -1);
            if (type != 7 && type != GameRules::kRecoveryItemType) continue;
            const int id = MasterData::intColumn(&item, "id", 0);
            any.push_back(id);
            if (MasterData::intColumn(&item, "rare", -1) == rare) exact.push_back(id);
        }
    }
    return exact.empty() ? any : exact;
}

// The next content of a capsule, taken in turn so that replies are the same on every run.
int draw(Account& a, const std::vector<int>& candidates) {
    if (candidates.empty()) return 0;
    return candidates[static_cast<size_t>(a.drawCount++) % candidates.size()];
}

// One row per capsule, in the order of the rarities sent: "type" what it held, "new" never had before,
// "get" 1 when it was taken and 2 when it did not fit (0 for an empty capsule).
json::Value capsuleRow(CommandContext& c, int type, bool isNew, int got, int rare) {
    json::Value row = json::object();
    json::set(row, "type", type, c.alloc());
    json::set(row, "new", isNew, c.alloc());
    json::set(row, "get", got, c.alloc());
    json::set(row, "rare", rare, c.alloc());
    return row;
}

void awardAnimals(CommandContext& c, int stage, const std::vector<int>& rares) {
    Account& a = *c.account;
    json::Value rows = json::array();
    for (int rare : rares) {
        const int id = draw(a, kindsOfRarity(c.master, GameRules::kAnimalTable, rare));
        if (id == 0) {
            rows.PushBack(capsuleRow(c, 0, false, 0, rare), c.alloc());
            continue;
        }
        const int population =
            MasterData::intColumn(c.master.row(GameRules::kAnimalTable, id), "population", 0);
        const int cap = population > 0 ? population : GameRules::kMaxItemCount;
        const bool isNew = a.animalLibrary.insert(id).second;
        const bool fits = a.animalCount(id) < cap;
        if (fits) {
            a.animals[id] = a.animalCount(id) + 1;
            GameRules::placeAnimals(a, c.store, GameRules::townOfStage(stage), id, 1);
        }
        rows.PushBack(capsuleRow(c, id, isNew, fits ? 1 : 2, rare), c.alloc());
    }
    c.put("get_animal_info", std::move(rows));
}

void awardPlants(CommandContext& c, int stage, const std::vector<int>& rares) {
    Account& a = *c.account;
    json::Value rows = json::array();
    for (int rare : rares) {
        const int id = draw(a, kindsOfRarity(c.master, GameRules::kPlantTable, rare));
        if (id == 0) {
            rows.PushBack(capsuleRow(c, 0, false, 0, rare), c.alloc());
            continue;
        }
        const bool isNew = a.plantLibrary.insert(id).second;
        const bool fits = GameRules::placePlant(a, c.store, GameRules::townOfStage(stage), -1, id, 0);
        if (fits) a.plants[id] += 1;
        rows.PushBack(capsuleRow(c, id, isNew, fits ? 1 : 2, rare), c.alloc());
    }
    c.put("get_plant_info", std::move(rows));
}

void awardTreasure(CommandContext& c, const std::vector<int>& rares) {
    Account& a = *c.account;
    json::Value rows = json::array();
    for (int rare : rares) {
        const int id = draw(a, treasureItems(c.master, rare));
        if (id == 0) {
            rows.PushBack(capsuleRow(c, 0, false, 0, rare), c.alloc());
            continue;
        }
        const bool isNew = a.items.count(id) == 0;
        const bool fits = GameRules::giveItem(a, id, 1) == 1;
        rows.PushBack(capsuleRow(c, id, isNew, fits ? 1 : 2, rare), c.alloc());
    }
    c.put("get_treasure_info", std::move(rows));
}

struct RunReport {
    int stage = 0;
    int floor = 0;
    int exp = 0;
    int gold = 0;
    int stb = 0;
    std::vector<int> treasure;
    std::vector<int> animals;
    std::vector<int> plants;
};

bool readReport(const CommandContext& c, RunReport& r, bool withFloor) {
    if (!c.data.getInts({{"stage", &r.stage, 0, 1000},
                         {"exp", &r.exp, 0, GameRules::kMaxAmount},
                         {"gold", &r.gold, 0, GameRules::kMaxAmount},
                         {"stb", &r.stb, 0, 1}}))
        return false;
    if (withFloor && !c.data.getInt("floor", r.floor, 0, 1000)) return false;
    return c.data.getIdList("treasure_box", r.treasure, 0, kMaxRarity) &&
           c.data.getIdList("animal_capsule", r.animals, 0, kMaxRarity) &&
           c.data.getIdList("plant_capsule", r.plants, 0, kMaxRarity);
}

// Experience, gold, finds and fruit of a finished run.
void settleRun(CommandContext& c, const RunReport& r) {
    Account& a = *c.account;
    const int gained = GameRules::addExperience(a, c.master, r.exp);
    a.coin = GameRules::addClamped(a.coin, r.gold);
    awardAnimals(c, r.stage, r.animals);
    awardPlants(c, r.stage, r.plants);
    awardTreasure(c, r.treasure);
    GameRules::growFruit(a, c.master);
    a.questStage = Account::kNoQuest;
    a.questBingo = 0;
    putQuestClear(c, gained);
}

bool readBingoEvent(const CommandContext& c, int& eventId) {
    return c.data.getInt("event_id", eventId);
}

bool isRunningEvent(const CommandContext& c, int eventId) {
    return BingoRules::isRunning(c.master) && eventId == BingoRules::kEventId;
}

const std::vector<ReplyPart> kBingoParts = {ReplyPart::BingoInfo, ReplyPart::BingoPanelInfo,
                                            ReplyPart::BingoPrizeInfo};

}  // namespace

int startQuest(CommandContext& c) {
    int stage = 0;
    int floor = 0;
    int assistant = 0;
    int pattern = 0;
    if (!c.data.getInts({{"stage", &stage, 0, 1000},
                         {"floor", &floor, 0, 1000},
                         {"assistant_user_id", &assistant, INT32_MIN, INT32_MAX},
                         {"pattern_no", &pattern, 0, 2}}))
        return kBadField;
    if (stage >= GameRules::stageCount(c.master) || floor >= GameRules::floorCount(c.master, stage))
        return kNotPossible;
    const int cost = floorStamina(c.master, stage, floor);
    Account& a = *c.account;
    if (a.stamina < cost) return kStaminaShort;
    a.stamina -= cost;
    startOn(a, stage, floor, false);
    return kOk;
}

int getQuestResult(CommandContext& c) {
    RunReport r;
    if (!readReport(c, r, true)) return kBadField;
    if (r.stage >= GameRules::stageCount(c.master) || r.floor >= GameRules::floorCount(c.master, r.stage))
        return kNotPossible;
    Account& a = *c.account;
    // A run is paid once, and only after its start, for the stage and floor that were started; the
    // tutorial's first run (stage 0) is played without one and is paid once per account.
    const bool started = isStartedQuest(a, false);
    const bool asStarted = started && r.stage == a.questStage && r.floor == a.questFloor;
    const bool tutorialRun = !started && r.stage == kTutorialStage && a.tutorialRunTaken == 0;
    if (!asStarted && !tutorialRun) return kQuestEnded;
    if (tutorialRun) a.tutorialRunTaken = 1;
    // A clear beyond the furthest one moves the progress on (stage first, then floor).
    if (r.stage > a.clearStage || (r.stage == a.clearStage && r.floor > a.clearFloor)) {
        a.clearStage = r.stage;
        a.clearFloor = r.floor;
    }
    a.lastPlayStage = r.stage;
    a.lastPlayFloor = r.floor;
    settleRun(c, r);
    return kOk;
}

int giveUpQuest(CommandContext& c) {
    int stage = 0;
    int floor = 0;
    int exp = 0;
    int gold = 0;
    if (!c.data.getInts({{"stage", &stage, 0, 1000},
                         {"floor", &floor, 0, 1000},
                         {"exp", &exp, 0, GameRules::kMaxAmount},
                         {"gold", &gold, 0, GameRules::kMaxAmount}}))
        return kBadField;
    Account& a = *c.account;
    if (!isStartedQuest(a, false)) return kQuestEnded;
    const int gained = GameRules::addExperience(a, c.master, exp);
    a.coin = GameRules::addClamped(a.coin, gold);
    a.questStage = Account::kNoQuest;
    putQuestClear(c, gained);
    return kOk;
}

int sendContinueResult(CommandContext& c) {
    int stage = 0;
    int floor = 0;
    int again = 0;
    int type = 0;
    if (!c.data.getInts({{"stage", &stage, 0, 1000},
                         {"floor", &floor, 0, 1000},
                         {"continue", &again, 0, 1},
                         {"type", &type, 0, 1}}))
        return kBadField;
    // A declined continue is only a report: the client sends it together with the give-up, and the two
    // may arrive in either order, so it is taken after the quest has ended too.
    if (again == 0) return kOk;
    if (!isStartedQuest(*c.account, false) && !isStartedQuest(*c.account, true)) return kQuestEnded;
    return kOk;
}

int getBonusItem(CommandContext& c) {
    int id = 0;
    if (!c.data.getInt("bonus_item_id", id)) return kBadField;
    if (c.master.rowById(GameRules::kItemTable, id) == nullptr) return kNotPossible;
    // Each bonus is given once.
    if (c.account->bonusTaken.insert(id).second) GameRules::giveItem(*c.account, id, 1);
    return kOk;
}

// Recovery 1 refills stamina and recovery 3 the world's mana (the recovery table's kinds); the reply's
// "user_info" shows the gauge at its limit, as the client has already written it locally. A refill is
// given only against a payment the server accepted for it and has not yet taken: a drink of its own kind
// (UseItem), else diamonds (UseStone for a recovery, which names no kind). The client sends it once that
// payment has been answered; a refused refill leaves the payment standing for a retry of the refill alone.
int sendStaminaResult(CommandContext& c) {
    int recovery = 0;
    int type = 0;
    if (!c.data.getInts({{"recovery", &recovery, INT32_MIN, INT32_MAX}, {"type", &type, 0, 1}}))
        return kBadField;
    if (recovery != GameRules::kStaminaRecovery && recovery != GameRules::kWorldManaRecovery)
        return kNotPossible;
    Account& a = *c.account;
    int& drinks = recovery == GameRules::kStaminaRecovery ? a.paidStaminaDrinks : a.paidManaDrinks;
    int& payment = drinks > 0 ? drinks : a.paidRefills;
    if (payment < 1) return kNotPossible;
    --payment;
    if (recovery == GameRules::kStaminaRecovery)
        a.stamina = std::max(a.stamina, a.maxStamina);
    else
        a.mana = std::max(a.mana, a.maxMana);
    return kOk;
}

// The price and the amount are the master data's stamina refill (its diamonds and the stamina its
// recovery restores), whatever the client offers: an offer of another price or amount is refused
// uncharged, so the player is never charged what the offer did not say nor given what was not paid for.
int extensionStamina(CommandContext& c) {
    int add = 0;
    int stones = 0;
    if (!c.data.getInts({{"add_stamina_num", &add, 1, 1000}, {"use_stone_num", &stones, 0, 100000}}))
        return kBadField;
    const int price = GameRules::staminaRefillStones(c.master);
    const int amount = GameRules::staminaRefillAmount(c.master);
    if (price < 0 || amount < 1 || stones != price || add != amount) return kNotPossible;
    Account& a = *c.account;
    if (a.stones() < price) return kDiamondShort;
    GameRules::payStones(a, price);
    a.maxStamina = GameRules::addClamped(a.maxStamina, add);
    a.stamina = GameRules::addClamped(a.stamina, add);
    return kOk;
}

int getAndCheckBingo(CommandContext& c) {
    int eventId = 0;
    if (!readBingoEvent(c, eventId)) return kBadField;
    if (!isRunningEvent(c, eventId)) return kNotPossible;
    // The reply shows the new stamps once; from then on they count as shown.
    addReplyParts(c, kBingoParts);
    for (int card = 0; card < BingoRules::kCards; ++card) {
        for (int& panel : BingoRules::card(*c.account, c.master, card)) {
            if (panel == BingoRules::kNew) panel = BingoRules::kShown;
        }
    }
    return kOk;
}

int resetBingo(CommandContext& c) {
    int eventId = 0;
    int card = 0;
    if (!readBingoEvent(c, eventId) || !c.data.getInt("lv", card)) return kBadField;
    if (!isRunningEvent(c, eventId) || card < 0 || card >= BingoRules::kCards) return kNotPossible;
    std::vector<int>& panels = BingoRules::card(*c.account, c.master, card);
    std::fill(panels.begin(), panels.end(), BingoRules::kOpen);
    std::erase_if(c.account->bingoPrizesTaken, [&](int key) { return key / 100 == card; });
    addReplyParts(c, kBingoParts);
    return kOk;
}

int startQuestBingo(CommandContext& c) {
    int eventId = 0;
    int stage = 0;
    int dungeon = 0;
    int assistant = 0;
    int pattern = 0;
    if (!c.data.getInts({{"event_id", &eventId, INT32_MIN, INT32_MAX},
                         {"stage", &stage, 0, 1000},
                         {"dungeon", &dungeon, 0, 1000},
                         {"assistant_user_id", &assistant, INT32_MIN, INT32_MAX},
                         {"pattern_no", &pattern, 0, 2}}))
        return kBadField;
    if (!isRunningEvent(c, eventId)) return kNotPossible;
    const int cost = floorStamina(c.master, kBingoStage, 0);
    Account& a = *c.account;
    if (a.stamina < cost) return kStaminaShort;
    a.stamina -= cost;
    startOn(a, kBingoStage, 0, true);
    return kOk;
}

int getQuestResultBingo(CommandContext& c) {
    RunReport r;
    if (!readReport(c, r, false)) return kBadField;
    int eventId = 0;
    int card = 0;
    if (!c.data.getInt("event_id", eventId) || !c.data.getInt("lv", card)) return kBadField;
    int figure = 0;
    for (const char* key : {"dungeon", "mana", "magic", "damage", "recover", "block", "hard_block",
                            "fire_block", "thunder_block", "ice_block", "sp_block", "_gold_secret_block"}) {
        if (!c.data.getInt(key, figure)) return kBadField;
    }
    if (!isRunningEvent(c, eventId) || card < 0 || card >= BingoRules::kCards) return kNotPossible;
    if (!isStartedQuest(*c.account, true)) return kQuestEnded;
    r.stage = kBingoStage;
    settleRun(c, r);
    BingoRules::stamp(*c.account, c.master, card);
    addReplyParts(c, kBingoParts);
    return kOk;
}

int giveUpQuestBingo(CommandContext& c) {
    int stage = 0;
    int exp = 0;
    int gold = 0;
    if (!c.data.getInts({{"stage", &stage, 0, 1000},
                         {"exp", &exp, 0, GameRules::kMaxAmount},
                         {"gold", &gold, 0, GameRules::kMaxAmount}}))
        return kBadField;
    Account& a = *c.account;
    if (!isStartedQuest(a, true)) return kQuestEnded;
    const int gained = GameRules::addExperience(a, c.master, exp);
    a.coin = GameRules::addClamped(a.coin, gold);
    a.questStage = Account::kNoQuest;
    a.questBingo = 0;
    putQuestClear(c, gained);
    return kOk;
}

}  // namespace loopback::commands
