#pragma once
// The one in-memory copy of the account: what the game server last said about the player, the state of
// the dungeon run, and the fields through which one screen hands a choice to the next. PlayerManager
// creates the only instance and owns it; every subsystem reads and writes the fields directly. It owns
// the Animal records of animalList. Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/fruitParamGroup.h"
#include "data/guardianUnit.h"
#include "data/itemParamPlayer.h"
#include "engine/base/Variant.h"

class Animal;

class Player {
public:
    // Stage indexes 0 to 14 (14 is the bingo stage): the length of the three floor lists.
    static constexpr int kStageCount = 15;
    // Town indexes 0 to 13: the length of the two town lists and of the fruit groups the game makes.
    static constexpr int kTownCount = 14;
    static constexpr int kBoostSlots = 6;
    static constexpr int kGuardianUnitCount = 3;

    // One owned animal kind: the record and the mark the animal selection sets when it puts the animal
    // into a guardian slot (false when added).
    struct OwnedAnimal {
        Animal* animal = nullptr;
        bool isSet = false;
    };

    // The account data block. Members named after a reply key hold that key's value of the last reply
    // that carried it.
    struct PlayerParam {
        std::string playerVersion;
        int32_t lifeAddCount = 0;
        // Merged key by key: keys a reply lacks keep their values.
        engine::VariantMap user_info;
        engine::VariantMap info;
        engine::VariantList item_info;
        engine::VariantList shop_info;
        engine::VariantList plant_info;
        engine::VariantList animal_info;
        engine::VariantMap mail_info;
        engine::VariantList takeover_info;
        engine::VariantList user_list;
        engine::VariantList purchase_item;
        engine::VariantList purchase_info;
        engine::VariantList friend_info;
        engine::VariantList friend_request_info;
        engine::VariantList friend_requested_info;
        engine::VariantMap search_user_info;
        engine::VariantList blacklist_info;
        engine::VariantList customize_giant_info;
        engine::VariantMap customize_user_info;
        engine::VariantList user_item_info;
        engine::VariantList sell_item_info;
        engine::VariantList friend_animal_info;
        engine::VariantList bonus_info;
        engine::VariantList next_bonus_info;
        engine::VariantList animal_library_info;
        engine::VariantList plant_library_info;
        engine::VariantList user_armor_info;
        engine::VariantList user_costume_info;
        engine::VariantMap quest_clear_info;
        engine::VariantList get_animal_info;
        engine::VariantList get_plant_info;
        engine::VariantList get_treasure_info;
        engine::VariantMap user_animal_info;
        // Each value a row map with "id" and "count".
        engine::VariantMap user_plant_info;
        engine::VariantList word_tutorial_info;
        std::string filter_word;
        bool replaced = false;
        // Merged key by key.
        engine::VariantMap user_stage_info;
        // Merged row by row by "id"; the world map empties them when it goes.
        engine::VariantList world_animal_info;
        engine::VariantList world_plant_info;
        engine::VariantList town_clear_info;
        engine::VariantList warehouse_animal_info;
        engine::VariantList warehouse_plant_info;
        engine::VariantMap harvest_check_info;
        engine::VariantList harvest_history_info;
        engine::VariantMap harvest_result_info;
        engine::VariantMap user_config_info;
        engine::VariantList event_info;
        engine::VariantList bingo_info;
        engine::VariantList bingo_panel_info;
        engine::VariantList bingo_prize_info;
        engine::VariantMap ad_lottery_info;
        // Per stage index (kStageCount entries): the floors that may be entered, the floors cleared, and
        // the floor the stage detail screen checks a chosen floor against.
        std::vector<int32_t> stageOpenFloor;
        std::vector<int32_t> stageClearFloor;
        std::vector<int32_t> stageConfirmFloor;
        int32_t openTownCount = 0;
        // Per town index (kTownCount entries): the animal and plant rows placed there.
        std::vector<engine::VariantList> townAnimals;
        std::vector<engine::VariantList> townPlants;
        std::vector<itemParamPlayer> gameItems;
        std::vector<OwnedAnimal> animalList;
        // 1-based position in user_list of the support friend chosen for the next run; 0 for none.
        int32_t selectSupport = 0;
        // Item id chosen in each boost slot for the run; 0 for none.
        std::array<int32_t, kBoostSlots> boostItems{};
        // Guardian unit (0 to 2) being edited or used.
        int32_t selectUnit = 0;
        int32_t maxLevel = 0;
        int32_t shopOpenTab = 0;
        int32_t libraryMode = 0;
        int32_t libraryId = 0;
        int32_t townDetailTab = 0;
        int32_t selectAnimalIndex = 0;
        // Animal slot (0 to 2) of the unit being edited.
        int32_t selectSlot = 0;
        int32_t townDetailIndex = 0;
        // The town the guardian stands in on the world map (0 outside every town); the mail box sends it.
        int32_t isAdmissionTown = 0;
        std::array<guardianUnit, kGuardianUnitCount> guardianUnits{};
        int32_t friendListMode = 0;
        // "friend_max" last seen; -1 before.
        int32_t lastFriendMax = 0;
        // The row of the user chosen as support friend or friend-request target.
        engine::VariantMap supportFriend;
        engine::VariantMap totalLoginBonus;
        engine::VariantMap totalLoginBonusNext;
        bool isLoginBonus = false;
        engine::VariantMap loginBonus;
        engine::VariantMap loginBonusNext;
        bool isLoginBonusPopup = false;
        std::vector<fruitParamGroup> townFruits;
        engine::VariantList overFlowAnimals;
        engine::VariantList overFlowPlants;
    };

    PlayerParam playerParam;

    bool isOverFlowAnimal = false;
    bool isOverFlowPlant = false;
    int32_t bingoSheet = 0;
    int32_t gameGold = 0;
    // Progress of the run in percent, 100 on clear.
    int32_t gameProgress = 0;
    // 0 when the dungeon was cleared, 1 when the player left the game-over screen for the result.
    int32_t gameResultType = 0;
    std::vector<int32_t> treasureBoxRares;
    std::vector<int32_t> animalCapsuleRares;
    std::vector<int32_t> plantCapsuleRares;
    bool isRecover = false;
    // Destroyed map chips per chip type.
    std::vector<int32_t> destroyChipCounts;
    float manaRate = 1.007f;
    float expRate = 1.08f;
    float staminaRate = 0.05f;

    // The same fields under the names the dungeon entry, friend and world screens use.
    engine::VariantList& userList = playerParam.user_list;
    int32_t& supportIndex = playerParam.selectSupport;
    engine::VariantMap& selectedUserInfo = playerParam.supportFriend;
    int32_t& currentTownNo = playerParam.isAdmissionTown;
    int32_t& reachedTownNo = playerParam.openTownCount;
    std::vector<int32_t>& openFloorCounts = playerParam.stageOpenFloor;
    std::vector<int32_t>& clearedFloorCounts = playerParam.stageClearFloor;
    std::vector<int32_t>& currentFloors = playerParam.stageConfirmFloor;
    std::array<int32_t, kBoostSlots>& boostItemIds = playerParam.boostItems;
    int32_t& lifeUpCount = playerParam.lifeAddCount;
    int32_t& selectedUnit = playerParam.selectUnit;
    int32_t& shopMode = playerParam.shopOpenTab;

    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The two sets of defaults; the player manager runs both, in this order.
    void init();
    void testInit();

    // --- Reply merges (the player manager checks the key's type first) ----------------------------------
    // Each member of reply "user_info" replaces the member of that name.
    void setServerResult_user_info(const engine::VariantMap& reply);
    void setServerResult_user_stage_info(const engine::VariantMap& reply);
    // A reply row whose "id" is stored replaces that row in place; a new "id" is appended; a row that is
    // not a map is skipped (logged).
    void setServerResult_world_animal_info(const engine::VariantMap& reply);
    void setServerResult_world_plant_info(const engine::VariantMap& reply);
    // The same merges taking the reply's members and rows over (the record's merge owns its reply): what
    // each one replaced is left in its place in members or rows, for the caller to free.
    void mergeUserInfoMembers(engine::VariantMap& members);
    void mergeUserStageInfoMembers(engine::VariantMap& members);
    void mergeWorldAnimalRows(engine::VariantList&& rows);
    void mergeWorldPlantRows(engine::VariantList&& rows);

    // --- Look-ups --------------------------------------------------------------------------------------
    // The last forbidden-word check flagged the word.
    bool getNgWordCheckResultisStay() const { return !playerParam.filter_word.empty(); }
    bool isFriendAlready(int userId) const;
    bool getAnimalExtant(int animalId) const { return getAnimalfromId(animalId) != nullptr; }
    Animal* getAnimalfromId(int animalId) const;
    // Takes the record over.
    void addAnimalList(Animal* animal);
    bool getPlantExtant(int plantId) const;
    int getPlantNum(int plantId) const;
    // The extra dungeon life of that many bought life-ups.
    int getLifeAddValue(int count) const;

    // Level curve of the record (the player manager's level table is what the game uses).
    int getNextExp(int level) const;
    void addExp(int amount);
    int checkLevelUp();
    int getMaxStamina() const;
    int getMaxMana() const;

    // --- Town holdings ---------------------------------------------------------------------------------
    // A town index outside the town lists is logged and changes nothing (reads give 0 or nothing).
    void setTownAnimal(int id, int town, int animalId, int count);
    // setTownAnimal and setTownPlant for every row of a world list, in order (world_animal_info rows give
    // their 1-based "stage", "id", "animal_id" and "count"), each row found in its town without a scan.
    void setTownAnimals(const engine::VariantList& worldRows);
    void setTownPlants(const engine::VariantList& worldRows);
    void releaseTownAnimal(int town, int animalId, int count);
    // A world_plant_info row: "stage" is 1-based there, 0-based in the stored row; its fruit is counted.
    void setTownPlant(const engine::VariantMap& row);
    void releaseTownPlant(int town, int blockNo, int position);
    int getTownPlantNum(int town) const;
    engine::VariantList getTownBlockPlants(int town, int blockNo) const;
    // The three floor lists back to kStageCount zeros, the two town lists to kTownCount empty lists,
    // openTownCount 0.
    void resetClearDatailList();
    int getTownPlantId(int town, int blockNo, int position) const;
    int getTownPlantServerId(int town, int blockNo, int position) const;
    int getTownAnimalServerIdFromAnimalId(int town, int animalId) const;
    // Remove every world row whose "stage" equals stage.
    void resetWorldAnimalInfo(int stage);
    void resetWorldPlantInfo(int stage);

    // --- Town fruit and harvest ------------------------------------------------------------------------
    void initFruitParam(int n);
    void resetHarvestFruit();
    // A town outside the fruit groups is logged and not counted.
    void addTownFruitData(int town, int fruitId);
    void resetHarvestResult();
    int getHarvestHistoryPrice() const;
    // stage is 1-based here.
    fruitParamGroup getTownFruitData(int stage) const;
    int checkTownFruitData(int townNo);
    int setTownFruitData(int townNo, int extra);
    int getTownFruitNum(int stage) const;
    std::vector<int> getHarvestHistoryTowns() const;

    // --- Run, results, items and login bonus -----------------------------------------------------------
    void initGameParam();
    void initBingoEventParam(int n);
    void addGameTresureBox(int rare);
    // kind 0: plant capsule; any other kind: animal capsule.
    void addCapsule(int rare, int kind);
    void resetBoost();
    void ResultLooteryDataClear();
    void resetResultOverFlowAnimal();
    void resetResultOverFlowPlant();
    void resetResultOverFlow();
    // kind 0: overFlowAnimals, any other kind: overFlowPlants; rows whose "get" equals get.
    engine::VariantList getResultOverFlowObjs(int kind, int get) const;
    // Matched by item id: the count grows by count, or a copy of item is appended.
    void addGameItem(const itemParamPlayer& item, int count);
    // Matched by item id: the count becomes count, or a copy of item is appended.
    void setGameItem(const itemParamPlayer& item, int count);
    // Entries of that master type with unlock_flag 1, counts of 0 included.
    std::vector<itemParamPlayer> getGameItemList(int type, int extra = 0) const;
    // Entries whose count is above 0.
    std::vector<itemParamPlayer> getGameItemListAll(int extra = 0, int extra2 = 0) const;
    // The daily (continued-login) bonus rows of the last reply; a given bonus raises isLoginBonusPopup.
    void loginBonusInput();
    // The total login bonus rows of the last reply; a given bonus raises isLoginBonus.
    void totalLoginBonusInput();
    // 1 item, 2 animal, 3 plant, 4 free diamonds, 5 money (the first non-zero), 0 none: of totalLoginBonus,
    // or of the bonus record given.
    int getLoginBonusType() const;
    static int getLoginBonusType(const engine::VariantMap& bonus);

private:
    class TownIndexes;
    void clearAnimalList();
    void placeTownAnimal(int id, int town, int animalId, int count, TownIndexes* indexes);
    void placeTownPlant(const engine::VariantMap& row, TownIndexes* indexes);
};
