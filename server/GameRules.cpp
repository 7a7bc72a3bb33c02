/*
 * Works out changes to an account and looks up their numbers in the master data tables. The
 * functions keep no state of their own: they read rows, write to the Account they are given, and
 * use a fallback where a value is absent. Row indexing differs by table: levels and fruits sit at
 * id - 1, while animals, plants and stages sit at the id itself. Guards against low ids come
 * before the cast to size_t, which would turn a negative index into a huge one.
 */
#include "server/GameRules.h"

#include <algorithm>
#include <ctime>

namespace loopback {

void GameRules::initAccount(Account& account, const MasterData& master) {
    account.level = 1;
    account.experience = 0;
    account.coin = 100;
    account.maxStamina = levelColumn(master, 1, "stamina", 50);
    account.stamina = account.maxStamina;
    account.maxMana = levelColumn(master, 1, "mana", 100);
    account.mana = account.maxMana;
    account.dungeonMana = account.maxMana;
    account.freeStone = 5;
    account.friendMax = kFriendMax;
    // 0 means the paid count is kept and nothing is paid yet. A negative value would send
    // totalBonusPaidUpTo() to its estimate for older files.
    account.totalBonusLoginDays = 0;
}

int GameRules::levelColumn(const MasterData& master, int level, const char* column, int fallback) {
    if (level < 1) return fallback;
    const rapidjson::Value* row = master.row(kLevelTable, static_cast<size_t>(level - 1));
    return row == nullptr ? fallback : MasterData::intColumn(row, column, fallback);
}

int GameRules::levelCap(const MasterData& master) {
    const int rows = static_cast<int>(master.rowCount(kLevelTable));
    // An empty table gives 1 and 200 rows give 150, so the cap is never below the starting level.
    return std::clamp(rows, 1, kMaxLevel);
}

int GameRules::addExperience(Account& account, const MasterData& master, int experience) {
    // A negative gain counts as 0, so experience cannot be taken away here. At the level cap the
    // total still grows.
    account.experience = addClamped(account.experience, std::max(0, experience));
    const int cap = levelCap(master);
    int gained = 0;
    // Row L - 1's "exp" is the total experience at which level L ends.
    while (account.level < cap) {
        const int end = levelColumn(master, account.level, "exp", -1);
        // A missing "exp" reads as -1 and stops the climb; without that test it would count as a
        // threshold already passed.
        if (end < 0 || account.experience < end) break;
        ++account.level;
        ++gained;
    }
    if (gained > 0) {
        account.maxStamina = levelColumn(master, account.level, "stamina", account.maxStamina);
        // Fills stamina up to the new limit but keeps a surplus: with a limit of 60, 20 becomes 60
        // and 80 stays 80.
        account.stamina = std::max(account.stamina, account.maxStamina);
        account.dungeonMana = levelColumn(master, account.level, "mana", account.dungeonMana);
        // maxMana is only ever raised here, so a value above the table's survives a level-up.
        account.maxMana = std::max(account.maxMana, account.dungeonMana);
    }
    return gained;
}

// The sum is made in 64 bits, as two ints could overflow before the cut: 1,999,999,990 plus 50
// gives 2,000,000,000. A negative amount is allowed and the result may fall below 0.
int GameRules::addClamped(int value, int64_t amount) {
    return static_cast<int>(
        std::clamp<int64_t>(static_cast<int64_t>(value) + amount, INT32_MIN, kMaxBalance));
}

int GameRules::floorCount(const MasterData& master, int stage) {
    if (stage < 0) return 0;
    const rapidjson::Value* row = master.row(kStageTable, static_cast<size_t>(stage));
    if (row == nullptr) return 0;
    const int floors = MasterData::intColumn(row, "floor", -1);
    // A "floor" of 0 is taken as it stands; a missing or negative one falls back to the length of
    // the "stamina" list.
    return floors >= 0 ? floors : static_cast<int>(MasterData::listLength(row, "stamina"));
}

int GameRules::giveItem(Account& account, int itemId, int count) {
    const int held = account.itemCount(itemId);
    // Holding 995, a count of 10 gives 4. The inner min keeps the room at 0 when more than the cap
    // is held, since std::clamp needs its upper bound not below its lower.
    const int given = std::clamp(count, 0, kMaxItemCount - std::min(held, kMaxItemCount));
    // Avoids creating an entry of 0 for an item that was neither held nor given.
    if (given > 0 || account.items.count(itemId) != 0) account.items[itemId] = held + given;
    return given;
}

void GameRules::placeAnimals(Account& account, AccountStore& store, int stage, int animalId, int count) {
    for (WorldAnimal& row : account.worldAnimals) {
        if (row.stage == stage && row.animalId == animalId) {
            // Adding to the existing row keeps one row per kind and town, which takeAnimals()
            // relies on: it looks at the first match alone.
            row.count = addClamped(row.count, count);
            return;
        }
    }
    account.worldAnimals.push_back({store.newRowId(), stage, animalId, count});
}

bool GameRules::takeAnimals(Account& account, int stage, int animalId, int count) {
    for (auto row = account.worldAnimals.begin(); row != account.worldAnimals.end(); ++row) {
        if (row->stage != stage || row->animalId != animalId) continue;
        // Refused before anything is changed, so a false return leaves the account as it was.
        if (count < 1 || row->count < count) return false;
        row->count -= count;
        // erase invalidates the iterator, so the loop must end here. An emptied row is removed,
        // not kept at 0.
        if (row->count == 0) account.worldAnimals.erase(row);
        return true;
    }
    return false;
}

bool GameRules::placePlant(Account& account, AccountStore& store, int stage, int block, int plantId,
                           int growth) {
    // A negative block searches blocks 0 to 6 in order. A block past the last has no places, so
    // the inner loop never runs and the result is false.
    const int firstBlock = block >= 0 ? block : 0;
    const int lastBlock = block >= 0 ? block : kBlocksPerTown - 1;
    for (int b = firstBlock; b <= lastBlock; ++b) {
        for (int p = 0; p < placesOnBlock(b); ++p) {
            const bool taken = std::any_of(
                account.worldPlants.begin(), account.worldPlants.end(),
                [&](const WorldPlant& w) { return w.stage == stage && w.block == b && w.position == p; });
            if (taken) continue;
            WorldPlant plant;
            plant.id = store.newRowId();
            plant.stage = stage;
            plant.block = b;
            plant.position = p;
            plant.plantId = plantId;
            plant.growth = growth;
            account.worldPlants.push_back(std::move(plant));
            return true;
        }
    }
    return false;
}

void GameRules::growFruit(Account& account, const MasterData& master) {
    const rapidjson::Value* lottery = master.table(kFruitLotteryTable);
    for (WorldPlant& plant : account.worldPlants) {
        const rapidjson::Value* kind =
            master.row(kPlantTable, static_cast<size_t>(std::max(plant.plantId, 0)));
        // The limit is kept within 0 to 64 whatever the table says.
        const int most = std::clamp(MasterData::intColumn(kind, "fruit_max_num", 1), 0, 64);
        // The null test on lottery must stay ahead of the GetArray call below.
        if (static_cast<int>(plant.fruit.size()) >= most || lottery == nullptr) continue;
        // The plant's fruit ids, in lottery order, taken in turn.
        std::vector<int> kinds;
        for (const auto& row : lottery->GetArray()) {
            if (MasterData::intColumn(&row, "plant_id", -1) != plant.plantId) continue;
            for (const char* column : {"type1", "type2", "type3"}) {
                const int fruit = MasterData::intColumn(&row, column, 0);
                if (fruit > 0) kinds.push_back(fruit);
            }
        }
        // The number of fruits already borne picks the next: with kinds 4, 7, 9 and four fruits, 4
        // % 3 = 1 gives 7. A fruit listed twice gets two turns.
        if (!kinds.empty()) plant.fruit.push_back(kinds[plant.fruit.size() % kinds.size()]);
    }
}

int GameRules::magicLevel(const MasterData& master, int animalId, int count) {
    if (animalId < 1) return 0;
    const rapidjson::Value* row = master.row(kAnimalTable, static_cast<size_t>(animalId));
    if (row == nullptr) return 0;
    // The higher threshold is tested first. With "level1" 10 and "level2" 30, a count of 9 gives
    // 0, 10 gives 1 and 30 gives 2. A missing threshold becomes INT32_MAX, out of reach in
    // practice.
    if (count >= MasterData::intColumn(row, "level2", INT32_MAX)) return 2;
    return count >= MasterData::intColumn(row, "level1", INT32_MAX) ? 1 : 0;
}

int GameRules::fruitGold(const MasterData& master, int fruitId) {
    if (fruitId < 1) return 0;
    // Fruit 1 is row 0. A negative price in the table counts as 0, so a harvest cannot cost gold.
    return std::max(0, MasterData::intColumn(master.row(kFruitTable, static_cast<size_t>(fruitId - 1)),
                                             "harvest_gold", 0));
}

namespace {

// The first diamond recovery row whose recovery restores stamina, with that recovery's row.
struct StaminaRefill {
    const rapidjson::Value* price = nullptr;
    const rapidjson::Value* recovery = nullptr;
};

// Takes the first match in table order and returns both rows together, so the price and the amount
// restored belong to the same offer. "recovery_id" is used as a row index into the recovery table.
// Null pointers mean no row matched.
StaminaRefill staminaRefill(const MasterData& master) {
    for (size_t n = 0; n < master.rowCount(GameRules::kRecoverDiamondTable); ++n) {
        const rapidjson::Value* row = master.row(GameRules::kRecoverDiamondTable, n);
        const int recovery = MasterData::intColumn(row, "recovery_id", -1);
        const rapidjson::Value* restores =
            recovery >= 0 ? master.row(GameRules::kRecoverTable, static_cast<size_t>(recovery)) : nullptr;
        if (MasterData::intColumn(restores, "type", -1) == GameRules::kStaminaRecovery)
            return {row, restores};
    }
    return {};
}

}  // namespace

int GameRules::staminaRefillStones(const MasterData& master) {
    return MasterData::intColumn(staminaRefill(master).price, "use_num", -1);
}

int GameRules::staminaRefillAmount(const MasterData& master) {
    const StaminaRefill refill = staminaRefill(master);
    return refill.price == nullptr ? -1 : MasterData::intColumn(refill.recovery, "stamina", -1);
}

int GameRules::refillKindOf(const MasterData& master, int itemId) {
    const rapidjson::Value* item = master.rowById(kItemTable, itemId);
    const int kind = MasterData::intColumn(item, "category_id", -1);
    // Both tests are needed: an item of another type may carry category 1 or 3 without being a
    // recovery item.
    const bool refill = MasterData::intColumn(item, "type", -1) == kRecoveryItemType &&
                        (kind == kStaminaRecovery || kind == kWorldManaRecovery);
    return refill ? kind : -1;
}

void GameRules::payStones(Account& account, int stones) {
    // With 5 free and 30 paid diamonds, a price of 8 leaves 0 and 27. The balance is not checked
    // here, so too high a price would take paymentStone below 0.
    const int fromFree = std::min(account.freeStone, stones);
    account.freeStone -= fromFree;
    account.paymentStone -= stones - fromFree;
}

void GameRules::settleMonth(Account& account, int64_t now) {
    const int month = monthOf(now);
    // Tests for a different month, not a later one, so a clock set back also resets the sum.
    // Calling it again within the month changes nothing, which lets handle() run it for each
    // session command.
    if (account.moneyMonth != month) account.nowMoney = 0;
    account.moneyMonth = month;
}

int GameRules::totalBonusPaidUpTo(const Account& account) {
    if (account.totalBonusLoginDays >= 0) return account.totalBonusLoginDays;
    // A file kept before the count: every milestone passed was paid, but one reached on the last bonus
    // day and not paid since.
    const int reached = account.loginDays - account.loginDays % kTotalBonusEvery;
    const bool reachedLast = reached > 0 && reached == account.loginDays;
    // At 15 login days, a last total bonus older than the last daily bonus means the 15th day is
    // still owed, so 10 is returned; otherwise 15.
    return reachedLast && account.lastTotalBonusDay < account.lastBonusDay ? reached - kTotalBonusEvery
                                                                           : reached;
}

bool GameRules::isTotalBonusDue(const Account& account) {
    // Compares whole milestones by integer division: 12 days with 5 paid is 2 against 1, so due;
    // 12 days with 10 paid is 2 against 2, so not.
    return account.loginDays / kTotalBonusEvery > totalBonusPaidUpTo(account) / kTotalBonusEvery;
}

bool GameRules::isLoginBonusDue(const Account& account, int64_t now) {
    return account.lastBonusDay != dayOf(now) || isTotalBonusDue(account);
}

int GameRules::monthOf(int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    // gmtime_r fills a local struct, while gmtime would share one buffer between worker threads.
    // January 2024 becomes 2024 * 12 + 0 = 24288, so months in a row differ by 1 across a new year
    // too.
    gmtime_r(&t, &parts);
    return (parts.tm_year + 1900) * 12 + parts.tm_mon;
}

std::string GameRules::formatDate(int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buffer[32];
    // Time 0 gives "1970/01/01 00:00". A four-digit year makes 16 characters, well within the
    // buffer.
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M", &parts);
    return buffer;
}

}  // namespace loopback
