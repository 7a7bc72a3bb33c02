#pragma once
// The members of a reply's "result" that show a stored part of an account ("user_info", "user_item_info",
// "world_plant_info", ...), each built the same way whichever command returns it. The command table names
// the parts each command returns; handlers add the members that belong to one command only.
#include <string_view>
#include <vector>

#include "server/CommandContext.h"

namespace loopback {

enum class ReplyPart {
    Info,
    UserInfo,
    UserStageInfo,
    UserItemInfo,
    ShopInfo,
    UserAnimalInfo,
    UserPlantInfo,
    AnimalLibraryInfo,
    PlantLibraryInfo,
    WorldAnimalInfo,
    WorldPlantInfo,
    TownClearInfo,
    WarehouseAnimalInfo,
    WarehousePlantInfo,
    CustomizeUserInfo,
    UserCostumeInfo,
    CustomizeGiantInfo,
    UserArmorInfo,
    WordTutorialInfo,
    UserConfigInfo,
    FriendInfo,
    FriendRequestInfo,
    FriendRequestedInfo,
    BlacklistInfo,
    MailInfo,
    PurchaseInfo,
    PurchaseItem,
    HarvestCheckInfo,
    HarvestHistoryInfo,
    EventInfo,
    BingoInfo,
    BingoPanelInfo,
    BingoPrizeInfo,
    SystemConfig,
};

// The reply key of a part.
std::string_view replyPartKey(ReplyPart part);
// Adds the parts for the context's subject (or its account); nothing without an account.
void addReplyParts(CommandContext& context, const std::vector<ReplyPart>& parts);
// A user as other players see it in a search or among the random users.
json::Value publicUserRow(const Account& user, const MasterData& master, json::Allocator& a);

}  // namespace loopback
