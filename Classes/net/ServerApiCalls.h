#pragma once
// The game's client of the game server's API: one serverApi_ operation per server command builds the
// request map and queues it on the transport; every reply comes back through inputResponseDatas, which
// keeps the pending count, the HTTP status, the error list, the review flag, the session id, the server
// time and the accumulated result that screens poll for. Commands are numbered as they are sent, and a
// reply's member replaces the accumulated one only when no later-sent reply has written it: replies that
// complete out of order are merged as if they had completed in sending order. A singleton created on first
// use and never destroyed while the game runs (destroyInstance is for tests). Main thread only.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Variant.h"

class ServerApiCalls {
public:
    // One error reply: its "result_code" and "api_code".
    struct ConnectResultData {
        int32_t resultCode = 0;
        int32_t apiCode = 0;
    };

    // The extra figures of a bingo quest result, each sent under the key of its name.
    struct QuestResultBingoData {
        int32_t event_id = 0;
        int32_t lv = 0;
        int32_t dungeon = 0;
        int32_t mana = 0;
        int32_t magic = 0;
        int32_t damage = 0;
        int32_t recover = 0;
        int32_t block = 0;
        int32_t hard_block = 0;
        int32_t fire_block = 0;
        int32_t thunder_block = 0;
        int32_t ice_block = 0;
        int32_t sp_block = 0;
        int32_t _gold_secret_block = 0;
    };

    // "api_code" of the answer to the review check.
    static constexpr int kReviewApiCode = 101;

    static ServerApiCalls* getInstance();
    // Tests only, with nothing pending: drops the client; the next getInstance() starts afresh.
    static void destroyInstance();

    // --- State read and written directly by screens --------------------------------------------------
    // Sent as "app_version" and in the User-Agent; set once by the title screen before the first command.
    std::string appVersion;
    // "result_code" of the last error reply; 0 when none.
    int32_t apiResultCode = 0;
    // "server_time" of the last reply (seconds since 1970-01-01 UTC), failed or not.
    int32_t serverTime = 0;
    // Raised when a reply without an error code has been handled; cleared by getResultData.
    bool isResultReady = false;
    // One entry per error reply, oldest first.
    std::vector<ConnectResultData> connectResultData;
    // Outcomes counted since the client started: replies without an error code, and error replies with
    // failed exchanges. Never reset, so a screen that sent a command alone learns its outcome even after
    // another screen's error watch has cleared the error list.
    uint32_t answeredCount = 0;
    uint32_t failedCount = 0;

    // --- The client ------------------------------------------------------------------------------------
    void Init();
    // Counts the command as pending, adds "app_version", writes the JSON and queues it for the base URL
    // followed by the command name.
    void sendRequest(engine::VariantMap request, std::string command);
    // One decoded reply (called by the transport's completion) to the command sent under sequence (as
    // sendRequest numbered it; 0 for an unnumbered reply, which merges as the newest).
    void inputResponseDatas(engine::VariantMap reply, uint64_t sequence = 0);
    // An exchange that failed (status not 200, not succeeded, resends run out): records the status and
    // counts the command as answered (called by the transport's completion).
    void inputExchangeFailure(int32_t httpStatus);

    bool isWorking() const { return workingCount != 0; }
    // failedCount as the screens compare it: whether any command failed since they sent their own.
    int32_t getFailureCount() const { return static_cast<int32_t>(failedCount); }
    int32_t getWorkingCount() const { return workingCount; }
    // A copy of the accumulated result; clears isResultReady and keeps the map.
    engine::VariantMap getResultData();
    void resetResultData();
    // getResultData and resetResultData in one, handing the map over instead of copying it.
    engine::VariantMap takeResultData();
    // Only the named members of the accumulated result: the others are replies of commands their own
    // owners wait for, and stay (isResultReady too) until those take them.
    engine::VariantMap takeResultMembers(std::initializer_list<std::string_view> names);
    std::string getMainUrl() const;
    bool checkHttpStatuCode() const { return httpStatusCode == 200; }
    int32_t getHttpStatusCode() const { return httpStatusCode; }
    bool getIsReview() const { return isReview; }
    const std::string& getSessionId() const { return sessionId; }
    // These three act only when the transport holds no request.
    void resetHttpError();
    void resetApiResult();
    void resetApiResultCode();
    void initConnectResultData();
    bool checkResultError() const { return !connectResultData.empty(); }
    void showLogConnectResultData() const;
    // The stored account token ("token"), or "ない" when none is stored.
    std::string getUserToken() const;
    // Replaces every occurrence of search (not empty), going on just behind each inserted replacement.
    static std::string Replace(std::string text, std::string search, std::string replacement);
    bool callBackChatcher() const { return true; }

    // --- Account and login ------------------------------------------------------------------------------
    bool serverApi_CheckReview();
    bool serverApi_Login_token();
    bool serverApi_CreateUser_token(std::string user_name, std::string giant_name, int32_t year,
                                    int32_t month, int32_t user_gender);
    bool serverApi_Login_uuid();
    bool serverApi_CreateUser_uuid(std::string user_name, std::string giant_name, int32_t year, int32_t month,
                                   int32_t user_gender);
    bool serverApi_LoginTarvessaId(std::string tarvessa_id);
    bool serverApi_LoginWebID(std::string web_id);

    // --- Profile, settings and master data ---------------------------------------------------------------
    bool serverApi_GetPlayerStatus();
    bool serverApi_ChangeUserName(std::string user_name);
    bool serverApi_ChangeGiantName(std::string giant_name);
    bool serverApi_SetBirthday(int32_t year, int32_t month);
    bool serverApi_CheckNGWord(std::string word);
    bool serverApi_GetMasterData(std::string master_data_name);
    bool serverApi_GetSystemConfig();
    bool serverApi_GetUserConfig();
    bool serverApi_SetUserConfig(int32_t param_bgm, int32_t param_sound, int32_t param_operation_help);

    // --- Quest, continue, recovery and bingo -------------------------------------------------------------
    bool serverApi_StartQuest(int32_t stage, int32_t floor, int32_t assistant_user_id, int32_t pattern_no);
    bool serverApi_GetQuestResult(int32_t stage, int32_t floor, int32_t exp, int32_t gold,
                                  std::vector<int32_t> treasure_box, std::vector<int32_t> animal_capsule,
                                  std::vector<int32_t> plant_capsule, bool stb);
    bool serverApi_GiveUpResult(int32_t stage, int32_t floor, int32_t exp, int32_t gold);
    bool serverApi_SendContinueResult(int32_t stage, int32_t floor, bool isContinue, int32_t type);
    bool serverApi_GetBonusItem(int32_t bonus_item_id);
    bool serverApi_SendStaminaResult(int32_t recovery, int32_t type);
    bool serverApi_ExtensionStamina(int32_t add_stamina_num, int32_t use_stone_num);
    bool serverApi_GetEvent();
    bool serverApi_GetCheckBingo(int32_t event_id);
    bool serverApi_ResetBingo(int32_t event_id, int32_t lv);
    bool serverApi_StartQuestBingo(int32_t event_id, int32_t stage, int32_t dungeon,
                                   int32_t assistant_user_id, int32_t pattern_no);
    bool serverApi_GetQuestResultBingo(int32_t stage, int32_t exp, int32_t gold,
                                       std::vector<int32_t> treasure_box, std::vector<int32_t> animal_capsule,
                                       std::vector<int32_t> plant_capsule, bool stb,
                                       QuestResultBingoData data);
    bool serverApi_GiveUpQuestBingo(int32_t stage, int32_t exp, int32_t gold);

    // --- Items, shop, diamonds and customisation ---------------------------------------------------------
    bool serverApi_GetItemList();
    bool serverApi_BuyItem(int32_t shop_id, int32_t buy_count);
    bool serverApi_SellItem(int32_t user_item_id, int32_t sell_count);
    bool serverApi_UseItem(int32_t user_item_id);
    bool serverApi_UseStone(int32_t use_type);
    bool serverApi_BuyStone_Android(int32_t shop_id, std::string purchase_info, std::string signature);
    bool serverApi_BuyStone_Ios(int32_t shop_id, std::string receipt);
    bool serverApi_GetPurchaseItem();
    bool serverApi_GetPurchaseHistory();
    bool serverApi_GetAdItem();
    bool serverApi_GetCustomizeUser();
    bool serverApi_ChangeCustomizeUser(int32_t avatar_id, int32_t user_gender);
    bool serverApi_GetCustomizeGiant();
    bool serverApi_ChangeCustomizeGiant(int32_t user_armor_id, int32_t pattern_no);

    // --- World, towns, animals, plants and harvest -------------------------------------------------------
    bool serverApi_GetUserWorld(int32_t target_id, int32_t town_id);
    bool serverApi_GetUserWorld(int32_t target_id);
    bool serverApi_GetUserAnimalPlant(int32_t type);
    bool serverApi_GetLibraryList(int32_t type);
    bool serverApi_SendProtectAnimal(int32_t pattern_no, int32_t slot_no, int32_t user_animal_id);
    bool serverApi_ReleaseAnimal(int32_t animal_id, int32_t num, int32_t stage);
    bool serverApi_ReleasePlant(int32_t plant_id, int32_t stage, int32_t block, int32_t position);
    bool serverApi_ReplacePlant(int32_t plant_id, int32_t stage, int32_t block, int32_t position);
    bool serverApi_SetTownClear(int32_t stage);
    bool serverApi_CheckHarvest();
    bool serverApi_GetHarvestHistory();
    bool serverApi_GetHarvestResult(int32_t stage);
    bool serverApi_MoveBlock(int32_t src_town_id, int32_t src_block_id, int32_t dst_town_id,
                             int32_t dst_block_id, int32_t object_id, int32_t object_type);
    bool serverApi_MoveAnimal(int32_t user_animal_id, int32_t dat_stage);
    bool serverApi_MovePlant(int32_t user_plant_id, int32_t dat_stage, int32_t dat_block);
    bool serverApi_GetWarehouseList();
    bool serverApi_InWarehouseAnimal(int32_t user_animal_id, int32_t count);
    bool serverApi_InWarehousePlant(int32_t user_plant_id);
    bool serverApi_OutWarehouseAnimal(int32_t animal_id, int32_t count, int32_t stage);
    bool serverApi_OutWarehousePlant(int32_t plant_id, int32_t stage, int32_t block, int32_t growth);
    bool serverApi_ReleaseAnimalFromWarehouse(int32_t animal_id, int32_t num);
    bool serverApi_ReleasePlantFromWarehouse(int32_t plant_id, int32_t growth, int32_t num);

    // --- Friends, mail, login bonus and tutorial ---------------------------------------------------------
    bool serverApi_GetFriendList();
    bool serverApi_SendFriendRequest(int32_t user_id);
    bool serverApi_RemoveFriendRequest(int32_t id);
    bool serverApi_AcceptFriendRequest(int32_t id);
    bool serverApi_RejectFriendRequest(int32_t id);
    bool serverApi_DeniedFriendRequest(int32_t id);
    bool serverApi_SearchUser(int32_t user_id);
    bool serverApi_GetRandomUser(int32_t user_num);
    bool serverApi_SetFriendAnimal(int32_t animal_id);
    bool serverApi_AddBlacklist(int32_t oppoenent_user_id);
    bool serverApi_RemoveBlacklist(int32_t id);
    bool serverApi_GetPresentBoxList(int32_t page, int32_t category);
    bool serverApi_GetMailBoxList(int32_t page);
    bool serverApi_OpenMail(int32_t mail_id, int32_t page, int32_t category, int32_t is_all, int32_t stage,
                            int32_t stb);
    bool serverApi_SetReadMail(int32_t mail_id);
    bool serverApi_GetLoginBonus();
    bool serverApi_GetTotalLoginBonus();
    bool serverApi_UpdateTutorial(int32_t tutorial_step);
    bool serverApi_SetWordTutorial(int32_t tutorial_id);

    ServerApiCalls(const ServerApiCalls&) = delete;
    ServerApiCalls& operator=(const ServerApiCalls&) = delete;

private:
    ServerApiCalls() = default;

    enum class Session { With, Without };
    // The construction every command shares: "data" only when there are fields, "session_id" unless the
    // command goes without one; then sendRequest.
    bool sendCommand(const char* command, engine::VariantMap fields, Session session = Session::With);
    bool transportIdle() const;

    static ServerApiCalls* _serverApiCalls;

    int32_t httpStatusCode = 200;
    bool isReview = false;
    engine::VariantMap resultData;
    std::string sessionId;
    int32_t workingCount = 0;
    uint64_t sentCount = 0;  // the last sending number given
    // For each result member, the sending number of the reply that last wrote it. Kept across result
    // clears, so a reply older than one already merged into the record never overwrites it.
    std::unordered_map<std::string, uint64_t> memberSequence;
};
