#pragma once
// One player's account as the loopback server keeps it, and the rows it holds. Plain data owned by the
// account store; touched only under the game API's state lock.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace loopback {

// Animals of one kind standing in one town ("stage" is the town's 1-based number).
struct WorldAnimal {
    int id = 0;
    int stage = 0;
    int animalId = 0;
    int count = 0;
};

// One plant on a ground block of a town, with the fruit ids hanging on it.
struct WorldPlant {
    int id = 0;
    int stage = 0;
    int block = 0;
    int position = 0;
    int plantId = 0;
    int growth = 0;
    // Seconds left in the growth stage, as the client's plants count them down.
    int next = 0;
    std::vector<int> fruit;
};

struct GuardianUnit {
    int armorId = 0;
    std::array<int, 3> animals{};
};

// A present or a message in the present box.
struct Mail {
    int id = 0;
    std::string title;
    std::string message;
    int itemId = 0;
    int animalId = 0;
    int plantId = 0;
    int freeGem = 0;
    int money = 0;
    int count = 0;
    int64_t time = 0;
    int read = 0;
};

struct Purchase {
    int addNum = 0;
    std::string date;
};

struct BlacklistEntry {
    int id = 0;
    int userId = 0;
};

struct HarvestRecord {
    int stage = 0;
    int price = 0;
};

struct Account {
    static constexpr int kNoQuest = -1;

    int userId = 0;
    std::string name;
    std::string giantName;
    // Secrets are kept as SHA-256 digests, never in the clear.
    std::string tokenHash;
    std::string deviceHash;
    std::string webIdHash;

    int level = 1;
    int experience = 0;
    int coin = 0;
    int stamina = 0;
    int maxStamina = 0;
    int mana = 0;
    int maxMana = 0;
    int dungeonMana = 0;
    int freeStone = 0;
    int paymentStone = 0;
    int nowMoney = 0;
    int friendMax = 0;
    int friendAnimalId = 0;
    int tutorialStep = 0;
    int gender = 0;
    int costumeId = 0;
    int year = 0;
    int month = 0;
    int clearStage = 0;
    int clearFloor = 0;
    int lastPlayStage = 0;
    int lastPlayFloor = 0;
    int paramBgm = 0;
    int paramSound = 0;
    int paramOperationHelp = 0;
    int questStage = kNoQuest;  // the quest started and not yet reported
    int questFloor = 0;
    int questBingo = 0;
    int drawCount = 0;      // turns the deterministic choice of capsule contents
    int loginDays = 0;      // days with a daily login bonus
    int lastBonusDay = -1;  // day number (UTC) of the last daily bonus
    int lastTotalBonusDay = -1;
    // The login day count whose total bonus was paid last; -1 in a file kept before it was counted.
    int totalBonusLoginDays = -1;
    int stbLinked = 0;
    int tutorialRunTaken = 0;   // the tutorial's first run (stage 0, never started) has been paid
    int paidRefills = 0;        // refills paid for with diamonds (UseStone), of either kind, not yet taken
    int paidStaminaDrinks = 0;  // stamina refills paid for with a stamina drink (UseItem), not yet taken
    int paidManaDrinks = 0;     // world-mana refills paid for with a mana drink (UseItem), not yet taken
    int moneyMonth = 0;         // the month nowMoney counts, as year * 12 + month - 1 (UTC)

    std::map<int, int> items;    // item id -> count
    std::map<int, int> animals;  // animal id -> count held
    std::map<int, int> plants;   // plant id -> count held
    std::set<int> animalLibrary;
    std::set<int> plantLibrary;
    std::set<int> wordTutorials;
    std::set<int> townClear;
    std::set<int> bonusTaken;
    std::set<std::string> snsLinks;  // digests of "type:access token"
    std::vector<WorldAnimal> worldAnimals;
    std::vector<WorldPlant> worldPlants;
    std::map<int, int> warehouseAnimals;                 // animal id -> count
    std::map<std::pair<int, int>, int> warehousePlants;  // (plant id, growth) -> count
    std::array<GuardianUnit, 3> guardianUnits{};
    std::vector<Mail> mails;
    std::vector<Purchase> purchases;
    std::vector<BlacklistEntry> blacklist;
    std::vector<HarvestRecord> harvestHistory;
    std::map<int, std::vector<int>> bingoPanels;  // card -> clear state per panel
    std::set<int> bingoPrizesTaken;               // card * 100 + line

    int itemCount(int itemId) const {
        const auto found = items.find(itemId);
        return found == items.end() ? 0 : found->second;
    }
    int animalCount(int animalId) const {
        const auto found = animals.find(animalId);
        return found == animals.end() ? 0 : found->second;
    }
    // Diamonds held: free ones first when paying. Each count may reach 2·10⁹, so the sum is 64-bit.
    int64_t stones() const { return int64_t{freeStone} + paymentStone; }
};

}  // namespace loopback
