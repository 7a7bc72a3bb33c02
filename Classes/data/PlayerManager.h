#pragma once
// The one way into the account data: owns the player record and the level table, merges every game
// server reply into the record, rebuilds what the game derives from it (items, owned animals, guardian
// units, town contents, floor progress, tutorial flags, result overflow), keeps the locally stored data
// versions and answers the date questions from the server's clock. A singleton created on first use and
// never destroyed; main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Player.h"
#include "engine/base/Variant.h"

class PlayerManager {
public:
    enum class UserConfigType : int { Bgm = 0, Sound = 1, OperationHelp = 2 };

    // A run starts with this many destroyed-chip counters (chip types 0 to 100).
    static constexpr int kDestroyChipTypes = 101;
    // Rewarded videos are offered again this many seconds after the last one started.
    static constexpr int kAdMobIntervalSeconds = 7200;

    static PlayerManager* getInstance();

    // --- Manager fields, read and written directly -----------------------------------------------------
    // The version label is "ver.%s.%s" of these two.
    std::string versionPrefix = "S";
    std::string appVersion = "1.2.2";
    // The daily notice was closed in this run without hiding it for the day.
    bool isNotificationClosed = false;
    // User whose world the next world load fetches and the world map shows; 0 for the player's own.
    int32_t visitUserId = 0;
    // The world map rebuilds its avatar, guardian and parts at its next refresh.
    bool isWorldRefresh = false;
    // Set-top-box flag, sent as "stb" with quest results and opened mail.
    bool isStb = false;
    // Data versions held on this device; "masterDataEmpty" and "policyDataEmpty" when none is stored.
    std::string masterDataVersion;
    std::string policyDataVersion;
    // Owned by the manager from init on; nullptr before.
    Player* player = nullptr;
    // Rows of master table 0 "vuzo_level": row L - 1 describes level L.
    engine::VariantList levelTable;
    // Set by the debug menu's operations; nothing else reads them.
    bool isDebugStageAllOpen = false;
    bool isDebugWorldPopTouch = false;

    // --- Record and reply merge ------------------------------------------------------------------------
    // A new record with both sets of defaults, the stored versions read, the user configuration zeroed.
    // A record made earlier is released.
    void init();
    // Merges the command layer's accumulated result into the record, then empties it; does nothing while
    // a command is pending.
    void serverDataUpdate();
    // The merge itself on a result already taken from the command layer.
    void mergeResultData(engine::VariantMap result);
    // A new record with the first set of defaults only; nothing calls it.
    void newPlayer();
    void deletePlayer() {}

    // --- Levels, gauges and run values -----------------------------------------------------------------
    // Columns of the level's row; 0 for a level below 1 or beyond the table (logged).
    int getPlayerNextExp(int level) const;
    int getPlayerLife(int level) const;
    int getPlayerBaseStamina(int level) const;
    int getPlayerBaseMana(int level) const;
    // Percent gauges of the world header; not clamped. A maximum (or level span) of 0 or less gives 0.
    int getPlayerStaminaGage() const;
    int getPlayerManaGage() const;
    int getPlayerExpGage() const;
    // Copies "quest_clear_info" into the profile; true.
    bool updateResultData();
    int checkLevelUp();
    // Resets the run's pick-ups, heal mark and destroyed-chip counters.
    void gameInit();
    int getGameLife() const;
    // "param1" of the type-7 items that sit in the first boost slot with "param2" 0.
    int getGamePlayerLife() const;
    // Chip type 11 records a treasure box, 12 a plant capsule, 13 an animal capsule; flag is not used.
    void getGameItem(int chipType, int flag, int rare);
    // A chip type outside the counters is logged and not counted.
    void aggregateDestroyMapChip(int chipType);
    void completeIsRecover();
    bool checkFriendMaxUp() const;

    // --- Stored settings, versions and dates -----------------------------------------------------------
    bool getIsFirstLogin() const;
    bool checkIsNewUser() const;
    bool checkUpdateMasterData() const;
    void setIsUpdateMasterData(const std::string& version);
    bool checkUpdatePolicyData() const;
    void setIsUpdatePolicyData(const std::string& version);
    // Whether the daily notice shows today (the server's date in local time).
    bool checkNotification() const;
    void setNotification(bool hideToday);
    void setTimeWatchedAdmob(int time);
    bool checkAdMobCanWatch(int now) const;
    // "%m/%d %H:%M:%S" of the time in local time.
    void changeUnixtimestampToDatatime(int time, std::string& out) const;
    int getTimeStampYear(int time) const;
    // Completed years at that time from the birth year and month of the profile.
    int getPlayerAge(int time) const;
    // The pre-order gift is due up to 2016-11-17 23:59:59 local time.
    bool checkReservationGift(int time) const;
    void setUserConfigs(int bgm, int sound, int operationHelp);
    int getUserConfig(UserConfigType type) const;
    bool checkAppVersion(const std::string& version) const;
    void updateAppVersion(const std::string& version);

    // --- Events and bingo ------------------------------------------------------------------------------
    bool isBeingEvent(int type) const;
    int getEventId(int type) const;
    std::string getEventName(int id) const;
    // One flag per panel of card `level`, in row order: its "clear" equals value.
    std::vector<bool> getBingoSheet(int level, int value) const;
    std::vector<engine::VariantMap> getBingoPrize(int level) const;

    // --- Account data into game objects ----------------------------------------------------------------
    // The avatar (the dungeon's Character, or the world map's) gets "user_gender" as `gender` and the
    // category of "user_costume_id" as `avatarId`; false, and nothing written, when the customisation is
    // empty.
    template <class Avatar>
    bool updateCharcterDataFromPlayer(Avatar* avatar) {
        int32_t gender = 0;
        int32_t costumeCategoryId = 0;
        if (avatar == nullptr || !readAvatarLook(gender, costumeCategoryId)) return false;
        avatar->gender = gender;
        avatar->avatarId = costumeCategoryId;
        return true;
    }
    template <class Avatar>
    bool updateCharcterDataFromPlayerStb(Avatar* avatar) {
        return updateCharcterDataFromPlayer(avatar);
    }
    // The guardian gets "giant_name" as `name` and "dungeon_mana" as `maxMana`; then the guardian units
    // are filled from "customize_giant_info". True when that list had a row.
    template <class Guardian>
    bool updateGurdianDataFromPlayer(Guardian* guardian) {
        if (guardian != nullptr && player != nullptr) {
            guardian->name = engine::valueOf(player->playerParam.user_info, "giant_name").asString();
            guardian->maxMana = engine::valueOf(player->playerParam.user_info, "dungeon_mana").asInt();
        }
        return updateGuardianUnits();
    }
    // Only the guardian units; nothing of the guardian is written.
    template <class Guardian>
    bool updateGurdianDataFromPlayerStb(Guardian* /*guardian*/) {
        return updateGuardianUnits();
    }

    void updateUserItemData();
    void setGameItemListAll(int itemId, int count);
    void addGameItem(int itemId, int count);
    void PlayerItemInit();
    void initUseMasterData();
    bool updateUserAnimalData();
    void setAnimal(int animalId, int count);
    void addAnimalList(int animalId);
    // count of the owned animal at that position of animalList; 0 outside the list.
    int getAnimalNum(int position) const;
    bool checkAnimalSetting(int animalId) const;
    bool checkAnimalSettingUnit(int animalId) const;
    void deleteUnitAnimal(int animalId);
    bool updateUserPlantData();
    int getPlantNum(int plantId) const;
    void releaseAnimal(int town, int animalId, int count);
    void releasePlant(int town, int blockNo, int position);
    bool updateWordTutorialData();
    bool updateOverFlowTownObj();
    bool checkOverAnimal() const;
    bool checkOverPlant() const;
    int getAdMobLotteryItem() const;
    void resetSupporter();
    void debugStageAllOpen();
    void debugModeAllReset() {}
    void debugWorldPopTouch();

    // --- Stage progress and town contents --------------------------------------------------------------
    bool updateWorldMap();
    void stageClearCheckingAndSetting(int stage, int floor, int floorCount);
    void resetClearStage();
    int getLastClearStage() const;
    bool getIsTownClear(int stage) const;

    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

private:
    PlayerManager() = default;
    ~PlayerManager();

    // Column of the level's row as an integer; 0 (logged) outside the table.
    int levelColumn(int level, const char* column) const;
    bool readAvatarLook(int32_t& gender, int32_t& costumeCategoryId) const;
    bool updateGuardianUnits();
};
