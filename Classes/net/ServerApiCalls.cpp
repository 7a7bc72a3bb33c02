/*
 * Turns game actions into JSON requests for the server and folds the replies into one shared
 * result map. The serverApi_ methods pack their arguments into fields and go through sendCommand,
 * which adds the session id where asked, and sendRequest, which adds the application version,
 * counts the request and queues it under a rising number. Replies enter through inputResponseDatas
 * and failed exchanges through inputExchangeFailure; both lower workingCount again. Callers then
 * collect with getResultData, takeResultData or takeResultMembers. The session id found in a
 * reply's "info" is what later commands send.
 */
#include "net/ServerApiCalls.h"

#include <utility>

#include "Util/JsonConverter.h"
#include "engine/base/Log.h"
#include "engine/system/UserDefault.h"
#include "net/GameServerSettings.h"
#include "net/ServerCommunication.h"

using engine::Variant;
using engine::VariantMap;

namespace {

constexpr const char* kApiPath = "/tarvessa/api/";
// Takes the place of kApiPath in getMainUrl while isReview is set. Both paths end in a slash
// because the command name is appended directly.
constexpr const char* kReviewApiPath = "/apple_tarvessa/api/";
// What getUserToken gives when no token is stored, so its callers cannot test for an empty text.
// The token login and user creation read the store themselves and do test for empty.
constexpr const char* kNoToken = "ない";
// Sent by serverApi_ChangeUserName in place of an empty name. The two CreateUser methods send an
// empty name as it is.
constexpr const char* kDefaultUserName = "zu";

// Booleans travel as the integers 1 and 0.
Variant flag(bool value) {
    return Variant(value ? 1 : 0);
}

// Ids as one text of comma-joined decimal numbers: 3, 5 and 9 give "3,5,9"; none gives "".
Variant idList(const std::vector<int32_t>& ids) {
    std::string text;
    // Each number brings its own comma, so 3, 5 and 9 first give "3,5,9," and the last character
    // is then dropped. The emptiness test is needed because pop_back on an empty string is
    // undefined.
    for (int32_t id : ids) text += std::to_string(id) + ",";
    if (!text.empty()) text.pop_back();
    return Variant(std::move(text));
}

}  // namespace

ServerApiCalls* ServerApiCalls::_serverApiCalls = nullptr;

// Creates the object on first use. No lock guards the test, so the first call must not race with
// another one.
ServerApiCalls* ServerApiCalls::getInstance() {
    if (!_serverApiCalls) {
        _serverApiCalls = new ServerApiCalls();
        _serverApiCalls->Init();
    }
    return _serverApiCalls;
}

// Safe to call with no instance, since deleting null does nothing. Clearing the pointer lets the
// next getInstance build a new object; pointers fetched earlier are dangling from here on.
void ServerApiCalls::destroyInstance() {
    delete _serverApiCalls;
    _serverApiCalls = nullptr;
}

// Sets apiResultCode itself because initConnectResultData leaves that one alone; the review flag
// and the HTTP status are set by both.
void ServerApiCalls::Init() {
    isReview = false;
    apiResultCode = 0;
    httpStatusCode = 200;
    initConnectResultData();
}

// Guards the reset methods below: while requests are still queued, the codes are kept, so an error
// that belongs to a running batch is not wiped before someone has looked at it.
bool ServerApiCalls::transportIdle() const {
    return ServerCommunication::getInstance()->getDownLoadQueNum() == 0;
}

void ServerApiCalls::sendRequest(VariantMap request, std::string command) {
    // Raised before the request is queued, so its answer cannot lower the count first. Each way
    // out of inputResponseDatas and inputExchangeFailure takes one off again.
    ++workingCount;
    // Has to come before download: with this request in the queue the transport would no longer be
    // idle, and an old HTTP error would stay.
    resetHttpError();
    // Goes to the top level of the request, beside "data" and "session_id", and replaces a member
    // of that name if the caller put one there.
    request["app_version"] = appVersion;
    const std::string json = JsonConverter::getInstance()->createToJsonData(request);
    // The request text carries the account token, the session id and purchase receipts: never logged.
    engine::log("============================================");
    engine::log("Queue add This Request Data.");
    engine::log("============================================");
    // The increment comes first, so the number passed already counts this request and later
    // commands carry higher ones. inputResponseDatas compares such numbers to tell which of two
    // replies is newer, and keeps 0 for a reply without a number.
    ServerCommunication::getInstance()->download(getMainUrl() + command, json, ++sentCount);
}

// Sorts a reply into one of four cases: a server error, no result map, the review answer, or an
// ordinary result. Each case lowers workingCount once and raises either failedCount or
// answeredCount, so a new early return must do the same or the counts drift. The reply is taken by
// value because its members are moved out.
void ServerApiCalls::inputResponseDatas(VariantMap reply, uint64_t sequence) {
    const int resultCode = engine::valueOf(reply, "result_code").asInt();
    const int apiCode = engine::valueOf(reply, "api_code").asInt();
    // Taken before the error test, so a refused command updates the server time as well.
    serverTime = engine::valueOf(reply, "server_time").asInt();

    // An error leaves resultData and isResultReady as they were. The code is kept twice:
    // apiResultCode holds the latest one until it is reset, and connectResultData collects them
    // all together with the command's api code.
    if (resultCode != 0) {
        engine::log("ResponseError No.%d", resultCode);
        apiResultCode = resultCode;
        --workingCount;
        ++failedCount;
        connectResultData.push_back({resultCode, apiCode});
        return;
    }
    // The reply is ours: its result's members are moved into the accumulated result, not copied.
    const auto found = reply.find("result");
    // A missing result, or one that is a list or plain text, still counts as answered and raises
    // isResultReady, so code waiting for that flag goes on. What it then collects is whatever
    // earlier replies left.
    if (found == reply.end() || found->second.getType() != Variant::Type::MAP) {
        engine::log("This resultData is not valueMap");
        isResultReady = true;
        --workingCount;
        ++answeredCount;
        return;
    }
    VariantMap& result = found->second.asVariantMap();
    // The review answer is not merged and does not raise isResultReady, so a caller has to follow
    // it through isReview or the counters. From the next request on, getMainUrl picks the path by
    // the new flag.
    if (apiCode == kReviewApiCode) {
        isReview = engine::valueOf(result, "review").asBool();
        --workingCount;
        ++answeredCount;
        return;
    }
    for (auto& [name, value] : result) {
        // Looking up a new name creates the entry with 0, so the first reply to bring a member
        // passes. If command 7 wrote "info" and the reply to command 5 comes in late, 5 < 7 and
        // its "info" is skipped, while its other members are judged one by one. A reply numbered 0
        // is stored regardless and leaves the recorded number at 7.
        uint64_t& writer = memberSequence[name];
        if (sequence != 0 && sequence < writer) {
            engine::log("stale %s from an earlier command: kept the later one", name.c_str());
            continue;
        }
        if (sequence != 0) writer = sequence;
        // Replaces the whole member: maps or lists inside it are not merged with the earlier
        // value.
        resultData[name] = std::move(value);
    }
    // Read from the accumulated map, so an "info" left by an earlier reply counts again.
    const Variant& info = engine::valueOf(resultData, "info");
    // Without an "info" map the session id stays as it was, so replies that carry none do not end
    // the session.
    if (info.getType() == Variant::Type::MAP)
        sessionId = engine::valueOf(info.asVariantMap(), "session_id").asString();
    --workingCount;
    ++answeredCount;
    engine::log("end result");
    // Raised after the members and the session id are in place. It is raised even if all members
    // were stale, because the command has been answered.
    isResultReady = true;
}

// For an exchange that brought no usable reply: only the HTTP status and the counters change.
// isResultReady is not raised, so a caller waiting for a result has to watch httpStatusCode or
// failedCount too.
void ServerApiCalls::inputExchangeFailure(int32_t httpStatus) {
    httpStatusCode = httpStatus;
    --workingCount;
    ++failedCount;
}

// Hands out a copy and keeps the accumulated map, so members of earlier replies turn up again in
// the next call. Use takeResultData to collect and empty it in one step.
VariantMap ServerApiCalls::getResultData() {
    isResultReady = false;
    return resultData;
}

// Drops the members but neither lowers isResultReady nor forgets memberSequence: a late reply to
// an older command is still recognised as stale after the clearing.
void ServerApiCalls::resetResultData() {
    resultData.clear();
}

VariantMap ServerApiCalls::takeResultData() {
    isResultReady = false;
    VariantMap taken = std::move(resultData);
    // A moved-from map is valid but its content is unspecified, so it is cleared to be sure that
    // the next reply starts from an empty one.
    resultData.clear();
    return taken;
}

// Lets several users share one accumulated result, each taking just its own members. Names that
// are not there are skipped, so the caller must test what it gets. With two members stored, taking
// one leaves the other in place and isResultReady up; the flag falls when the map is empty.
engine::VariantMap ServerApiCalls::takeResultMembers(std::initializer_list<std::string_view> names) {
    engine::VariantMap taken;
    for (std::string_view name : names) {
        const auto found = resultData.find(name);
        if (found == resultData.end()) continue;
        // The value is moved out before the erase, which destroys the entry that found points to.
        taken[name] = std::move(found->second);
        resultData.erase(found);
    }
    if (resultData.empty()) isResultReady = false;
    return taken;
}

// Put together anew for each request, so a changed host or review flag applies from the next
// command on, while requests already queued keep the address they were given.
std::string ServerApiCalls::getMainUrl() const {
    return "http://" + GameServerSettings::getInstance().getGameServerHost() +
           (isReview ? kReviewApiPath : kApiPath);
}

void ServerApiCalls::resetHttpError() {
    if (transportIdle()) httpStatusCode = 200;
}

// Clears both codes or neither, depending on the queue. resetApiResultCode clears the server's
// code alone and resetHttpError the HTTP status alone.
void ServerApiCalls::resetApiResult() {
    if (!transportIdle()) return;
    apiResultCode = 0;
    httpStatusCode = 200;
}

void ServerApiCalls::resetApiResultCode() {
    if (transportIdle()) apiResultCode = 0;
}

// Starts over: empties the error list, the result and the transport's queue. It also drops the
// review flag, so requests go back to kApiPath until another review answer arrives. apiResultCode,
// sessionId and memberSequence are not touched.
void ServerApiCalls::initConnectResultData() {
    // Swapping with an empty temporary also releases the list's memory, which clear() would keep.
    std::vector<ConnectResultData>().swap(connectResultData);
    httpStatusCode = 200;
    isResultReady = false;
    resultData.clear();
    isReview = false;
    ServerCommunication::getInstance()->resetDownLoadQue();
}

void ServerApiCalls::showLogConnectResultData() const {
    // The cast is needed because %d expects an int and size() gives a size_t, which a printf-style
    // call does not convert.
    engine::log("-- showLogConnectResultData:%d --", static_cast<int>(connectResultData.size()));
    for (const ConnectResultData& entry : connectResultData) {
        engine::log("resultCode:%d apiCode:%d", entry.resultCode, entry.apiCode);
    }
}

std::string ServerApiCalls::getUserToken() const {
    std::string token = engine::UserDefault::getInstance()->getStringForKey("token");
    return token.empty() ? kNoToken : token;
}

std::string ServerApiCalls::Replace(std::string text, std::string search, std::string replacement) {
    // An empty search text is found at every position, so the loop below would not end.
    if (search.empty()) return text;
    // The search goes on behind the inserted text, so a replacement that contains the search text
    // is not replaced again: "a" to "aa" in "aba" gives "aabaa".
    for (size_t at = text.find(search); at != std::string::npos;
         at = text.find(search, at + replacement.size())) {
        text.replace(at, search.size(), replacement);
    }
    return text;
}

// The common way out for the commands. The command text becomes the last part of the URL, so its
// spelling is what counts; it differs from the method name in several places, such as GiveUpQuest
// or SendTutorial. The result handed back through the callers is that of callBackChatcher, and the
// server's answer arrives separately through inputResponseDatas.
bool ServerApiCalls::sendCommand(const char* command, VariantMap fields, Session session) {
    VariantMap request;
    // Without fields, "data" is left out altogether and not sent as an empty object.
    if (!fields.empty()) request["data"] = std::move(fields);
    // The id is copied now, so a command sent before the login reply has been read carries the
    // older one.
    if (session == Session::With) request["session_id"] = sessionId;
    sendRequest(std::move(request), command);
    return callBackChatcher();
}

// --- Account and login ----------------------------------------------------------------------------------

bool ServerApiCalls::serverApi_CheckReview() {
    // Sent without a session so that it can come before any login. Its answer is the one that sets
    // isReview.
    return sendCommand("CheckReview", {}, Session::Without);
}

bool ServerApiCalls::serverApi_Login_token() {
    engine::log("-- API Login token --");
    const std::string token = engine::UserDefault::getInstance()->getStringForKey("token");
    // With no stored token nothing is queued and no counter moves, so the false returned here is
    // the only sign; no reply will follow.
    if (token.empty()) {
        engine::log("token dont have.");
        return false;
    }
    // The token ends up two levels down, as data, then system_info, then token. The other logins
    // by device and by tarvessa_id use the same place with a different key.
    return sendCommand("Login", {{"system_info", VariantMap{{"token", token}}}}, Session::Without);
}

bool ServerApiCalls::serverApi_CreateUser_token(std::string user_name, std::string giant_name, int32_t year,
                                                int32_t month, int32_t user_gender) {
    engine::log("-- API CreateUser token --");
    // The token must have been stored beforehand: this method only reads it, whereas the uuid
    // variant makes its own id.
    const std::string token = engine::UserDefault::getInstance()->getStringForKey("token");
    if (token.empty()) {
        engine::log("token dont have ;;");
        return false;
    }
    // The birth year and month are taken and not sent; the profile input sends them on its own.
    return sendCommand("CreateUser",
                       {{"user_name", user_name},
                        {"giant_name", giant_name},
                        {"user_gender", user_gender},
                        {"system_info", VariantMap{{"token", token}}}},
                       Session::Without);
}

bool ServerApiCalls::serverApi_Login_uuid() {
    engine::log("-- API Login uuid --");
    std::string device = engine::UserDefault::getInstance()->getStringForKey("UUID");
    // Unlike the token login, this one goes out even when nothing is stored, under a fixed device
    // name.
    if (device.empty()) device = "dummy_user";
    return sendCommand("Login", {{"system_info", VariantMap{{"device_unique_identifier", device}}}},
                       Session::Without);
}

bool ServerApiCalls::serverApi_CreateUser_uuid(std::string user_name, std::string giant_name, int32_t year,
                                               int32_t month, int32_t user_gender) {
    engine::log("-- API CreateUser uuid --");
    // A fresh id on each call, replacing the stored one. It is written and flushed before the
    // request goes out, so serverApi_Login_uuid finds the same id even if the program ends before
    // the answer. A second call therefore asks for another user under another id.
    const std::string device = ServerCommunication::createUUID();
    engine::UserDefault::getInstance()->setStringForKey("UUID", device);
    engine::UserDefault::getInstance()->flush();
    return sendCommand("CreateUser",
                       {{"user_name", user_name},
                        {"giant_name", giant_name},
                        {"user_gender", user_gender},
                        {"year", year},
                        {"month", month},
                        {"system_info", VariantMap{{"device_unique_identifier", device}}}},
                       Session::Without);
}

bool ServerApiCalls::serverApi_LoginTarvessaId(std::string tarvessa_id) {
    engine::log("-- API Login TarvessoId --");
    return sendCommand("LoginTarvessaId", {{"system_info", VariantMap{{"tarvessa_id", tarvessa_id}}}},
                       Session::Without);
}

// Here the id lies directly in "data", not inside system_info as in the other logins.
bool ServerApiCalls::serverApi_LoginWebID(std::string web_id) {
    return sendCommand("LoginWebId", {{"web_id", web_id}});
}

// --- Profile, settings and master data -------------------------------------------------------------------

bool ServerApiCalls::serverApi_GetPlayerStatus() {
    return sendCommand("GetPlayerStatus", {});
}

bool ServerApiCalls::serverApi_ChangeUserName(std::string user_name) {
    return sendCommand("ChangeUserName", {{"user_name", user_name.empty() ? kDefaultUserName : user_name}});
}

bool ServerApiCalls::serverApi_ChangeGiantName(std::string giant_name) {
    return sendCommand("ChangeGiantName", {{"giant_name", giant_name}});
}

bool ServerApiCalls::serverApi_SetBirthday(int32_t year, int32_t month) {
    return sendCommand("SetBirthday", {{"year", year}, {"month", month}});
}

bool ServerApiCalls::serverApi_CheckNGWord(std::string word) {
    engine::log("NGword:%s", word.c_str());
    return sendCommand("CheckNgWord", {{"word", word}});
}

bool ServerApiCalls::serverApi_GetMasterData(std::string master_data_name) {
    return sendCommand("GetMasterData", {{"master_data_name", master_data_name}});
}

bool ServerApiCalls::serverApi_GetSystemConfig() {
    return sendCommand("GetSystemConfig", {});
}

bool ServerApiCalls::serverApi_GetUserConfig() {
    return sendCommand("GetUserConfig", {});
}

// The three settings go out as the integers given; there is no range check and no conversion
// through flag.
bool ServerApiCalls::serverApi_SetUserConfig(int32_t param_bgm, int32_t param_sound,
                                             int32_t param_operation_help) {
    return sendCommand("SetUserConfig", {{"param_bgm", param_bgm},
                                         {"param_sound", param_sound},
                                         {"param_operation_help", param_operation_help}});
}

// --- Quest, continue, recovery and bingo ----------------------------------------------------------------

bool ServerApiCalls::serverApi_StartQuest(int32_t stage, int32_t floor, int32_t assistant_user_id,
                                          int32_t pattern_no) {
    return sendCommand("StartQuest", {{"stage", stage},
                                      {"floor", floor},
                                      {"assistant_user_id", assistant_user_id},
                                      {"pattern_no", pattern_no}});
}

// The three lists travel as one text each: ids 3 and 5 become "3,5", a repeated id is repeated,
// and an empty list is still sent, as "". stb becomes 1 or 0.
bool ServerApiCalls::serverApi_GetQuestResult(int32_t stage, int32_t floor, int32_t exp, int32_t gold,
                                              std::vector<int32_t> treasure_box,
                                              std::vector<int32_t> animal_capsule,
                                              std::vector<int32_t> plant_capsule, bool stb) {
    return sendCommand("GetQuestResult", {{"stage", stage},
                                          {"floor", floor},
                                          {"exp", exp},
                                          {"gold", gold},
                                          {"stb", flag(stb)},
                                          {"treasure_box", idList(treasure_box)},
                                          {"animal_capsule", idList(animal_capsule)},
                                          {"plant_capsule", idList(plant_capsule)}});
}

// Sends the experience and gold but none of the id lists that serverApi_GetQuestResult has.
bool ServerApiCalls::serverApi_GiveUpResult(int32_t stage, int32_t floor, int32_t exp, int32_t gold) {
    return sendCommand("GiveUpQuest", {{"stage", stage}, {"floor", floor}, {"exp", exp}, {"gold", gold}});
}

// The JSON name "continue" is a C++ keyword, hence the different parameter name.
bool ServerApiCalls::serverApi_SendContinueResult(int32_t stage, int32_t floor, bool isContinue,
                                                  int32_t type) {
    return sendCommand("SendContinueResult",
                       {{"stage", stage}, {"floor", floor}, {"continue", flag(isContinue)}, {"type", type}});
}

bool ServerApiCalls::serverApi_GetBonusItem(int32_t bonus_item_id) {
    return sendCommand("GetBonusItem", {{"bonus_item_id", bonus_item_id}});
}

bool ServerApiCalls::serverApi_SendStaminaResult(int32_t recovery, int32_t type) {
    return sendCommand("SendStaminaResult", {{"recovery", recovery}, {"type", type}});
}

bool ServerApiCalls::serverApi_ExtensionStamina(int32_t add_stamina_num, int32_t use_stone_num) {
    return sendCommand("ExtensionStamina",
                       {{"add_stamina_num", add_stamina_num}, {"use_stone_num", use_stone_num}});
}

bool ServerApiCalls::serverApi_GetEvent() {
    return sendCommand("GetEvent", {});
}

bool ServerApiCalls::serverApi_GetCheckBingo(int32_t event_id) {
    return sendCommand("GetAndCheckBingo", {{"event_id", event_id}});
}

bool ServerApiCalls::serverApi_ResetBingo(int32_t event_id, int32_t lv) {
    return sendCommand("ResetBingo", {{"event_id", event_id}, {"lv", lv}});
}

// Bingo quests are addressed by event, stage and dungeon, where serverApi_StartQuest uses stage
// and floor.
bool ServerApiCalls::serverApi_StartQuestBingo(int32_t event_id, int32_t stage, int32_t dungeon,
                                               int32_t assistant_user_id, int32_t pattern_no) {
    return sendCommand("StartQuestBingo", {{"event_id", event_id},
                                           {"stage", stage},
                                           {"dungeon", dungeon},
                                           {"assistant_user_id", assistant_user_id},
                                           {"pattern_no", pattern_no}});
}

// The quest result of the bingo mode: the same lists and flag as serverApi_GetQuestResult, no
// floor, and the members of data copied one to one. The text keys are the names on the wire,
// including the leading underscore of "_gold_secret_block", so renaming a struct member must not
// change its key.
bool ServerApiCalls::serverApi_GetQuestResultBingo(int32_t stage, int32_t exp, int32_t gold,
                                                   std::vector<int32_t> treasure_box,
                                                   std::vector<int32_t> animal_capsule,
                                                   std::vector<int32_t> plant_capsule, bool stb,
                                                   QuestResultBingoData data) {
    return sendCommand("GetQuestResultBingo", {{"stage", stage},
                                               {"exp", exp},
                                               {"gold", gold},
                                               {"stb", flag(stb)},
                                               {"treasure_box", idList(treasure_box)},
                                               {"animal_capsule", idList(animal_capsule)},
                                               {"plant_capsule", idList(plant_capsule)},
                                               {"event_id", data.event_id},
                                               {"lv", data.lv},
                                               {"dungeon", data.dungeon},
                                               {"mana", data.mana},
                                               {"magic", data.magic},
                                               {"damage", data.damage},
                                               {"recover", data.recover},
                                               {"block", data.block},
                                               {"hard_block", data.hard_block},
                                               {"fire_block", data.fire_block},
                                               {"thunder_block", data.thunder_block},
                                               {"ice_block", data.ice_block},
                                               {"sp_block", data.sp_block},
                                               {"_gold_secret_block", data._gold_secret_block}});
}

// Neither the event nor the dungeon is sent here, in contrast to the start and the result of a
// bingo quest.
bool ServerApiCalls::serverApi_GiveUpQuestBingo(int32_t stage, int32_t exp, int32_t gold) {
    return sendCommand("GiveUpQuestBingo", {{"stage", stage}, {"exp", exp}, {"gold", gold}});
}

// --- Items, shop, diamonds and customisation ------------------------------------------------------------

bool ServerApiCalls::serverApi_GetItemList() {
    return sendCommand("GetItemList", {});
}

bool ServerApiCalls::serverApi_BuyItem(int32_t shop_id, int32_t buy_count) {
    return sendCommand("BuyItem", {{"shop_id", shop_id}, {"buy_count", buy_count}});
}

bool ServerApiCalls::serverApi_SellItem(int32_t user_item_id, int32_t sell_count) {
    return sendCommand("SellItem", {{"user_item_id", user_item_id}, {"sell_count", sell_count}});
}

bool ServerApiCalls::serverApi_UseItem(int32_t user_item_id) {
    return sendCommand("UseItem", {{"user_item_id", user_item_id}});
}

bool ServerApiCalls::serverApi_UseStone(int32_t use_type) {
    return sendCommand("UseStone", {{"use_type", use_type}});
}

bool ServerApiCalls::serverApi_BuyStone_Android(int32_t shop_id, std::string purchase_info,
                                                std::string signature) {
    // Logs the number before the shift below: shop_id 3 is logged as 3 and sent as 1003.
    // serverApi_BuyStone_Ios uses the same command but sends 3 unchanged, with a receipt in place
    // of purchase_info and signature.
    engine::log("shopId = %d", shop_id);
    // The JSON writer escapes the receipt, so the server reads back exactly the store's text.
    return sendCommand("BuyStone", {{"shop_id", shop_id + 1000},
                                    {"purchase_info", purchase_info},
                                    {"signature", signature},
                                    {"debug_flag", 0}});
}

bool ServerApiCalls::serverApi_BuyStone_Ios(int32_t shop_id, std::string receipt) {
    return sendCommand("BuyStone", {{"shop_id", shop_id}, {"receipt", receipt}, {"debug_flag", 0}});
}

bool ServerApiCalls::serverApi_GetPurchaseItem() {
    return sendCommand("GetPurchaseItem", {{"device_type", 2}});
}

bool ServerApiCalls::serverApi_GetPurchaseHistory() {
    return sendCommand("GetPurchaseHistory", {});
}

bool ServerApiCalls::serverApi_GetAdItem() {
    return sendCommand("GetAdItem", {});
}

bool ServerApiCalls::serverApi_GetCustomizeUser() {
    return sendCommand("GetCustomizeUser", {});
}

bool ServerApiCalls::serverApi_ChangeCustomizeUser(int32_t avatar_id, int32_t user_gender) {
    return sendCommand("ChangeCustomizeUser", {{"avatar_id", avatar_id}, {"user_gender", user_gender}});
}

bool ServerApiCalls::serverApi_GetCustomizeGiant() {
    return sendCommand("GetCustomizeGiant", {});
}

bool ServerApiCalls::serverApi_ChangeCustomizeGiant(int32_t user_armor_id, int32_t pattern_no) {
    return sendCommand("ChangeCustomizeGiant",
                       {{"user_armor_id", user_armor_id}, {"pattern_no", pattern_no}});
}

// --- World, towns, animals, plants and harvest -----------------------------------------------------------

bool ServerApiCalls::serverApi_GetUserWorld(int32_t target_id, int32_t town_id) {
    // town_id is sent even when it is 0, while target_id is left out then: target 0 with town 2
    // sends town_id alone, and target 7 with town 0 sends both.
    VariantMap fields{{"town_id", town_id}};
    // 0 is the player's own world, asked for without a target.
    if (target_id != 0) fields["target_id"] = target_id;
    return sendCommand("GetUserWorld", std::move(fields));
}

bool ServerApiCalls::serverApi_GetUserWorld(int32_t target_id) {
    return serverApi_GetUserWorld(target_id, 0);
}

bool ServerApiCalls::serverApi_GetUserAnimalPlant(int32_t type) {
    return sendCommand("GetUserAnimalPlant", {{"type", type}});
}

bool ServerApiCalls::serverApi_GetLibraryList(int32_t type) {
    return sendCommand("GetLibraryList", {{"type", type}});
}

bool ServerApiCalls::serverApi_SendProtectAnimal(int32_t pattern_no, int32_t slot_no,
                                                 int32_t user_animal_id) {
    return sendCommand(
        "SendProtectAnimal",
        {{"pattern_no", pattern_no}, {"slot_no", slot_no}, {"user_animal_id", user_animal_id}});
}

bool ServerApiCalls::serverApi_ReleaseAnimal(int32_t animal_id, int32_t num, int32_t stage) {
    return sendCommand("ReleaseAnimal", {{"animal_id", animal_id}, {"num", num}, {"stage", stage}});
}

bool ServerApiCalls::serverApi_ReleasePlant(int32_t plant_id, int32_t stage, int32_t block,
                                            int32_t position) {
    return sendCommand("ReleasePlant",
                       {{"plant_id", plant_id}, {"stage", stage}, {"block", block}, {"position", position}});
}

// Carries the same four fields as serverApi_ReleasePlant; the command name alone tells the server
// which of the two is meant.
bool ServerApiCalls::serverApi_ReplacePlant(int32_t plant_id, int32_t stage, int32_t block,
                                            int32_t position) {
    return sendCommand("ReplacePlant",
                       {{"plant_id", plant_id}, {"stage", stage}, {"block", block}, {"position", position}});
}

bool ServerApiCalls::serverApi_SetTownClear(int32_t stage) {
    return sendCommand("SetTownClear", {{"stage", stage}});
}

bool ServerApiCalls::serverApi_CheckHarvest() {
    return sendCommand("CheckHarvest", {});
}

bool ServerApiCalls::serverApi_GetHarvestHistory() {
    return sendCommand("GetHarvestHistory", {});
}

bool ServerApiCalls::serverApi_GetHarvestResult(int32_t stage) {
    return sendCommand("GetHarvestResult", {{"stage", stage}});
}

// Source and destination are each a pair of town and block, and the object is named by id and type
// together.
bool ServerApiCalls::serverApi_MoveBlock(int32_t src_town_id, int32_t src_block_id, int32_t dst_town_id,
                                         int32_t dst_block_id, int32_t object_id, int32_t object_type) {
    return sendCommand("MoveBlock", {{"src_town_id", src_town_id},
                                     {"src_block_id", src_block_id},
                                     {"dst_town_id", dst_town_id},
                                     {"dst_block_id", dst_block_id},
                                     {"object_id", object_id},
                                     {"object_type", object_type}});
}

// The key is spelled "dat_stage" here and in serverApi_MovePlant, unlike the "dst_" names of
// MoveBlock. It is part of the request, so correcting the spelling on this side alone would change
// the field sent.
bool ServerApiCalls::serverApi_MoveAnimal(int32_t user_animal_id, int32_t dat_stage) {
    return sendCommand("MoveAnimal", {{"user_animal_id", user_animal_id}, {"dat_stage", dat_stage}});
}

bool ServerApiCalls::serverApi_MovePlant(int32_t user_plant_id, int32_t dat_stage, int32_t dat_block) {
    return sendCommand(
        "MovePlant", {{"user_plant_id", user_plant_id}, {"dat_stage", dat_stage}, {"dat_block", dat_block}});
}

bool ServerApiCalls::serverApi_GetWarehouseList() {
    return sendCommand("GetWarehouseList", {});
}

// Storing names the animal by user_animal_id, while serverApi_OutWarehouseAnimal asks by animal_id
// and adds a stage. The two ids are separate fields and must not be swapped.
bool ServerApiCalls::serverApi_InWarehouseAnimal(int32_t user_animal_id, int32_t count) {
    return sendCommand("InWarehouseAnimal", {{"user_animal_id", user_animal_id}, {"count", count}});
}

bool ServerApiCalls::serverApi_InWarehousePlant(int32_t user_plant_id) {
    return sendCommand("InWarehousePlant", {{"user_plant_id", user_plant_id}});
}

bool ServerApiCalls::serverApi_OutWarehouseAnimal(int32_t animal_id, int32_t count, int32_t stage) {
    return sendCommand("OutWarehouseAnimal", {{"animal_id", animal_id}, {"count", count}, {"stage", stage}});
}

// Taken out by plant_id and growth, whereas serverApi_InWarehousePlant stores by user_plant_id
// alone.
bool ServerApiCalls::serverApi_OutWarehousePlant(int32_t plant_id, int32_t stage, int32_t block,
                                                 int32_t growth) {
    return sendCommand("OutWarehousePlant",
                       {{"plant_id", plant_id}, {"stage", stage}, {"block", block}, {"growth", growth}});
}

// Has no stage, which is what sets its fields apart from serverApi_ReleaseAnimal.
bool ServerApiCalls::serverApi_ReleaseAnimalFromWarehouse(int32_t animal_id, int32_t num) {
    return sendCommand("ReleaseAnimalFromWarehouse", {{"animal_id", animal_id}, {"num", num}});
}

bool ServerApiCalls::serverApi_ReleasePlantFromWarehouse(int32_t plant_id, int32_t growth, int32_t num) {
    return sendCommand("ReleasePlantFromWarehouse",
                       {{"plant_id", plant_id}, {"growth", growth}, {"num", num}});
}

// --- Friends, mail, login bonus and tutorial -------------------------------------------------------------

bool ServerApiCalls::serverApi_GetFriendList() {
    return sendCommand("GetFriendList", {});
}

bool ServerApiCalls::serverApi_SendFriendRequest(int32_t user_id) {
    return sendCommand("SendFriendRequest", {{"user_id", user_id}});
}

// The command is RemoveFriend. This method and the accept, reject and denied ones send their
// number as "id", while serverApi_SendFriendRequest sends "user_id".
bool ServerApiCalls::serverApi_RemoveFriendRequest(int32_t id) {
    return sendCommand("RemoveFriend", {{"id", id}});
}

bool ServerApiCalls::serverApi_AcceptFriendRequest(int32_t id) {
    return sendCommand("AcceptFriendRequest", {{"id", id}});
}

bool ServerApiCalls::serverApi_RejectFriendRequest(int32_t id) {
    return sendCommand("RejectFriendRequest", {{"id", id}});
}

// A command of its own beside RejectFriendRequest, although both send the same single field.
bool ServerApiCalls::serverApi_DeniedFriendRequest(int32_t id) {
    return sendCommand("DeniedFriendRequest", {{"id", id}});
}

bool ServerApiCalls::serverApi_SearchUser(int32_t user_id) {
    return sendCommand("SearchUser", {{"user_id", user_id}});
}

bool ServerApiCalls::serverApi_GetRandomUser(int32_t user_num) {
    return sendCommand("GetRandomUser", {{"user_num", user_num}});
}

bool ServerApiCalls::serverApi_SetFriendAnimal(int32_t animal_id) {
    return sendCommand("SetFriendAnimal", {{"animal_id", animal_id}});
}

// The key keeps the spelling "oppoenent_user_id", and the command has a capital L that the method
// name lacks; both are sent exactly as written.
bool ServerApiCalls::serverApi_AddBlacklist(int32_t oppoenent_user_id) {
    return sendCommand("AddBlackList", {{"oppoenent_user_id", oppoenent_user_id}});
}

bool ServerApiCalls::serverApi_RemoveBlacklist(int32_t id) {
    return sendCommand("RemoveBlackList", {{"id", id}});
}

// The page number goes out as given, with no shift between counting from 0 and from 1;
// serverApi_GetMailBoxList does the same.
bool ServerApiCalls::serverApi_GetPresentBoxList(int32_t page, int32_t category) {
    return sendCommand("GetPresentBoxList", {{"page", page}, {"category", category}});
}

bool ServerApiCalls::serverApi_GetMailBoxList(int32_t page) {
    return sendCommand("GetMailBoxList", {{"page", page}});
}

// is_all and stb are integers here and are sent unchanged, unlike the bool stb of the quest
// results, which flag turns into 1 or 0. A caller has to pass the number it wants the server to
// see.
bool ServerApiCalls::serverApi_OpenMail(int32_t mail_id, int32_t page, int32_t category, int32_t is_all,
                                        int32_t stage, int32_t stb) {
    return sendCommand("OpenMail", {{"mail_id", mail_id},
                                    {"page", page},
                                    {"category", category},
                                    {"is_all", is_all},
                                    {"stage", stage},
                                    {"stb", stb}});
}

bool ServerApiCalls::serverApi_SetReadMail(int32_t mail_id) {
    return sendCommand("SetReadMail", {{"mail_id", mail_id}});
}

bool ServerApiCalls::serverApi_GetLoginBonus() {
    return sendCommand("GetLoginBonus", {});
}

bool ServerApiCalls::serverApi_GetTotalLoginBonus() {
    return sendCommand("GetTotalLoginBonus", {});
}

// Reports a tutorial_step under the command SendTutorial; serverApi_SetWordTutorial sends a
// tutorial_id under a command of its own.
bool ServerApiCalls::serverApi_UpdateTutorial(int32_t tutorial_step) {
    return sendCommand("SendTutorial", {{"tutorial_step", tutorial_step}});
}

bool ServerApiCalls::serverApi_SetWordTutorial(int32_t tutorial_id) {
    return sendCommand("SetWordTutorial", {{"tutorial_id", tutorial_id}});
}
