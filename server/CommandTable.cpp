/*
 * Builds the table that ties each command name to its handler, api code, session and change flags
 * and reply parts. buildTable() lists the rows with 0 where a code is still due, then fills the
 * zeros from the row positions. all() runs it on the first call and returns that same table from
 * then on, and find() scans it by name. The rows do not change after that, so readers can share
 * them without a lock. The order of the rows is part of the result: moving one can change the
 * codes of others.
 */
#include "server/CommandTable.h"

#include "server/ResultCode.h"
#include "server/commands/CommandHandlers.h"

namespace loopback {

namespace {

using P = ReplyPart;
namespace h = commands;

// Names for the two bool columns of a row, session first and changes second. The compiler cannot
// tell the columns apart: kReads, kSession would compile and mean a command that needs no session
// and changes accounts.
constexpr bool kSession = true;
constexpr bool kNoSession = false;
// The row, not the handler, says whether the accounts file is written after a success. A handler
// that begins to change stored accounts therefore needs its row switched from kReads to kChanges,
// or its change is not written on its account.
constexpr bool kChanges = true;
constexpr bool kReads = false;

// Copied into the rows of Login, CreateUser and LoginTarvessaId; LoginWebId, which runs inside a
// session, lists only P::Info. This vector and the two below are built during the program's static
// initialisation, so all() must not be called from a static initialiser in another source file: it
// could copy them before they exist.
const std::vector<ReplyPart> kLoginParts = {
    P::Info, P::UserInfo, P::UserStageInfo, P::WordTutorialInfo, P::UserConfigInfo, P::TownClearInfo};
// Shared by GetQuestResult and GetQuestResultBingo, so a part added here shows up in both replies.
// The commands that give up a quest have shorter lists of their own.
const std::vector<ReplyPart> kRunParts = {P::UserInfo,       P::UserStageInfo, P::UserItemInfo,
                                          P::UserAnimalInfo, P::UserPlantInfo, P::WorldAnimalInfo,
                                          P::WorldPlantInfo};
// Shared by GetHarvestHistory and GetHarvestResult. CheckHarvest has its own list, without the
// history and the world's plants.
const std::vector<ReplyPart> kHarvestParts = {P::HarvestHistoryInfo, P::HarvestCheckInfo, P::UserInfo,
                                              P::WorldPlantInfo};

// The api codes number the commands in this order; the review check's answer carries its own.
std::vector<CommandEntry> buildTable() {
    // The columns follow the field order of CommandEntry: name, code, session, changes, handler,
    // parts. A 0 as the code is a placeholder that the loop below replaces. An empty parts list,
    // as for CheckNgWord or SearchUser, means that the reply gets no stored parts, so whatever it
    // should carry has to come from the handler. Rows with h::readOnly differ from one another
    // only in name, code and parts. GetPresentBoxList and GetMailBoxList are one handler with the
    // same parts under two names, and still get two codes. New commands belong at the end, where
    // they leave the existing codes alone.
    std::vector<CommandEntry> table = {
        // Accounts and login.
        {"CheckReview", kReviewApiCode, kNoSession, kReads, h::checkReview, {}},
        {"Login", 0, kNoSession, kReads, h::login, kLoginParts},
        {"CreateUser", 0, kNoSession, kChanges, h::createUser, kLoginParts},
        {"LoginTarvessaId", 0, kNoSession, kReads, h::loginTarvessaId, kLoginParts},
        {"LoginWebId", 0, kSession, kChanges, h::loginWebId, {P::Info}},
        // Profile, settings and master data.
        {"GetPlayerStatus", 0, kSession, kReads, h::readOnly, {P::UserInfo}},
        {"ChangeUserName", 0, kSession, kChanges, h::changeUserName, {P::UserInfo}},
        {"ChangeGiantName", 0, kSession, kChanges, h::changeGiantName, {P::UserInfo}},
        {"SetBirthday", 0, kSession, kChanges, h::setBirthday, {P::UserInfo}},
        {"CheckNgWord", 0, kSession, kReads, h::checkNgWord, {}},
        {"GetMasterData", 0, kSession, kReads, h::getMasterData, {}},
        {"GetSystemConfig", 0, kSession, kReads, h::readOnly, {P::SystemConfig}},
        {"GetUserConfig", 0, kSession, kReads, h::readOnly, {P::UserConfigInfo}},
        {"SetUserConfig", 0, kSession, kChanges, h::setUserConfig, {P::UserConfigInfo}},
        // Quests, continue, recovery and bingo.
        {"StartQuest", 0, kSession, kChanges, h::startQuest, {P::UserInfo, P::UserStageInfo}},
        {"GetQuestResult", 0, kSession, kChanges, h::getQuestResult, kRunParts},
        {"GiveUpQuest", 0, kSession, kChanges, h::giveUpQuest, {P::UserInfo, P::UserStageInfo}},
        {"SendContinueResult", 0, kSession, kReads, h::sendContinueResult, {P::UserInfo}},
        {"GetBonusItem", 0, kSession, kChanges, h::getBonusItem, {P::UserItemInfo}},
        {"SendStaminaResult", 0, kSession, kChanges, h::sendStaminaResult, {P::UserInfo}},
        {"ExtensionStamina", 0, kSession, kChanges, h::extensionStamina, {P::UserInfo}},
        {"GetEvent", 0, kSession, kReads, h::readOnly, {P::EventInfo}},
        {"GetAndCheckBingo", 0, kSession, kChanges, h::getAndCheckBingo, {}},
        {"ResetBingo", 0, kSession, kChanges, h::resetBingo, {}},
        {"StartQuestBingo", 0, kSession, kChanges, h::startQuestBingo, {P::UserInfo, P::UserStageInfo}},
        {"GetQuestResultBingo", 0, kSession, kChanges, h::getQuestResultBingo, kRunParts},
        {"GiveUpQuestBingo", 0, kSession, kChanges, h::giveUpQuestBingo, {P::UserInfo}},
        // Items, shop, diamonds and customisation.
        {"GetItemList", 0, kSession, kReads, h::readOnly, {P::UserItemInfo, P::ShopInfo}},
        {"BuyItem", 0, kSession, kChanges, h::buyItem, {P::UserInfo, P::UserItemInfo}},
        {"SellItem", 0, kSession, kChanges, h::sellItem, {P::UserInfo, P::UserItemInfo}},
        {"UseItem", 0, kSession, kChanges, h::useItem, {P::UserInfo, P::UserItemInfo}},
        {"UseStone", 0, kSession, kChanges, h::useStone, {P::UserInfo}},
        {"BuyStone", 0, kSession, kChanges, h::buyStone, {P::UserInfo, P::PurchaseInfo}},
        {"GetPurchaseItem", 0, kSession, kReads, h::getPurchaseItem, {P::PurchaseItem}},
        {"GetPurchaseHistory", 0, kSession, kReads, h::readOnly, {P::PurchaseInfo}},
        {"GetAdItem", 0, kSession, kChanges, h::getAdItem, {P::UserItemInfo}},
        {"GetCustomizeUser", 0, kSession, kReads, h::readOnly, {P::CustomizeUserInfo, P::UserCostumeInfo}},
        {"ChangeCustomizeUser", 0, kSession, kChanges, h::changeCustomizeUser, {P::CustomizeUserInfo}},
        {"GetCustomizeGiant", 0, kSession, kReads, h::readOnly, {P::CustomizeGiantInfo, P::UserArmorInfo}},
        {"ChangeCustomizeGiant", 0, kSession, kChanges, h::changeCustomizeGiant, {P::CustomizeGiantInfo}},
        // World, towns, animals, plants, harvest and warehouse.
        {"GetUserWorld",
         0,
         kSession,
         kReads,
         h::getUserWorld,
         {P::UserStageInfo, P::WorldAnimalInfo, P::WorldPlantInfo, P::TownClearInfo}},
        {"GetUserAnimalPlant",
         0,
         kSession,
         kReads,
         h::getUserAnimalPlant,
         {P::UserAnimalInfo, P::UserPlantInfo, P::AnimalLibraryInfo, P::PlantLibraryInfo}},
        {"GetLibraryList",
         0,
         kSession,
         kReads,
         h::getLibraryList,
         {P::AnimalLibraryInfo, P::PlantLibraryInfo}},
        {"SendProtectAnimal", 0, kSession, kChanges, h::sendProtectAnimal, {P::CustomizeGiantInfo}},
        {"ReleaseAnimal", 0, kSession, kChanges, h::releaseAnimal, {P::UserAnimalInfo, P::WorldAnimalInfo}},
        {"ReleasePlant", 0, kSession, kChanges, h::releasePlant, {P::UserPlantInfo}},
        {"ReplacePlant", 0, kSession, kChanges, h::replacePlant, {P::UserPlantInfo, P::WorldPlantInfo}},
        {"SetTownClear", 0, kSession, kChanges, h::setTownClear, {P::TownClearInfo}},
        {"CheckHarvest", 0, kSession, kReads, h::readOnly, {P::HarvestCheckInfo, P::UserInfo}},
        {"GetHarvestHistory", 0, kSession, kChanges, h::getHarvestHistory, kHarvestParts},
        {"GetHarvestResult", 0, kSession, kChanges, h::getHarvestResult, kHarvestParts},
        {"MoveBlock", 0, kSession, kChanges, h::moveBlock, {P::WorldAnimalInfo, P::WorldPlantInfo}},
        {"MoveAnimal", 0, kSession, kChanges, h::moveAnimal, {P::WorldAnimalInfo}},
        {"MovePlant", 0, kSession, kChanges, h::movePlant, {P::WorldPlantInfo}},
        {"GetWarehouseList",
         0,
         kSession,
         kReads,
         h::readOnly,
         {P::WarehouseAnimalInfo, P::WarehousePlantInfo}},
        {"InWarehouseAnimal",
         0,
         kSession,
         kChanges,
         h::inWarehouseAnimal,
         {P::WarehouseAnimalInfo, P::WorldAnimalInfo}},
        {"InWarehousePlant", 0, kSession, kChanges, h::inWarehousePlant, {P::WarehousePlantInfo}},
        {"OutWarehouseAnimal",
         0,
         kSession,
         kChanges,
         h::outWarehouseAnimal,
         {P::WarehouseAnimalInfo, P::WorldAnimalInfo}},
        {"OutWarehousePlant",
         0,
         kSession,
         kChanges,
         h::outWarehousePlant,
         {P::WarehousePlantInfo, P::WorldPlantInfo}},
        {"ReleaseAnimalFromWarehouse",
         0,
         kSession,
         kChanges,
         h::releaseAnimalFromWarehouse,
         {P::WarehouseAnimalInfo, P::UserAnimalInfo}},
        {"ReleasePlantFromWarehouse",
         0,
         kSession,
         kChanges,
         h::releasePlantFromWarehouse,
         {P::WarehousePlantInfo, P::UserPlantInfo}},
        // Friends, mail, login bonus and tutorial.
        {"GetFriendList",
         0,
         kSession,
         kReads,
         h::readOnly,
         {P::FriendInfo, P::FriendRequestInfo, P::FriendRequestedInfo, P::UserInfo}},
        {"SendFriendRequest", 0, kSession, kChanges, h::sendFriendRequest, {P::FriendRequestInfo}},
        {"RemoveFriend", 0, kSession, kChanges, h::removeFriend, {P::FriendInfo, P::UserInfo}},
        {"AcceptFriendRequest",
         0,
         kSession,
         kChanges,
         h::acceptFriendRequest,
         {P::FriendInfo, P::FriendRequestedInfo, P::UserInfo}},
        {"RejectFriendRequest", 0, kSession, kChanges, h::rejectFriendRequest, {P::FriendRequestedInfo}},
        {"DeniedFriendRequest", 0, kSession, kChanges, h::deniedFriendRequest, {P::FriendRequestInfo}},
        {"SearchUser", 0, kSession, kReads, h::searchUser, {}},
        // The friends come with the candidates: the result screen offers a friend request to the support
        // player only when the player's friend list says they are not friends yet.
        {"GetRandomUser", 0, kSession, kReads, h::getRandomUser, {P::FriendInfo}},
        {"SetFriendAnimal", 0, kSession, kChanges, h::setFriendAnimal, {P::UserInfo}},
        {"AddBlackList", 0, kSession, kChanges, h::addBlackList, {P::BlacklistInfo, P::FriendInfo}},
        {"RemoveBlackList", 0, kSession, kChanges, h::removeBlackList, {P::BlacklistInfo}},
        {"GetPresentBoxList", 0, kSession, kReads, h::getPresentBoxList, {P::MailInfo, P::UserInfo}},
        {"GetMailBoxList", 0, kSession, kReads, h::getPresentBoxList, {P::MailInfo, P::UserInfo}},
        {"OpenMail", 0, kSession, kChanges, h::openMail, {P::MailInfo, P::UserInfo, P::UserItemInfo}},
        {"SetReadMail", 0, kSession, kChanges, h::setReadMail, {P::MailInfo}},
        {"GetLoginBonus", 0, kSession, kChanges, h::getLoginBonus, {P::UserInfo, P::UserItemInfo}},
        {"GetTotalLoginBonus", 0, kSession, kChanges, h::getTotalLoginBonus, {P::UserInfo, P::UserItemInfo}},
        {"SendTutorial", 0, kSession, kChanges, h::sendTutorial, {P::UserInfo}},
        {"SetWordTutorial", 0, kSession, kChanges, h::setWordTutorial, {P::WordTutorialInfo}},
    };
    // Numbers start at 1, because 0 in a row stands for no code yet.
    int number = 0;
    // By reference, as the codes are written into the table itself; with a copy the zeros would
    // stay.
    for (CommandEntry& entry : table) {
        // Counts every row, including one that brings its own code: CheckReview uses up 1, so
        // Login gets 2, CreateUser 3 and GetPlayerStatus, the sixth row, 6. A row inserted above
        // GetPlayerStatus would make it 7 and raise each later numbered command by one as well,
        // which breaks a client that knows the old codes.
        ++number;
        // A code given in the row wins over the position. To be unique it has to lie outside 1 to
        // the number of rows, as the loop does not compare the two.
        if (entry.apiCode == 0) entry.apiCode = number;
    }
    return table;
}

}  // namespace

// Gives every caller the same rows, in the order of buildTable() and with their codes filled in.
const std::vector<CommandEntry>& CommandTable::all() {
    // Built on the first call; the language makes other threads that arrive meanwhile wait until
    // it is complete. As it is const and never resized, its rows stay at their addresses, which
    // the pointers from find() rely on.
    static const std::vector<CommandEntry> table = buildTable();
    return table;
}

// Exact and case-sensitive: "Login" finds its row, while "login", "Login2" and an empty name give
// null, so the caller has to test the result before using it. A pointer that is returned belongs
// to the table and stays valid until the program's statics are destroyed.
const CommandEntry* CommandTable::find(std::string_view name) {
    // The reference matters: the address returned must be that of the row in the table, not of a
    // copy that ends with the loop step.
    for (const CommandEntry& entry : all()) {
        // Compares characters, not pointers, since name is a string_view. The first match wins, so
        // a second row with the same name would use up a number but never be found.
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

}  // namespace loopback
