/*
 * Holds a fixed list of command names; commandOfUrl cuts a URL down to the name that isRead looks
 * up there.
 */
#include "net/ServerCommands.h"

#include <algorithm>
#include <array>

namespace ServerCommands {

namespace {

using namespace std::string_view_literals;

constexpr std::array kReads = {
    "CheckReview"sv,       "Login"sv,
    "LoginTarvessaId"sv,   "GetPlayerStatus"sv,
    "CheckNgWord"sv,       "GetMasterData"sv,
    "GetSystemConfig"sv,   "GetUserConfig"sv,
    "GetEvent"sv,          "GetItemList"sv,
    "GetPurchaseItem"sv,   "GetPurchaseHistory"sv,
    "GetCustomizeUser"sv,  "GetCustomizeGiant"sv,
    "GetUserWorld"sv,      "GetUserAnimalPlant"sv,
    "GetLibraryList"sv,    "CheckHarvest"sv,
    "GetWarehouseList"sv,  "GetFriendList"sv,
    "SearchUser"sv,        "GetRandomUser"sv,
    "GetPresentBoxList"sv, "GetMailBoxList"sv,
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const std::string_view> reads() {
    return kReads;
}

// Exact, case-sensitive match: "Login" is found, "login" or a whole URL is not.
bool isRead(std::string_view command) {
    return std::find(kReads.begin(), kReads.end(), command) != kReads.end();
}

// "a/b/Login" gives "Login"; a trailing slash gives an empty view. The result points into url's
// characters, which must outlive it.
std::string_view commandOfUrl(std::string_view url) {
    const size_t slash = url.rfind('/');
    return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

}  // namespace ServerCommands
