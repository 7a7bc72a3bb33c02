#pragma once
// The handlers of the command table, one per command, grouped by family in the sources of this folder.
// Each runs under the game API's state lock and validates every field before it changes anything.
#include "server/CommandContext.h"

namespace loopback::commands {

// Accounts, login, profile, settings, master data, tutorial (AccountCommands.cpp).
int checkReview(CommandContext& c);
int login(CommandContext& c);
int createUser(CommandContext& c);
int loginTarvessaId(CommandContext& c);
int loginWebId(CommandContext& c);
int readOnly(CommandContext& c);  // nothing to do: the reply is the command's parts
int changeUserName(CommandContext& c);
int changeGiantName(CommandContext& c);
int setBirthday(CommandContext& c);
int checkNgWord(CommandContext& c);
int getMasterData(CommandContext& c);
int setUserConfig(CommandContext& c);
int sendTutorial(CommandContext& c);
int setWordTutorial(CommandContext& c);

// Quests, continue, recovery, bingo (QuestCommands.cpp).
int startQuest(CommandContext& c);
int getQuestResult(CommandContext& c);
int giveUpQuest(CommandContext& c);
int sendContinueResult(CommandContext& c);
int getBonusItem(CommandContext& c);
int sendStaminaResult(CommandContext& c);
int extensionStamina(CommandContext& c);
int getAndCheckBingo(CommandContext& c);
int resetBingo(CommandContext& c);
int startQuestBingo(CommandContext& c);
int getQuestResultBingo(CommandContext& c);
int giveUpQuestBingo(CommandContext& c);

// Items, shop, diamonds, customisation (ItemCommands.cpp).
int buyItem(CommandContext& c);
int sellItem(CommandContext& c);
int useItem(CommandContext& c);
int useStone(CommandContext& c);
int buyStone(CommandContext& c);
int getPurchaseItem(CommandContext& c);
int getAdItem(CommandContext& c);
int changeCustomizeUser(CommandContext& c);
int changeCustomizeGiant(CommandContext& c);

// World, towns, animals, plants, harvest, warehouse (WorldCommands.cpp).
int getUserWorld(CommandContext& c);
int getUserAnimalPlant(CommandContext& c);
int getLibraryList(CommandContext& c);
int sendProtectAnimal(CommandContext& c);
int releaseAnimal(CommandContext& c);
int releasePlant(CommandContext& c);
int replacePlant(CommandContext& c);
int setTownClear(CommandContext& c);
int getHarvestHistory(CommandContext& c);
int getHarvestResult(CommandContext& c);
int moveBlock(CommandContext& c);
int moveAnimal(CommandContext& c);
int movePlant(CommandContext& c);
int inWarehouseAnimal(CommandContext& c);
int inWarehousePlant(CommandContext& c);
int outWarehouseAnimal(CommandContext& c);
int outWarehousePlant(CommandContext& c);
int releaseAnimalFromWarehouse(CommandContext& c);
int releasePlantFromWarehouse(CommandContext& c);

// Friends, users, blacklist, mail, login bonus (SocialCommands.cpp).
int sendFriendRequest(CommandContext& c);
int removeFriend(CommandContext& c);
int acceptFriendRequest(CommandContext& c);
int rejectFriendRequest(CommandContext& c);
int deniedFriendRequest(CommandContext& c);
int searchUser(CommandContext& c);
int getRandomUser(CommandContext& c);
int setFriendAnimal(CommandContext& c);
int addBlackList(CommandContext& c);
int removeBlackList(CommandContext& c);
int getPresentBoxList(CommandContext& c);
int openMail(CommandContext& c);
int setReadMail(CommandContext& c);
int getLoginBonus(CommandContext& c);
int getTotalLoginBonus(CommandContext& c);

}  // namespace loopback::commands
