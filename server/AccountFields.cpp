/*
 * Binds each stored name to a pointer to the member that holds the value, so that generic loops
 * can handle accounts and rows without code for each field. The account tables add a mask of the
 * reply parts that show a value, and putShown copies the values whose mask matches. The row tables
 * go out as spans to toJson and fromJson, which choose the conversion from the member's type.
 * Renaming a row's column also affects stored data: a row kept under the old name reads back with
 * that member's default.
 */
#include "server/AccountFields.h"

namespace loopback::fields {

namespace {

// The last value is a bit mask. user_gender has kProfile | kAvatar, 1 | 4 = 5, and so shows in
// both parts; kFileOnly is 0 and matches no part, which keeps quest progress and paid refills out
// of what putShown writes. An int added to Account needs an entry here before loops over
// accountInts can reach it.
const AccountInt kAccountInts[] = {
    {"user_id", &Account::userId, kProfile},
    {"level", &Account::level, kProfile},
    {"experience", &Account::experience, kProfile},
    {"coin", &Account::coin, kProfile},
    {"stamina", &Account::stamina, kProfile},
    {"max_stamina", &Account::maxStamina, kProfile},
    {"mana", &Account::mana, kProfile},
    {"max_mana", &Account::maxMana, kProfile},
    {"dungeon_mana", &Account::dungeonMana, kProfile},
    {"free_stone", &Account::freeStone, kProfile},
    {"payment_stone", &Account::paymentStone, kProfile},
    {"now_money", &Account::nowMoney, kProfile},
    {"friend_max", &Account::friendMax, kProfile},
    {"friend_animal_id", &Account::friendAnimalId, kProfile},
    {"tutorial_step", &Account::tutorialStep, kProfile},
    {"user_gender", &Account::gender, kProfile | kAvatar},
    {"user_costume_id", &Account::costumeId, kAvatar},
    {"year", &Account::year, kProfile},
    {"month", &Account::month, kProfile},
    {"clear_stage", &Account::clearStage, kStage},
    {"clear_floor", &Account::clearFloor, kStage},
    {"last_play_stage", &Account::lastPlayStage, kStage},
    {"last_play_floor", &Account::lastPlayFloor, kStage},
    {"param_bgm", &Account::paramBgm, kConfig},
    {"param_sound", &Account::paramSound, kConfig},
    {"param_operation_help", &Account::paramOperationHelp, kConfig},
    {"quest_stage", &Account::questStage, kFileOnly},
    {"quest_floor", &Account::questFloor, kFileOnly},
    {"quest_bingo", &Account::questBingo, kFileOnly},
    {"draw_count", &Account::drawCount, kFileOnly},
    {"login_days", &Account::loginDays, kFileOnly},
    {"last_bonus_day", &Account::lastBonusDay, kFileOnly},
    {"last_total_bonus_day", &Account::lastTotalBonusDay, kFileOnly},
    {"total_bonus_login_days", &Account::totalBonusLoginDays, kFileOnly},
    {"stb_linked", &Account::stbLinked, kFileOnly},
    {"tutorial_run_taken", &Account::tutorialRunTaken, kFileOnly},
    {"paid_refills", &Account::paidRefills, kFileOnly},
    {"paid_stamina_drinks", &Account::paidStaminaDrinks, kFileOnly},
    {"paid_mana_drinks", &Account::paidManaDrinks, kFileOnly},
    {"money_month", &Account::moneyMonth, kFileOnly},
};

// The three digests are kFileOnly, so putShown never writes them; a part bit on one would put it
// into that part of the reply.
const AccountText kAccountTexts[] = {
    {"name", &Account::name, kProfile},
    {"giant_name", &Account::giantName, kProfile},
    {"token_hash", &Account::tokenHash, kFileOnly},
    {"device_hash", &Account::deviceHash, kFileOnly},
    {"web_id_hash", &Account::webIdHash, kFileOnly},
};

// Row columns have no mask: toJson writes every column of the table it is given.
const Column<WorldAnimal> kWorldAnimal[] = {{"id", &WorldAnimal::id},
                                            {"stage", &WorldAnimal::stage},
                                            {"animal_id", &WorldAnimal::animalId},
                                            {"count", &WorldAnimal::count}};
// fruit is the one list column in these tables. fromJson empties it first and then takes ints
// only, at most kMaxListEntries: from 70 ints the first 64 are kept.
const Column<WorldPlant> kWorldPlant[] = {{"id", &WorldPlant::id},
                                          {"stage", &WorldPlant::stage},
                                          {"block_no", &WorldPlant::block},
                                          {"position", &WorldPlant::position},
                                          {"plant_id", &WorldPlant::plantId},
                                          {"growth", &WorldPlant::growth},
                                          {"next", &WorldPlant::next},
                                          {"fruit", &WorldPlant::fruit}};
// time is the one int64_t member here; the variant in Column carries that type, so times are not
// narrowed to int.
const Column<Mail> kMail[] = {{"id", &Mail::id},
                              {"title", &Mail::title},
                              {"message", &Mail::message},
                              {"item_id", &Mail::itemId},
                              {"animal_id", &Mail::animalId},
                              {"plant_id", &Mail::plantId},
                              {"free_gem_count", &Mail::freeGem},
                              {"money_count", &Mail::money},
                              {"count", &Mail::count},
                              {"time", &Mail::time},
                              {"is_already_read", &Mail::read}};
const Column<Purchase> kPurchase[] = {{"add_num", &Purchase::addNum}, {"date", &Purchase::date}};
const Column<BlacklistEntry> kBlacklist[] = {{"id", &BlacklistEntry::id},
                                             {"user_id", &BlacklistEntry::userId}};
const Column<HarvestRecord> kHarvest[] = {{"stage", &HarvestRecord::stage}, {"price", &HarvestRecord::price}};
// Account has no member of this type or of Friendship; with a table each, they go through the same
// toJson and fromJson as an account's own rows.
const Column<FriendRequest> kFriendRequest[] = {
    {"id", &FriendRequest::id}, {"from", &FriendRequest::from}, {"to", &FriendRequest::to}};
const Column<Friendship> kFriendship[] = {
    {"id", &Friendship::id}, {"a", &Friendship::a}, {"b", &Friendship::b}};

}  // namespace

// The span views a constant array that lives as long as the program, so a caller may keep it. The
// same holds for the other accessors.
std::span<const AccountInt> accountInts() {
    return kAccountInts;
}
std::span<const AccountText> accountTexts() {
    return kAccountTexts;
}

// Meant for one part per call: with kAvatar (4) only user_gender (5 & 4 = 4) and user_costume_id
// (4 & 4 = 4) are written, and no text.
void putShown(const Account& account, Shown part, json::Value& out, json::Allocator& a) {
    for (const AccountInt& field : kAccountInts) {
        if ((field.shown & part) != 0) json::set(out, field.name, account.*field.member, a);
    }
    for (const AccountText& field : kAccountTexts) {
        if ((field.shown & part) != 0) json::set(out, field.name, account.*field.member, a);
    }
}

std::span<const Column<WorldAnimal>> worldAnimalColumns() {
    return kWorldAnimal;
}
std::span<const Column<WorldPlant>> worldPlantColumns() {
    return kWorldPlant;
}
std::span<const Column<Mail>> mailColumns() {
    return kMail;
}
std::span<const Column<Purchase>> purchaseColumns() {
    return kPurchase;
}
std::span<const Column<BlacklistEntry>> blacklistColumns() {
    return kBlacklist;
}
std::span<const Column<HarvestRecord>> harvestColumns() {
    return kHarvest;
}
std::span<const Column<FriendRequest>> friendRequestColumns() {
    return kFriendRequest;
}
std::span<const Column<Friendship>> friendshipColumns() {
    return kFriendship;
}

}  // namespace loopback::fields
