// The player manager's stored settings (first login, data versions, daily notice, rewarded video), the
// dates it reads from the server's clock in local time, and the user configuration.
#include <algorithm>
#include <cstdint>
#include <ctime>

#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/system/UserDefault.h"
#include "net/ServerApiCalls.h"

using engine::UserDefault;
using engine::valueOf;

namespace {

constexpr const char* kFirstLoginKey = "isFisrtLogin";
constexpr const char* kMasterDataVersionKey = "masterDataVersion";
constexpr const char* kPolicyDataVersionKey = "policyDataVersion";
constexpr const char* kAdMobWatchedKey = "admob_watched_time_stamp";
constexpr const char* kNotificationKey = "isShowNotification";
// Stored in place of a day. It can't equal the month/day text that checkNotification compares, so
// it also replaces a day stored earlier.
constexpr const char* kNotificationNotShown = "notShow";

// Reads the time in the device's time zone. localtime_r fills the struct given to it, where
// localtime would return a shared buffer.
std::tm localTimeOf(int time) {
    const std::time_t seconds = time;
    std::tm broken{};
    localtime_r(&seconds, &broken);
    return broken;
}

// The server's version differs from the stored one, or neither has ever been set.
bool needsUpdate(const engine::VariantMap& user, const char* userKey, const std::string& stored,
                 const char* empty) {
    const std::string server = valueOf(user, userKey).asString();
    // The second test matters when both sides hold the marker: they are equal, yet an update is
    // still due.
    return server != stored || server == empty;
}

}  // namespace

bool PlayerManager::getIsFirstLogin() const {
    return UserDefault::getInstance()->getStringForKey(kFirstLoginKey).empty();
}

bool PlayerManager::checkIsNewUser() const {
    return player != nullptr && valueOf(player->playerParam.info, "is_new_user").asBool();
}

bool PlayerManager::checkUpdateMasterData() const {
    if (player == nullptr) return true;
    return needsUpdate(player->playerParam.user_info, "master_data_version", masterDataVersion,
                       "masterDataEmpty");
}

// Writes the version in three places: the member that checkUpdateMasterData compares, the device's
// store, and the user row that holds the server's side. As both compared values are then equal,
// the next check asks for no update, unless the version is the empty marker itself.
void PlayerManager::setIsUpdateMasterData(const std::string& version) {
    masterDataVersion = version;
    UserDefault::getInstance()->setStringForKey(kMasterDataVersionKey, version);
    if (player != nullptr) player->playerParam.user_info["master_data_version"] = version;
}

bool PlayerManager::checkUpdatePolicyData() const {
    if (player == nullptr) return true;
    return needsUpdate(player->playerParam.user_info, "policy_version", policyDataVersion, "policyDataEmpty");
}

// Keeps the same three copies in step for the policy version, which checkUpdatePolicyData
// compares.
void PlayerManager::setIsUpdatePolicyData(const std::string& version) {
    policyDataVersion = version;
    UserDefault::getInstance()->setStringForKey(kPolicyDataVersionKey, version);
    if (player != nullptr) player->playerParam.user_info["policy_version"] = version;
}

bool PlayerManager::checkNotification() const {
    std::string now;
    changeUnixtimestampToDatatime(ServerApiCalls::getInstance()->serverTime, now);
    // The text starts with month/day, so its first five characters, such as 03/07, are the day
    // without the time. setNotification stores the same cut, and the two must stay alike for the
    // comparison to work.
    const std::string today = now.substr(0, 5);
    if (UserDefault::getInstance()->getStringForKey(kNotificationKey) == today) return false;
    return !isNotificationClosed;
}

void PlayerManager::setNotification(bool hideToday) {
    if (hideToday) {
        std::string now;
        changeUnixtimestampToDatatime(ServerApiCalls::getInstance()->serverTime, now);
        UserDefault::getInstance()->setStringForKey(kNotificationKey, now.substr(0, 5));
    } else {
        UserDefault::getInstance()->setStringForKey(kNotificationKey, kNotificationNotShown);
        // Unlike the stored day, this flag does not lapse when the date changes: checkNotification
        // stays false for as long as it is set.
        isNotificationClosed = true;
    }
}

void PlayerManager::setTimeWatchedAdmob(int time) {
    UserDefault::getInstance()->setIntegerForKey(kAdMobWatchedKey, time);
}

bool PlayerManager::checkAdMobCanWatch(int now) const {
    const int64_t watched = UserDefault::getInstance()->getIntegerForKey(kAdMobWatchedKey);
    // The subtraction is done in 64 bits so that it can't overflow. The comparison is strict:
    // exactly kAdMobIntervalSeconds after the stored time is still too early.
    return int64_t{now} - watched > kAdMobIntervalSeconds;
}

void PlayerManager::changeUnixtimestampToDatatime(int time, std::string& out) const {
    const std::tm broken = localTimeOf(time);
    char text[32] = {};
    std::strftime(text, sizeof text, "%m/%d %H:%M:%S", &broken);
    out = text;
}

int PlayerManager::getTimeStampYear(int time) const {
    return localTimeOf(time).tm_year + 1900;
}

int PlayerManager::getPlayerAge(int time) const {
    if (player == nullptr) return 0;
    const std::tm now = localTimeOf(time);
    const int64_t birthYear = valueOf(player->playerParam.user_info, "year").asInt();
    // The profile's birth month is 1-based; before it comes round this year, the birthday is still ahead.
    const int birthMonth = valueOf(player->playerParam.user_info, "month").asInt();
    const int month = now.tm_mon + 1;
    // Only the year and month count, not the day. For a birth in month 6 of 2000, May 2020 gives
    // 2020 - 2000 - 1 = 19, and the whole of June 2020 gives 20. The 64-bit sum and the clamp
    // below cover any year the profile may hold.
    const int64_t age = int64_t{now.tm_year} + 1900 - birthYear - (month < birthMonth ? 1 : 0);
    return static_cast<int>(std::clamp<int64_t>(age, INT32_MIN, INT32_MAX));
}

bool PlayerManager::checkReservationGift(int time) const {
    std::tm cutOff{};
    // A tm struct counts years from 1900 and months from 0, hence the subtractions here and in the
    // next line.
    cutOff.tm_year = 2016 - 1900;
    cutOff.tm_mon = 11 - 1;
    cutOff.tm_mday = 17;
    cutOff.tm_hour = 23;
    cutOff.tm_min = 59;
    cutOff.tm_sec = 59;
    // A negative value lets mktime work out whether daylight saving applies at that local time; 0
    // would assert standard time.
    cutOff.tm_isdst = -1;
    // The cut-off second itself still qualifies. As mktime reads the struct in local time, the
    // moment it stands for depends on the device's time zone.
    return static_cast<std::time_t>(time) <= std::mktime(&cutOff);
}

// Changes the record in memory only; nothing goes to UserDefault here.
void PlayerManager::setUserConfigs(int bgm, int sound, int operationHelp) {
    if (player == nullptr) return;
    engine::VariantMap& config = player->playerParam.user_config_info;
    config["param_bgm"] = bgm;
    config["param_sound"] = sound;
    config["param_operation_help"] = operationHelp;
}

int PlayerManager::getUserConfig(UserConfigType type) const {
    if (player == nullptr) return 0;
    const engine::VariantMap& config = player->playerParam.user_config_info;
    switch (type) {
        case UserConfigType::Bgm:
            return valueOf(config, "param_bgm").asInt();
        case UserConfigType::Sound:
            return valueOf(config, "param_sound").asInt();
        case UserConfigType::OperationHelp:
            return valueOf(config, "param_operation_help").asInt();
    }
    // Reached only for a value outside the enumerators handled above.
    return 0;
}

bool PlayerManager::checkAppVersion(const std::string& version) const {
    const std::string current = player != nullptr ? player->playerParam.playerVersion : std::string();
    engine::log("verPlayer:%s verApp:%s", current.c_str(), version.c_str());
    return current == version;
}

void PlayerManager::updateAppVersion(const std::string& version) {
    if (player != nullptr) player->playerParam.playerVersion = version;
}
