#pragma once
// The plain rules of the loopback server's game: a new account's starting values, experience and levels
// from the level table, items given within their cap, animals and plants placed in towns, fruit, dates.
// Stateless functions over an account and the master data; called under the game API's state lock.
#include <cstdint>
#include <string>

#include "server/Account.h"
#include "server/AccountStore.h"
#include "server/MasterData.h"

namespace loopback {

class GameRules {
public:
    static constexpr const char* kLevelTable = "vuzo_level";
    static constexpr const char* kItemTable = "item";
    static constexpr const char* kStageTable = "stage_detail";
    static constexpr const char* kAnimalTable = "animal_data";
    static constexpr const char* kPlantTable = "plant_data";
    static constexpr const char* kFruitTable = "fruit";
    static constexpr const char* kFruitLotteryTable = "fruit_lottery";
    static constexpr const char* kDiamondTable = "diamond";
    static constexpr const char* kBingoStampTable = "bingo_stamp";
    static constexpr const char* kRecoverDiamondTable = "recover_diamond";
    static constexpr const char* kRecoverTable = "recover";

    // Item type of the recovery items, and the "type" of the recoveries that restore stamina and the
    // world's mana (a recovery item's "category_id" names the same kinds).
    static constexpr int kRecoveryItemType = 15;
    static constexpr int kStaminaRecovery = 1;
    static constexpr int kWorldManaRecovery = 3;

    static constexpr int kMaxLevel = 150;
    static constexpr int kMaxItemCount = 999;
    static constexpr int kMaxAmount = 10'000'000;  // experience or gold in one report
    static constexpr int kMaxBalance = 2'000'000'000;
    static constexpr int kTownCount = 13;  // towns 1 to 13; stage 14 is the bingo event's
    // A town's ground: seven blocks of seven plant places, but for its centre block (index 3, under the
    // tower) of three: 45 plants, as the town screens count them.
    static constexpr int kBlocksPerTown = 7;
    static constexpr int kCentreBlock = 3;
    static constexpr int kPlacesPerBlock = 7;
    static constexpr int kPlacesOnCentreBlock = 3;
    static constexpr int kFriendMax = 20;

    // Starting values of a new account, with the level table's first row where it has one.
    static void initAccount(Account& account, const MasterData& master);
    // A column of the level table's row for a level (row level - 1); the fallback when there is none.
    static int levelColumn(const MasterData& master, int level, const char* column, int fallback);
    // The level cap: the level table's row count, at most kMaxLevel (1 without a table).
    static int levelCap(const MasterData& master);
    // Adds experience and raises the level by the table; on a rise the stamina limit and the dungeon mana
    // become the new level's and stamina is refilled. Returns the levels gained.
    static int addExperience(Account& account, const MasterData& master, int experience);

    // Balances never overflow: sums are cut at kMaxBalance.
    static int addClamped(int value, int64_t amount);

    static int stageCount(const MasterData& master) { return static_cast<int>(master.rowCount(kStageTable)); }
    static int floorCount(const MasterData& master, int stage);
    static bool isTown(int stage) { return stage >= 1 && stage <= kTownCount; }
    static bool isBlock(int block) { return block >= 0 && block < kBlocksPerTown; }
    // The plant places of a block (0 for no block of a town).
    static int placesOnBlock(int block) {
        if (!isBlock(block)) return 0;
        return block == kCentreBlock ? kPlacesOnCentreBlock : kPlacesPerBlock;
    }
    // The town a stage's finds go to: the stage's own town, or town 1 for stages without one.
    static int townOfStage(int stage) { return isTown(stage) ? stage : 1; }

    // Gives up to count of an item within kMaxItemCount; returns how many were given.
    static int giveItem(Account& account, int itemId, int count);
    // Puts animals into a town (one row per kind and town).
    static void placeAnimals(Account& account, AccountStore& store, int stage, int animalId, int count);
    // Removes animals of a kind from a town; false when fewer stand there.
    static bool takeAnimals(Account& account, int stage, int animalId, int count);
    // Puts a plant on the first free place of the town (of one block when block >= 0); false when full.
    static bool placePlant(Account& account, AccountStore& store, int stage, int block, int plantId,
                           int growth);
    // One more fruit on every plant that bears less than its "fruit_max_num".
    static void growFruit(Account& account, const MasterData& master);
    // The magic level of an animal kind held count times: 0 below its "level1", 1 below its "level2",
    // else 2 (0 for a kind the table does not hold).
    static int magicLevel(const MasterData& master, int animalId, int count);
    // Gold of one fruit id ("harvest_gold" of row id - 1 of the fruit table).
    static int fruitGold(const MasterData& master, int fruitId);

    // The diamonds the master data asks for a stamina refill: the "use_num" of the diamond recovery row
    // whose recovery restores stamina; -1 when no row prices one.
    static int staminaRefillStones(const MasterData& master);
    // The stamina that priced recovery restores (its "stamina"); -1 when no row prices one.
    static int staminaRefillAmount(const MasterData& master);
    // The refill a recovery item pays for: kStaminaRecovery or kWorldManaRecovery (what the recovery
    // popup's chooser offers), -1 for any other item.
    static int refillKindOf(const MasterData& master, int itemId);
    // Takes diamonds, free ones first; the caller has checked that enough are held.
    static void payStones(Account& account, int stones);

    // The month's spending counts from the month the server clock is in: a new month starts it at 0. An
    // account with no month stamp (kept before months were stamped) counts as one of a past month.
    static void settleMonth(Account& account, int64_t now);
    // A server time's month as year * 12 + month - 1 (UTC).
    static int monthOf(int64_t time);

    // Every kTotalBonusEvery-th login day pays a total bonus. One reached and not yet paid stays due
    // (a failed exchange, a lost reply) until a later GetTotalLoginBonus pays it.
    static constexpr int kTotalBonusEvery = 5;
    // The login day count up to which total bonuses have been paid.
    static int totalBonusPaidUpTo(const Account& account);
    static bool isTotalBonusDue(const Account& account);
    // Whether the world loading is to fetch the login bonuses: today's daily bonus is still to be taken,
    // or a total bonus is due.
    static bool isLoginBonusDue(const Account& account, int64_t now);

    // Day number of a server time (UTC days since 1970) and the date text the replies carry.
    static int dayOf(int64_t time) { return static_cast<int>(time / 86400); }
    static std::string formatDate(int64_t time);
};

}  // namespace loopback
