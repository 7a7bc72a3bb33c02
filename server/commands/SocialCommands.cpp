// Friend, user, blacklist, mail and login-bonus commands.
#include <algorithm>

#include "server/GameRules.h"
#include "server/ReplyParts.h"
#include "server/ResultCode.h"
#include "server/commands/CommandHandlers.h"

namespace loopback::commands {

namespace {

// getRandomUser accepts a "user_num" up to 1000 but trims it to this, so asking for more still
// succeeds with a shorter list.
constexpr int kMaxRandomUsers = 50;
constexpr int kTotalBonusGems = 5;

// One reward, read by both pay and bonusRow, so what is paid and what the reply shows come from
// the same values. An itemId of 0 means no item.
struct Bonus {
    int itemId;
    int freeGems;
    int money;
};

// The daily bonus of the n-th login day, in a seven-day round.
const Bonus kDailyBonuses[] = {{0, 0, 500},  {0, 1, 0}, {0, 0, 1000}, {0, 2, 0},
                               {0, 0, 1500}, {0, 3, 0}, {0, 5, 0}};

// Days count from 1: day 1 takes entry 0, day 7 entry 6, and day 8 entry 0 again. Adding kRound
// before the second remainder keeps the index in range below day 1 too: day 0 gives (-1 + 7) % 7 =
// 6.
const Bonus& dailyBonus(int day) {
    constexpr int kRound = static_cast<int>(std::size(kDailyBonuses));
    return kDailyBonuses[static_cast<size_t>(((day - 1) % kRound + kRound) % kRound)];
}

// The "day" is a count of login days, not a calendar day. A Bonus holds no animal or plant, so
// those two columns are 0.
json::Value bonusRow(CommandContext& c, int day, const Bonus& bonus) {
    json::Value row = json::object();
    json::set(row, "day", day, c.alloc());
    json::set(row, "item_id", bonus.itemId, c.alloc());
    json::set(row, "animal_id", 0, c.alloc());
    json::set(row, "plant_id", 0, c.alloc());
    json::set(row, "free_gem_count", bonus.freeGems, c.alloc());
    json::set(row, "money_count", bonus.money, c.alloc());
    return row;
}

void pay(Account& a, const Bonus& bonus) {
    a.freeStone = GameRules::addClamped(a.freeStone, bonus.freeGems);
    a.coin = GameRules::addClamped(a.coin, bonus.money);
    if (bonus.itemId != 0) GameRules::giveItem(a, bonus.itemId, 1);
}

// Takes both lists by value because JSON values are moved, not copied. An empty "bonus_info" is
// still sent when nothing was paid.
void putBonusRows(CommandContext& c, json::Value given, json::Value next) {
    c.put("bonus_info", std::move(given));
    c.put("next_bonus_info", std::move(next));
}

// Looks both ways, so while a has asked b, b cannot open a second request to a.
bool hasPendingRequest(const AccountStore& store, int a, int b) {
    return std::any_of(store.friendRequests.begin(), store.friendRequests.end(), [&](const FriendRequest& r) {
        return (r.from == a && r.to == b) || (r.from == b && r.to == a);
    });
}

// One-way: tells whether the owner blocked the user, not the reverse, so the order of the
// arguments matters.
bool isBlacklisted(const Account& owner, int userId) {
    return std::any_of(owner.blacklist.begin(), owner.blacklist.end(),
                       [&](const BlacklistEntry& e) { return e.userId == userId; });
}

// A request addressed to me (incoming) or sent by me, by its id.
std::vector<FriendRequest>::iterator requestOf(AccountStore& store, int id, int me, bool incoming) {
    // The id alone is not enough: a request of other players, or one seen from the wrong side,
    // gives end() just as an unknown id does. The iterator holds only until the request list
    // changes.
    return std::find_if(
        store.friendRequests.begin(), store.friendRequests.end(),
        [&](const FriendRequest& r) { return r.id == id && (incoming ? r.to : r.from) == me; });
}

bool readId(const CommandContext& c, const char* key, int& id) {
    return c.data.getInt(key, id);
}

// Receives one present into the account; false (nothing changed) when it does not fit.
bool receive(CommandContext& c, const Mail& mail, int town) {
    Account& a = *c.account;
    // A count of 0 or less still gives one. It applies to items and animals; a plant present is
    // one plant whatever the count.
    const int count = std::max(1, mail.count);
    // Items go in whole or not at all: with one place left, a present of two is refused instead of
    // giving one.
    if (mail.itemId != 0 && a.itemCount(mail.itemId) + count > GameRules::kMaxItemCount) return false;
    // This must stay the last test, since on success it has already placed the plant. A refusal
    // after it would leave a plant in the town that is not counted in the account.
    if (mail.plantId != 0 && !GameRules::placePlant(a, c.store, town, -1, mail.plantId, 0)) return false;
    if (mail.itemId != 0) GameRules::giveItem(a, mail.itemId, count);
    if (mail.animalId != 0) {
        a.animals[mail.animalId] += count;
        a.animalLibrary.insert(mail.animalId);
        GameRules::placeAnimals(a, c.store, town, mail.animalId, count);
    }
    if (mail.plantId != 0) {
        a.plants[mail.plantId] += 1;
        a.plantLibrary.insert(mail.plantId);
    }
    // Negative amounts count as 0, so a mail cannot take gems or coins away.
    a.freeStone = GameRules::addClamped(a.freeStone, std::max(0, mail.freeGem));
    a.coin = GameRules::addClamped(a.coin, std::max(0, mail.money));
    return true;
}

// Mail that fails this test is a plain message: openMail marks it read instead of paying and
// removing it.
bool isPresent(const Mail& mail) {
    return mail.itemId != 0 || mail.animalId != 0 || mail.plantId != 0 || mail.freeGem > 0 || mail.money > 0;
}

}  // namespace

int sendFriendRequest(CommandContext& c) {
    int target = 0;
    if (!readId(c, "user_id", target)) return kBadField;
    Account& me = *c.account;
    const Account* other = c.store.find(target);
    // The blacklist tested is the target's, so a player who was blocked gets the same answer as
    // for an unknown user.
    if (other == nullptr || target == me.userId || c.store.areFriends(me.userId, target) ||
        hasPendingRequest(c.store, me.userId, target) || isBlacklisted(*other, me.userId))
        return kNotPossible;
    // Only the sender's own limit counts here; acceptFriendRequest tests both sides, as either
    // list may fill up while the request waits.
    if (c.store.friendCount(me.userId) >= me.friendMax) return kFriendFull;
    c.store.friendRequests.push_back({c.store.newRowId(), me.userId, target});
    return kOk;
}

// The id is that of the friendship row, not of a user. One row stands for both players, so either
// may remove it and it ends for both.
int removeFriend(CommandContext& c) {
    int id = 0;
    if (!readId(c, "id", id)) return kBadField;
    const int me = c.account->userId;
    const auto found =
        std::find_if(c.store.friendships.begin(), c.store.friendships.end(),
                     [&](const Friendship& f) { return f.id == id && (f.a == me || f.b == me); });
    if (found == c.store.friendships.end()) return kNotPossible;
    c.store.friendships.erase(found);
    return kOk;
}

int acceptFriendRequest(CommandContext& c) {
    int id = 0;
    if (!readId(c, "id", id)) return kBadField;
    Account& me = *c.account;
    const auto request = requestOf(c.store, id, me.userId, true);
    if (request == c.store.friendRequests.end()) return kNotPossible;
    const Account* other = c.store.find(request->from);
    if (other == nullptr) return kNotPossible;
    // A full list on either side leaves the request in place, so it can be accepted later once
    // there is room.
    if (c.store.friendCount(me.userId) >= me.friendMax ||
        c.store.friendCount(other->userId) >= other->friendMax)
        return kFriendFull;
    // Copied first, because the erase below invalidates the iterator.
    const int from = request->from;
    c.store.friendRequests.erase(request);
    c.store.friendships.push_back({c.store.newRowId(), from, me.userId});
    return kOk;
}

// Only the player the request was addressed to can reject it; the sender's way out is
// deniedFriendRequest.
int rejectFriendRequest(CommandContext& c) {
    int id = 0;
    if (!readId(c, "id", id)) return kBadField;
    const auto request = requestOf(c.store, id, c.account->userId, true);
    if (request == c.store.friendRequests.end()) return kNotPossible;
    c.store.friendRequests.erase(request);
    return kOk;
}

// Withdraws a request the player sent.
int deniedFriendRequest(CommandContext& c) {
    int id = 0;
    if (!readId(c, "id", id)) return kBadField;
    const auto request = requestOf(c.store, id, c.account->userId, false);
    if (request == c.store.friendRequests.end()) return kNotPossible;
    c.store.friendRequests.erase(request);
    return kOk;
}

int searchUser(CommandContext& c) {
    int target = 0;
    if (!readId(c, "user_id", target)) return kBadField;
    // The player's own id is answered like an unknown one, with an empty record and kOk.
    const Account* found = c.store.find(target);
    // Nobody under that id: an empty record.
    c.put("search_user_info", found != nullptr && target != c.account->userId
                                  ? publicUserRow(*found, c.master, c.alloc())
                                  : json::object());
    return kOk;
}

int getRandomUser(CommandContext& c) {
    int wanted = 0;
    if (!c.data.getInt("user_num", wanted, 0, 1000)) return kBadField;
    wanted = std::min(wanted, kMaxRandomUsers);
    const Account& me = *c.account;
    json::Value users = json::array();
    // Read without taking the accounts for change, so the next change records only what it changed.
    for (const Account* other : c.store.view()) {
        // Tested before a row is added, so a "user_num" of 0 gives an empty list. Skipped accounts
        // do not use up a place.
        if (static_cast<int>(users.Size()) >= wanted) break;
        if (other->userId == me.userId || isBlacklisted(me, other->userId)) continue;
        json::Value row = publicUserRow(*other, c.master, c.alloc());
        // Friends are not left out of the list, only marked.
        json::set(row, "is_friend", c.store.areFriends(me.userId, other->userId), c.alloc());
        users.PushBack(std::move(row), c.alloc());
    }
    c.put("user_list", std::move(users));
    return kOk;
}

int setFriendAnimal(CommandContext& c) {
    int animal = 0;
    if (!readId(c, "animal_id", animal)) return kBadField;
    // 0 clears the choice; any other animal must be held at this moment.
    if (animal != 0 && c.account->animalCount(animal) < 1) return kNotPossible;
    c.account->friendAnimalId = animal;
    return kOk;
}

int addBlackList(CommandContext& c) {
    int target = 0;
    if (!readId(c, "oppoenent_user_id", target)) return kBadField;
    Account& me = *c.account;
    if (c.store.find(target) == nullptr || target == me.userId || isBlacklisted(me, target))
        return kNotPossible;
    me.blacklist.push_back({c.store.newRowId(), target});
    // A blocked user is no friend and has no request pending either way.
    std::erase_if(c.store.friendships, [&](const Friendship& f) {
        // Both orders are needed: acceptFriendRequest stores the sender as a and the accepter as
        // b, so the blocked user may be on either side.
        return (f.a == me.userId && f.b == target) || (f.a == target && f.b == me.userId);
    });
    std::erase_if(c.store.friendRequests, [&](const FriendRequest& r) {
        return (r.from == me.userId && r.to == target) || (r.from == target && r.to == me.userId);
    });
    return kOk;
}

// The id is that of the blacklist row, not of the blocked user. Friendships and requests dropped
// by addBlackList do not come back.
int removeBlackList(CommandContext& c) {
    int id = 0;
    if (!readId(c, "id", id)) return kBadField;
    auto& list = c.account->blacklist;
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const BlacklistEntry& e) { return e.id == id; });
    if (found == list.end()) return kNotPossible;
    list.erase(found);
    return kOk;
}

int getPresentBoxList(CommandContext& c) {
    int page = 0;
    int category = 0;
    if (!c.data.getInt("page", page, 0, 100000)) return kBadField;
    // The category may be absent, but one that is sent must be readable.
    if (c.data.has("category") && !c.data.getInt("category", category)) return kBadField;
    return kOk;
}

int openMail(CommandContext& c) {
    int id = 0;
    int page = 0;
    int category = 0;
    int all = 0;
    int stage = 0;
    int stb = 0;
    if (!c.data.getInts({{"mail_id", &id, INT32_MIN, INT32_MAX},
                         {"page", &page, INT32_MIN, INT32_MAX},
                         {"category", &category, INT32_MIN, INT32_MAX},
                         {"is_all", &all, 0, 1},
                         {"stage", &stage, INT32_MIN, INT32_MAX},
                         {"stb", &stb, 0, 1}}))
        return kBadField;
    Account& a = *c.account;
    // The town where a plant or animal from the mail is placed.
    const int town = GameRules::townOfStage(stage);
    auto& mails = a.mails;
    if (all == 1) {
        // Everything but living presents (animals and plants), as far as it fits.
        std::vector<Mail> kept;
        for (Mail& mail : mails) {
            // The order matters: receive changes the account, so it runs last and only for mail
            // that may be taken here. Messages, living presents and presents that do not fit are
            // kept, in their old order.
            const bool taken =
                isPresent(mail) && mail.animalId == 0 && mail.plantId == 0 && receive(c, mail, town);
            if (!taken) kept.push_back(std::move(mail));
        }
        mails = std::move(kept);
        return kOk;
    }
    const auto found =
        std::find_if(mails.begin(), mails.end(), [&](const Mail& mail) { return mail.id == id; });
    if (found == mails.end()) return kNotPossible;
    if (!isPresent(*found)) {
        found->read = 1;
        return kOk;
    }
    // The mail is erased only after receive succeeds, so a refused present stays in the box for
    // another try.
    if (!receive(c, *found, town)) return found->itemId != 0 ? kItemFull : kNotPossible;
    mails.erase(found);
    return kOk;
}

// Works on presents too, without paying or removing them.
int setReadMail(CommandContext& c) {
    int id = 0;
    if (!readId(c, "mail_id", id)) return kBadField;
    auto& mails = c.account->mails;
    const auto found =
        std::find_if(mails.begin(), mails.end(), [&](const Mail& mail) { return mail.id == id; });
    if (found == mails.end()) return kNotPossible;
    found->read = 1;
    return kOk;
}

int getLoginBonus(CommandContext& c) {
    Account& a = *c.account;
    const int today = GameRules::dayOf(c.now);
    json::Value given = json::array();
    if (a.lastBonusDay != today) {
        a.lastBonusDay = today;
        // Counted before paying, so the first login pays day 1. A second call on the same day
        // skips this block and returns an empty list with the same next bonus.
        ++a.loginDays;
        pay(a, dailyBonus(a.loginDays));
        given.PushBack(bonusRow(c, a.loginDays, dailyBonus(a.loginDays)), c.alloc());
    }
    json::Value next = json::array();
    next.PushBack(bonusRow(c, a.loginDays + 1, dailyBonus(a.loginDays + 1)), c.alloc());
    putBonusRows(c, std::move(given), std::move(next));
    return kOk;
}

// Pays every total bonus reached and not yet paid, one row each (oldest first): one missed when its
// exchange failed is paid at a later login, and none twice.
int getTotalLoginBonus(CommandContext& c) {
    constexpr int kTotalBonusEvery = GameRules::kTotalBonusEvery;
    Account& a = *c.account;
    const Bonus milestone{0, kTotalBonusGems, 0};
    json::Value given = json::array();
    // The last milestone reached, rounded down: with a step of 10, 25 login days give 20. It
    // relies on loginDays, which getLoginBonus raises, so today counts only once that has run.
    const int reached = a.loginDays - a.loginDays % kTotalBonusEvery;
    const int paid = GameRules::totalBonusPaidUpTo(a);
    // Starts at the first milestone above the paid mark. With a step of 10, paid 10 and reached 30
    // pay days 20 and 30; paid 30 and reached 30 start at 40 and pay nothing.
    for (int day = paid - paid % kTotalBonusEvery + kTotalBonusEvery; day <= reached;
         day += kTotalBonusEvery) {
        pay(a, milestone);
        given.PushBack(bonusRow(c, day, milestone), c.alloc());
    }
    if (!given.Empty()) a.lastTotalBonusDay = GameRules::dayOf(c.now);
    // The mark never moves down, which is what keeps a milestone from being paid again.
    a.totalBonusLoginDays = std::max(paid, reached);
    json::Value next = json::array();
    // Strictly after today's count: with a step of 10, both 20 and 25 login days show 30.
    next.PushBack(bonusRow(c, (a.loginDays / kTotalBonusEvery + 1) * kTotalBonusEvery, milestone), c.alloc());
    putBonusRows(c, std::move(given), std::move(next));
    return kOk;
}

}  // namespace loopback::commands
