/*
 * Holds the accounts, sessions, friend relations and used receipts in memory and moves them to and
 * from JSON, either as one whole file or as records of what changed. load() builds a separate
 * store from the file and takes it over only once every check has passed; save() writes everything
 * to a temporary file and renames it into place. With setTracking(true) the store remembers each
 * account's last written text, and takeChanges() compares the touched accounts with it and returns
 * one record, which applyChanges() can replay on a loaded store. Tracking has to be switched on
 * after loading and replaying, because neither of them updates the remembered texts. snapshot()
 * joins those texts into file contents without serializing the accounts again.
 */
#include "server/AccountStore.h"

#include <fcntl.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <type_traits>
#include <utility>
#include <variant>

#include "server/AccountFields.h"
#include "server/Json.h"
#include "server/Secrets.h"

namespace loopback {

namespace {

using json::Allocator;
using json::Value;

// save() and snapshot() both write this number, and load() refuses a file with a different one.
// Raising it therefore shuts out existing files unless load() also learns to read the older form.
constexpr int kFileVersion = 1;

// Maps and sets of integers are written as arrays of [key, value] pairs or of numbers.
Value intMap(const std::map<int, int>& map, Allocator& a) {
    // Pairs keep the keys as numbers, where a JSON object would turn them into strings: {5: 2, 9:
    // 1} becomes [[5,2],[9,1]]. The map's key order makes equal maps give equal text, which
    // takeChanges() needs for its comparison.
    Value out = json::array();
    for (const auto& [key, value] : map) {
        Value pair = json::array();
        pair.PushBack(key, a).PushBack(value, a);
        out.PushBack(std::move(pair), a);
    }
    return out;
}

// A missing list leaves the map empty, and of two pairs with the same key the later one wins.
// Pairs of another shape are skipped without a word, so accountFromJson() runs entriesHold() first
// to refuse them aloud.
void readIntMap(const Value* in, std::map<int, int>& out) {
    out.clear();
    if (in == nullptr || !in->IsArray()) return;
    for (const auto& pair : in->GetArray()) {
        if (pair.IsArray() && pair.Size() == 2 && pair[0].IsInt() && pair[1].IsInt())
            out[pair[0].GetInt()] = pair[1].GetInt();
    }
}

// Written in ascending order, whatever the order of insertion, so the text changes only when the
// set does.
Value intSet(const std::set<int>& set, Allocator& a) {
    Value out = json::array();
    for (int value : set) out.PushBack(value, a);
    return out;
}

// Repeated numbers collapse into one, and a missing list gives an empty set.
void readIntSet(const Value* in, std::set<int>& out) {
    out.clear();
    if (in == nullptr || !in->IsArray()) return;
    for (const auto& value : in->GetArray()) {
        if (value.IsInt()) out.insert(value.GetInt());
    }
}

// Unlike the sets, a list keeps its order and its repeated values.
Value intList(const std::vector<int>& list, Allocator& a) {
    Value out = json::array();
    for (int value : list) out.PushBack(value, a);
    return out;
}

// Numbers past limit are left out, which bounds how far one stored list can grow the vector.
void readIntList(const Value* in, std::vector<int>& out, size_t limit) {
    out.clear();
    if (in == nullptr || !in->IsArray()) return;
    for (const auto& value : in->GetArray()) {
        if (value.IsInt() && out.size() < limit) out.push_back(value.GetInt());
    }
}

// Shared by save(), setTracking() and takeChanges(). The result must depend on nothing but the
// account, with members in a fixed order, because takeChanges() decides by comparing this text
// whether an account changed. A member added here needs its counterpart in accountFromJson(), and
// a list also needs its row in kListShapes.
Value accountToJson(const Account& account, Allocator& a) {
    Value out = json::object();
    // The plain numbers and texts come from tables of names and member pointers. accountFromJson()
    // walks the same tables, so one new table row covers both writing and reading.
    for (const fields::AccountInt& field : fields::accountInts())
        json::add(out, field.name, account.*field.member, a);
    for (const fields::AccountText& field : fields::accountTexts())
        json::add(out, field.name, account.*field.member, a);
    json::add(out, "items", intMap(account.items, a), a);
    json::add(out, "animals", intMap(account.animals, a), a);
    json::add(out, "plants", intMap(account.plants, a), a);
    json::add(out, "warehouse_animals", intMap(account.warehouseAnimals, a), a);
    json::add(out, "animal_library", intSet(account.animalLibrary, a), a);
    json::add(out, "plant_library", intSet(account.plantLibrary, a), a);
    json::add(out, "word_tutorials", intSet(account.wordTutorials, a), a);
    json::add(out, "town_clear", intSet(account.townClear, a), a);
    json::add(out, "bonus_taken", intSet(account.bonusTaken, a), a);
    json::add(out, "bingo_prizes_taken", intSet(account.bingoPrizesTaken, a), a);
    Value links = json::array();
    for (const std::string& link : account.snsLinks) links.PushBack(json::text(link, a), a);
    json::add(out, "sns_links", std::move(links), a);

    json::add(out, "world_animals", fields::listToJson(account.worldAnimals, fields::worldAnimalColumns(), a),
              a);
    json::add(out, "world_plants", fields::listToJson(account.worldPlants, fields::worldPlantColumns(), a),
              a);

    // The key is itself a pair of numbers, so each entry is flattened to three: key (12, 3) with
    // count 5 becomes [12,3,5].
    Value warehousePlants = json::array();
    for (const auto& [key, count] : account.warehousePlants) {
        Value row = json::array();
        row.PushBack(key.first, a).PushBack(key.second, a).PushBack(count, a);
        warehousePlants.PushBack(std::move(row), a);
    }
    json::add(out, "warehouse_plants", std::move(warehousePlants), a);

    // Units are identified by their position, so each one is written, even when unused. A unit
    // with armorId 7 and animals 1, 2 and 3 becomes [7,1,2,3], the four numbers that Entry::kUnit
    // demands on reading.
    Value units = json::array();
    for (const GuardianUnit& unit : account.guardianUnits) {
        Value row = json::array();
        row.PushBack(unit.armorId, a);
        for (int animal : unit.animals) row.PushBack(animal, a);
        units.PushBack(std::move(row), a);
    }
    json::add(out, "guardian_units", std::move(units), a);

    json::add(out, "mails", fields::listToJson(account.mails, fields::mailColumns(), a), a);
    json::add(out, "purchases", fields::listToJson(account.purchases, fields::purchaseColumns(), a), a);
    json::add(out, "blacklist", fields::listToJson(account.blacklist, fields::blacklistColumns(), a), a);
    json::add(out, "harvest_history", fields::listToJson(account.harvestHistory, fields::harvestColumns(), a),
              a);

    // Each card becomes an object whose "lv" is the map key, with its panel numbers in their
    // stored order.
    Value bingo = json::array();
    for (const auto& [card, panels] : account.bingoPanels) {
        Value row = json::object();
        json::add(row, "lv", card, a);
        json::add(row, "panels", intList(panels, a), a);
        bingo.PushBack(std::move(row), a);
    }
    json::add(out, "bingo", std::move(bingo), a);
    return out;
}

// The most rows that the listFromJson() calls in this code ask for from one stored list.
constexpr size_t kListLimit = 100000;

// The members an account row keeps as lists, with what each entry holds when the server writes it.
enum class Entry { kPair, kInt, kText, kTriple, kUnit, kBingo, kRow };

// Ties the name of a list member to the shape that entryHolds() demands of each of its entries.
struct ListMember {
    const char* name;
    Entry entry;
};

// Each list that accountToJson() writes must stand here. accountFromJson() checks just the lists
// named in this table, and its readers skip entries that don't fit, so a list left out could lose
// entries at the next save instead of being reported.
constexpr ListMember kListShapes[] = {
    {"items", Entry::kPair},          {"animals", Entry::kPair},
    {"plants", Entry::kPair},         {"warehouse_animals", Entry::kPair},
    {"animal_library", Entry::kInt},  {"plant_library", Entry::kInt},
    {"word_tutorials", Entry::kInt},  {"town_clear", Entry::kInt},
    {"bonus_taken", Entry::kInt},     {"bingo_prizes_taken", Entry::kInt},
    {"sns_links", Entry::kText},      {"world_animals", Entry::kRow},
    {"world_plants", Entry::kRow},    {"warehouse_plants", Entry::kTriple},
    {"guardian_units", Entry::kUnit}, {"mails", Entry::kRow},
    {"purchases", Entry::kRow},       {"blacklist", Entry::kRow},
    {"harvest_history", Entry::kRow}, {"bingo", Entry::kBingo},
};

// A size of 0 means any length, the empty list included. IsInt() is false for 1.5 and for
// 3000000000, so fractions and numbers beyond 32 bits fail here too.
bool intsOnly(const Value& list, rapidjson::SizeType size) {
    if (!list.IsArray() || (size != 0 && list.Size() != size)) return false;
    return std::all_of(list.Begin(), list.End(), [](const Value& v) { return v.IsInt(); });
}

// The columns an object row holds, each of its column's kind (a missing one keeps its default).
template <typename Row>
bool columnsHold(const Value& row, std::span<const fields::Column<Row>> columns, std::string& column) {
    // Goes by the known columns, not by the members of the row, so a member with an unknown name
    // doesn't fail the row. column is set only when a value doesn't fit, and names the first such
    // column.
    for (const fields::Column<Row>& c : columns) {
        const Value* value = json::member(row, c.name);
        if (value == nullptr) continue;
        const bool fits = std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(std::declval<Row>().*member)>;
                // The type of the struct member selects the check at compile time. The last branch
                // takes whatever isn't a list, a text or a 64-bit number for an int, so a column
                // of a new type needs a branch of its own above it.
                if constexpr (std::is_same_v<T, std::vector<int>>)
                    return intsOnly(*value, 0);
                else if constexpr (std::is_same_v<T, std::string>)
                    return value->IsString();
                else if constexpr (std::is_same_v<T, int64_t>)
                    return value->IsInt64();
                else
                    return value->IsInt();
            },
            c.member);
        if (!fits) {
            column = c.name;
            return false;
        }
    }
    return true;
}

// Each list has its own row type and so its own column table, which is why the choice is made by
// name. The final return serves "harvest_history", the one kRow list not named above it; a new
// kRow list needs its own line, or it would be checked against the harvest columns.
bool rowHolds(const char* list, const Value& row, std::string& column) {
    if (!row.IsObject()) return false;
    // Compared as a string_view, so that == looks at the characters and not at the pointers.
    const std::string_view name(list);
    if (name == "world_animals") return columnsHold(row, fields::worldAnimalColumns(), column);
    if (name == "world_plants") return columnsHold(row, fields::worldPlantColumns(), column);
    if (name == "mails") return columnsHold(row, fields::mailColumns(), column);
    if (name == "purchases") return columnsHold(row, fields::purchaseColumns(), column);
    if (name == "blacklist") return columnsHold(row, fields::blacklistColumns(), column);
    return columnsHold(row, fields::harvestColumns(), column);
}

// True when one entry has the shape its list calls for. column is filled for the object shapes
// alone, and stays empty when the entry as a whole is of the wrong kind.
bool entryHolds(const ListMember& list, const Value& entry, std::string& column) {
    switch (list.entry) {
        case Entry::kPair:
            return intsOnly(entry, 2);
        case Entry::kInt:
            return entry.IsInt();
        case Entry::kText:
            return entry.IsString();
        case Entry::kTriple:
            return intsOnly(entry, 3);
        case Entry::kUnit:
            return intsOnly(entry, 4);
        case Entry::kBingo: {
            if (!entry.IsObject()) return false;
            const Value* card = json::member(entry, "lv");
            const Value* panels = json::member(entry, "panels");
            // Names the suspect before the verdict is known, which does no harm because
            // entriesHold() reads column only after a false result. An "lv" of -1 gives "lv"; an
            // "lv" of 2 with a text for "panels" gives "panels".
            column = card == nullptr || !card->IsInt() || card->GetInt() < 0 ? "lv" : "panels";
            // Missing panels are accepted and read as an empty list. A negative card is refused
            // because accountFromJson() uses -1 for "no card read" and would skip it.
            return card != nullptr && card->IsInt() && card->GetInt() >= 0 &&
                   (panels == nullptr || intsOnly(*panels, 0));
        }
        case Entry::kRow:
            return rowHolds(list.name, entry, column);
    }
    return false;
}

// Every entry of the row's lists of the shape the server writes. An entry that is not is damage as a
// mistyped value is: skipping it would drop an item or a mail at the next save.
bool entriesHold(const Value& in, std::string& problem) {
    // A missing list is fine and stays empty in the account. One that is not an array is passed
    // over here because accountFromJson() has already refused it.
    for (const ListMember& list : kListShapes) {
        const Value* entries = json::member(in, list.name);
        if (entries == nullptr || !entries->IsArray()) continue;
        for (rapidjson::SizeType n = 0; n < entries->Size(); ++n) {
            std::string column;
            if (entryHolds(list, (*entries)[n], column)) continue;
            // Entries are counted from 1 for the reader of the message. A bad card in the second
            // bingo row reads: field "bingo" entry 2 column "lv" holds, followed by the whole
            // entry.
            problem = std::string("field \"") + list.name + "\" entry " + std::to_string(n + 1) +
                      (column.empty() ? "" : " column \"" + column + "\"") + " holds " +
                      json::shown((*entries)[n]) + ", not what the server writes there";
            return false;
        }
    }
    return true;
}

// Reads one stored account. False, with what is wrong in problem and nothing kept, for a row that is not an
// object, has no user id above 0, or holds a value of another kind than its field's (a number out of range,
// a fraction, a text for a number, a list that is not one): such a row is damage, and reading it as
// defaults would drop it, or zero its coins, at the next save.
bool accountFromJson(const Value& in, Account& account, std::string& problem) {
    // Starting from a fresh Account gives each member missing in the row its default, and lets
    // nothing from an earlier use of the object shine through.
    account = Account();
    if (!in.IsObject()) {
        problem = "is " + json::shown(in) + ", not an object";
        return false;
    }
    const Value* id = json::member(in, "user_id");
    if (id == nullptr) {
        problem = "has no \"user_id\"";
        return false;
    }
    // Only checks the id. It reaches account.userId through the number table in the loop below, as
    // the other numbers do.
    if (!id->IsInt() || id->GetInt() <= 0) {
        problem = "field \"user_id\" holds " + json::shown(*id) + ", not a whole number above 0";
        return false;
    }
    for (const fields::AccountInt& field : fields::accountInts()) {
        // The message dereferences json::member(), so it relies on readStored() failing only for a
        // member that is present with an unfit value. A missing member must count as success and
        // keep its default.
        if (!json::readStored(in, field.name, account.*field.member)) {
            problem = std::string("field \"") + field.name + "\" holds " +
                      json::shown(*json::member(in, field.name)) + ", not a whole number in range";
            return false;
        }
    }
    for (const fields::AccountText& field : fields::accountTexts()) {
        if (!json::readStored(in, field.name, account.*field.member)) {
            problem = std::string("field \"") + field.name + "\" holds " +
                      json::shown(*json::member(in, field.name)) + ", not a text";
            return false;
        }
    }
    // This has to come before entriesHold(), which passes over members that are not arrays and
    // would let them through.
    for (const ListMember& shape : kListShapes) {
        const char* name = shape.name;
        const Value* list = json::member(in, name);
        if (list != nullptr && !list->IsArray()) {
            problem = std::string("field \"") + name + "\" holds " + json::shown(*list) + ", not a list";
            return false;
        }
    }
    // The last point at which the row can be refused. The readers below drop what doesn't fit, so
    // after this check they should find nothing to drop.
    if (!entriesHold(in, problem)) return false;
    readIntMap(json::member(in, "items"), account.items);
    readIntMap(json::member(in, "animals"), account.animals);
    readIntMap(json::member(in, "plants"), account.plants);
    readIntMap(json::member(in, "warehouse_animals"), account.warehouseAnimals);
    readIntSet(json::member(in, "animal_library"), account.animalLibrary);
    readIntSet(json::member(in, "plant_library"), account.plantLibrary);
    readIntSet(json::member(in, "word_tutorials"), account.wordTutorials);
    readIntSet(json::member(in, "town_clear"), account.townClear);
    readIntSet(json::member(in, "bonus_taken"), account.bonusTaken);
    readIntSet(json::member(in, "bingo_prizes_taken"), account.bingoPrizesTaken);
    if (const Value* links = json::member(in, "sns_links"); links != nullptr && links->IsArray()) {
        for (const auto& link : links->GetArray()) {
            if (link.IsString()) account.snsLinks.insert(link.GetString());
        }
    }
    fields::listFromJson(json::member(in, "world_animals"), account.worldAnimals,
                         fields::worldAnimalColumns(), kListLimit);
    fields::listFromJson(json::member(in, "world_plants"), account.worldPlants, fields::worldPlantColumns(),
                         kListLimit);
    // Turns [12,3,5] back into key (12, 3) with count 5. If a key comes twice, the later row wins.
    if (const Value* list = json::member(in, "warehouse_plants"); list != nullptr && list->IsArray()) {
        for (const auto& row : list->GetArray()) {
            if (row.IsArray() && row.Size() == 3 && row[0].IsInt() && row[1].IsInt() && row[2].IsInt())
                account.warehousePlants[{row[0].GetInt(), row[1].GetInt()}] = row[2].GetInt();
        }
    }
    // Filled by position. Rows beyond the number of units an account has are ignored, and with
    // fewer rows the remaining units keep their defaults.
    if (const Value* units = json::member(in, "guardian_units"); units != nullptr && units->IsArray()) {
        for (rapidjson::SizeType u = 0; u < units->Size() && u < account.guardianUnits.size(); ++u) {
            const Value& row = (*units)[u];
            // The size check is what permits row[s + 1] below, which reaches index 3 for the last
            // of the three animals.
            if (!row.IsArray() || row.Size() != 4) continue;
            GuardianUnit& unit = account.guardianUnits[u];
            if (row[0].IsInt()) unit.armorId = row[0].GetInt();
            for (rapidjson::SizeType s = 0; s < 3; ++s) {
                if (row[s + 1].IsInt()) unit.animals[s] = row[s + 1].GetInt();
            }
        }
    }
    fields::listFromJson(json::member(in, "mails"), account.mails, fields::mailColumns(), kListLimit);
    fields::listFromJson(json::member(in, "purchases"), account.purchases, fields::purchaseColumns(),
                         kListLimit);
    fields::listFromJson(json::member(in, "blacklist"), account.blacklist, fields::blacklistColumns(),
                         kListLimit);
    fields::listFromJson(json::member(in, "harvest_history"), account.harvestHistory,
                         fields::harvestColumns(), kListLimit);
    if (const Value* list = json::member(in, "bingo"); list != nullptr && list->IsArray()) {
        for (const auto& row : list->GetArray()) {
            if (!row.IsObject()) continue;
            // -1 marks a card number that was not read, since real ones start at 0.
            int card = -1;
            json::read(row, "lv", card);
            if (card < 0) continue;
            // bingoPanels[card] creates the card even when its panels are missing. readIntList()
            // clears the vector first, so a card that appears twice ends with the panels of its
            // later row and not with both joined.
            readIntList(json::member(row, "panels"), account.bingoPanels[card], 1024);
        }
    }
    return true;
}

// The highest user and row ids an account holds, raised into top (a row id above the bound counts as the
// bound: the counter stops there).
void raiseTops(const Account& account, std::pair<int, int>& top) {
    // Row ids are capped so that top.second + 1 can't pass kMaxId + 1, the highest value
    // repairCounters() lets a counter have. User ids need no cap because load() and applyChanges()
    // refuse those above kMaxId before they come here.
    auto row = [&](int id) { top.second = std::max(top.second, std::min(id, AccountStore::kMaxId)); };
    top.first = std::max(top.first, account.userId);
    for (const WorldAnimal& r : account.worldAnimals) row(r.id);
    for (const WorldPlant& r : account.worldPlants) row(r.id);
    for (const Mail& r : account.mails) row(r.id);
    for (const BlacklistEntry& r : account.blacklist) row(r.id);
}

}  // namespace

// The caller gets a pointer it may write through, so the account is marked as touched whether or
// not it will change. takeChanges() sorts out later which ones really differ.
Account* AccountStore::find(int userId) {
    const auto found = accounts_.find(userId);
    if (found == accounts_.end()) return nullptr;
    touch(userId);
    return &found->second;
}

// Accounts hold only the digest of their token, so the given token is hashed once and compared
// with each account in turn. The cost grows with the number of accounts, and an empty token is
// turned away before any hashing.
Account* AccountStore::findByToken(std::string_view token) {
    if (token.empty()) return nullptr;
    const std::string hash = Secrets::digest(token);
    for (auto& [id, account] : accounts_) {
        if (account.tokenHash == hash) {
            touch(id);
            return &account;
        }
    }
    return nullptr;
}

// Works as findByToken() does, on the digest of the device id. Should several accounts carry the
// same digest, the first one met is returned.
Account* AccountStore::findByDevice(std::string_view deviceId) {
    if (deviceId.empty()) return nullptr;
    const std::string hash = Secrets::digest(deviceId);
    for (auto& [id, account] : accounts_) {
        if (account.deviceHash == hash) {
            touch(id);
            return &account;
        }
    }
    return nullptr;
}

Account* AccountStore::findByTarvessaId(std::string_view tarvessaId) {
    if (tarvessaId.empty() || tarvessaId.size() > 10) return nullptr;
    int id = 0;
    for (char c : tarvessaId) {
        // Only the digits 0 to 9 are taken: "12a", "-5" and " 7" find nothing. Leading zeros add
        // nothing to the number, so "0042" looks for id 42.
        if (c < '0' || c > '9') return nullptr;
        id = id * 10 + (c - '0');
        if (id > 1000000000) return nullptr;
    }
    return find(id);
}

// A session holds a user id and not a pointer, so the account is looked up afresh and marked as
// touched on each call. An unknown session gives null.
Account* AccountStore::findBySession(std::string_view sessionId) {
    if (sessionId.empty()) return nullptr;
    const auto found = sessions_.find(std::string(sessionId));
    return found == sessions_.end() ? nullptr : find(found->second);
}

// Returns null when the store is full, when the ids have run out, or when the next id is already
// taken. The counter can stand at kMaxId + 1, which means that no id is left.
Account* AccountStore::create() {
    if (accounts_.size() >= kMaxAccounts || nextUserId_ > kMaxId || accounts_.count(nextUserId_) != 0)
        return nullptr;
    // The counter moves on at once and is stored with the accounts, so the id of a removed account
    // is not given out again.
    const int id = nextUserId_++;
    Account& account = accounts_[id];
    account.userId = id;
    touch(id);
    return &account;
}

// Besides the account, this takes away what refers to it: its sessions, friend requests,
// friendships and the blacklist entries other accounts hold. False means there was no such account
// and nothing was changed.
bool AccountStore::remove(int userId) {
    if (accounts_.erase(userId) == 0) return false;
    // Recorded only while tracking; takeChanges() passes the id on under "removed", and
    // applyChanges() then erases the account on replay.
    if (tracking_) removed_.push_back(userId);
    touched_.erase(userId);
    if (const auto found = written_.find(userId); found != written_.end()) {
        // Takes back exactly what was added for this account, its text and one byte for the comma.
        // Otherwise savedBytesBound() would go on counting an account that is gone.
        writtenBytes_ -= found->second.text->size() + 1;
        written_.erase(found);
    }
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second == userId; });
    std::erase_if(friendRequests, [&](const FriendRequest& r) { return r.from == userId || r.to == userId; });
    std::erase_if(friendships, [&](const Friendship& f) { return f.a == userId || f.b == userId; });
    for (auto& [id, account] : accounts_) {
        // An account is touched only if it really lost an entry, so the next takeChanges() doesn't
        // serialize all the others for nothing.
        if (std::erase_if(account.blacklist, [&](const BlacklistEntry& e) { return e.userId == userId; }) !=
            0)
            touch(id);
    }
    return true;
}

std::string AccountStore::openSession(int userId) {
    // A user has one session at a time: the earlier one goes first, so its id stops working as
    // soon as the new one exists.
    std::erase_if(sessions_, [&](const auto& entry) { return entry.second == userId; });
    std::string session = Secrets::randomHex(16);
    sessions_[session] = userId;
    return session;
}

// For reading only. The pointers are const and nothing is marked as touched, unlike in accounts().
// A pointer is good only while its account stays in the store.
std::vector<const Account*> AccountStore::view() const {
    std::vector<const Account*> out;
    out.reserve(accounts_.size());
    for (const auto& [id, account] : accounts_) out.push_back(&account);
    return out;
}

// Sessions are not part of the saved file, so a store that was freshly loaded has none. This
// carries them over from another store, leaving out those whose user doesn't exist here.
void AccountStore::keepSessions(const AccountStore& from) {
    for (const auto& [session, userId] : from.sessions_) {
        if (accounts_.count(userId) != 0) sessions_[session] = userId;
    }
}

// Marks each account as touched, because the caller may write through any of the pointers. The
// next takeChanges() then has to serialize them all, so view() is the cheaper choice for mere
// reading.
std::vector<Account*> AccountStore::accounts() {
    std::vector<Account*> out;
    out.reserve(accounts_.size());
    for (auto& [id, account] : accounts_) {
        out.push_back(&account);
        touch(id);
    }
    return out;
}

// A friendship is one row whose two ids can stand in either order, so both are tried: a row with a
// = 3 and b = 8 answers for (3, 8) and for (8, 3).
bool AccountStore::areFriends(int a, int b) const {
    return std::any_of(friendships.begin(), friendships.end(),
                       [&](const Friendship& f) { return (f.a == a && f.b == b) || (f.a == b && f.b == a); });
}

int AccountStore::friendCount(int userId) const {
    return static_cast<int>(std::count_if(friendships.begin(), friendships.end(), [&](const Friendship& f) {
        return f.a == userId || f.b == userId;
    }));
}

// True only the first time a receipt is seen. False means either that it was taken before or that
// the store holds kMaxReceipts already; hasReceipt() tells the two apart. Only the digest is kept,
// not the receipt itself.
bool AccountStore::takeReceipt(std::string_view receipt) {
    if (receipts_.size() >= kMaxReceipts) return false;
    const auto [it, added] = receipts_.insert(Secrets::digest(receipt));
    // Counted only for a digest that is new, since receiptBytes_ has to match what the set holds
    // for savedBytesBound() to be right.
    if (added) receiptBytes_ += it->size();
    if (added && tracking_) newReceipts_.push_back(*it);
    return added;
}

bool AccountStore::hasReceipt(std::string_view receipt) const {
    return receipts_.count(Secrets::digest(receipt)) != 0;
}

// On false, this store is as it was before the call and error says why. On true, everything in it
// has been replaced, sessions and tracking state included. A path with no file counts as an empty
// store and not as an error.
bool AccountStore::load(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The assignments below replace every member, this bound among them, so it is kept aside and
    // put back.
    const size_t bound = maxFileBytes_;
    if (!fs::exists(path, ec)) {
        *this = AccountStore();
        maxFileBytes_ = bound;
        return true;
    }
    // The size is looked at before reading, so a file above the bound never gets into memory. ec
    // is tested first because the size means nothing after an error.
    if (const auto bytes = fs::file_size(path, ec); ec || bytes > bound) {
        error = "accounts file " + path +
                (ec ? " cannot be read" : " is larger than " + std::to_string(bound) + " bytes") +
                "; it is left untouched";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    // The iterative parser doesn't recurse, so deeply nested input can't use up the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = "accounts file " + path + " is not a JSON object; it is left untouched";
        return false;
    }
    // Starts at 0, which is not a valid version, so a file without one is refused as well.
    int version = 0;
    json::read(doc, "version", version);
    if (version != kFileVersion) {
        error = "accounts file " + path + " has an unknown version; it is left untouched";
        return false;
    }
    // Filled on the side, so that any return below leaves the current store alone.
    AccountStore loaded;
    loaded.maxFileBytes_ = bound;
    int nextUserId = 0, nextRowId = 0;
    int64_t sequence = 0;
    json::read(doc, "next_user_id", nextUserId);
    json::read(doc, "next_row_id", nextRowId);
    const std::string untouched = "; it is left untouched";
    // A missing member passes and leaves 0, the state without a journal. The sequence is unsigned
    // in memory but signed in the file, so a negative number must be refused before the cast would
    // turn it into a huge one.
    if (!json::readStored(doc, "journal_seq", sequence) || sequence < 0) {
        error = "accounts file " + path + " holds \"journal_seq\" " + json::shown(doc["journal_seq"]) +
                ", not a record number" + untouched;
        return false;
    }
    loaded.journalSequence_ = static_cast<uint64_t>(sequence);
    for (const char* name : {"accounts", "friend_requests", "friendships", "receipts"}) {
        const Value* list = json::member(doc, name);
        // "accounts" must be there; the other three may be missing, but if present they must be
        // lists. A file that lost its accounts is thereby not mistaken for an empty store.
        if (list == nullptr ? std::string_view(name) == "accounts" : !list->IsArray()) {
            error = "accounts file " + path +
                    (list == nullptr
                         ? " has no \"" + std::string(name) + "\" list"
                         : " holds \"" + std::string(name) + "\" " + json::shown(*list) + ", not a list") +
                    untouched;
            return false;
        }
    }
    const auto& rows = doc["accounts"].GetArray();
    for (rapidjson::SizeType n = 0; n < rows.Size(); ++n) {
        Account account;
        std::string problem;
        if (!accountFromJson(rows[n], account, problem)) {
            error = "accounts file " + path + ": account row " + std::to_string(n + 1) + " " + problem +
                    untouched;
            return false;
        }
        // An id above kMaxId would push the next user id past kMaxId + 1, the end of the range
        // that repairCounters() allows.
        if (account.userId > kMaxId) {
            error = "accounts file " + path + " holds user id " + std::to_string(account.userId) +
                    ", above " + std::to_string(kMaxId) + untouched;
            return false;
        }
        // Copied out first, because account is moved from in the next line while the message still
        // needs the id.
        const int id = account.userId;
        // emplace() leaves an existing entry alone and reports it. Two rows with id 12 thus make
        // the load fail, where a plain assignment would silently keep just the second.
        if (!loaded.accounts_.emplace(id, std::move(account)).second) {
            error = "accounts file " + path + " holds user id " + std::to_string(id) + " twice" + untouched;
            return false;
        }
    }
    fields::listFromJson(json::member(doc, "friend_requests"), loaded.friendRequests,
                         fields::friendRequestColumns(), kListLimit);
    fields::listFromJson(json::member(doc, "friendships"), loaded.friendships, fields::friendshipColumns(),
                         kListLimit);
    if (const Value* list = json::member(doc, "receipts"); list != nullptr && list->IsArray()) {
        for (const auto& row : list->GetArray()) {
            // The file holds digests, so they go in as they stand; hashing them again would make
            // hasReceipt() miss them. A repeated one is not counted twice in receiptBytes_.
            if (row.IsString() && loaded.receipts_.insert(row.GetString()).second)
                loaded.receiptBytes_ += row.GetStringLength();
        }
    }
    // Past every stored id, whatever the counters in the file say.
    std::pair<int, int> top = loaded.relationTops();
    for (const auto& [id, account] : loaded.accounts_) raiseTops(account, top);
    loaded.repairCounters(nextUserId, nextRowId, top);
    *this = std::move(loaded);
    return true;
}

// A stored counter is kept if it lies above the highest id in use and is at most kMaxId + 1;
// otherwise counting goes on right after that id. With a highest user id of 1041, a stored 1050
// stays, while 1030 or a missing counter (0) becomes 1042.
void AccountStore::repairCounters(int nextUserId, int nextRowId, const std::pair<int, int>& top) {
    nextUserId_ = nextUserId > top.first && nextUserId <= kMaxId + 1 ? nextUserId : top.first + 1;
    nextRowId_ = nextRowId > top.second && nextRowId <= kMaxId + 1 ? nextRowId : top.second + 1;
}

std::pair<int, int> AccountStore::relationTops() const {
    // A file without a usable counter goes on above its stored ids, and never below the first id a
    // user search can find.
    std::pair<int, int> top{kFirstUserId - 1, 0};
    // Requests and friendships draw on the same row counter as mails, blacklist entries and world
    // rows, so their ids count towards the same top. With no rows at all the top is 0 and the
    // first row id is 1.
    for (const FriendRequest& r : friendRequests) top.second = std::max(top.second, std::min(r.id, kMaxId));
    for (const Friendship& r : friendships) top.second = std::max(top.second, std::min(r.id, kMaxId));
    return top;
}

// Builds the whole text in memory, checks its size, writes it beside the old file and renames it
// at the end. A failure before the rename leaves the old file as it was.
bool AccountStore::save(const std::string& path, std::string& error,
                        const std::atomic<bool>* diskFull) const {
    rapidjson::Document doc(rapidjson::kObjectType);
    Allocator& a = doc.GetAllocator();
    json::set(doc, "version", kFileVersion, a);
    json::set(doc, "next_user_id", nextUserId_, a);
    json::set(doc, "next_row_id", nextRowId_, a);
    // Left out while it is 0, which load() reads back from a file without it.
    if (journalSequence_ > 0) json::set(doc, "journal_seq", static_cast<int64_t>(journalSequence_), a);
    Value list = json::array();
    for (const auto& [id, account] : accounts_) list.PushBack(accountToJson(account, a), a);
    json::set(doc, "accounts", std::move(list), a);
    json::set(doc, "friend_requests", fields::listToJson(friendRequests, fields::friendRequestColumns(), a),
              a);
    json::set(doc, "friendships", fields::listToJson(friendships, fields::friendshipColumns(), a), a);
    Value receipts = json::array();
    for (const std::string& receipt : receipts_) receipts.PushBack(json::text(receipt, a), a);
    json::set(doc, "receipts", std::move(receipts), a);

    // On one line: the same JSON as the indented form earlier files have, at a third of the size.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    // The 1 is for the newline added below. load() applies the same bound, so a file that passes
    // here is not too large to be read again under that bound.
    if (buffer.GetSize() + 1 > maxFileBytes_) {
        error = "accounts file " + path + " would take " + std::to_string(buffer.GetSize() + 1) +
                " bytes, above its bound of " + std::to_string(maxFileBytes_) + "; the old file is kept";
        return false;
    }

    // The && matters: the old file is replaced only after the new text was written and synced in
    // full.
    return writeTemporary(path, std::string(buffer.GetString(), buffer.GetSize()) + "\n", error, diskFull) &&
           replaceWithTemporary(path, error);
}

bool AccountStore::writeTemporary(const std::string& path, const std::string& text, std::string& error,
                                  const std::atomic<bool>* diskFull) {
    // Created owner-only from the start: the file holds account data.
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = "cannot write " + temporary;
        return false;
    }
    size_t written = 0;
    // write() may take fewer bytes than it was given, so the loop goes on from where it stopped:
    // of 10000 bytes, a first call that takes 4096 leaves 5904 for the next. diskFull is looked at
    // before each call, and once set it ends the loop, which then counts as a failed write.
    while (written < text.size() && (diskFull == nullptr || !*diskFull)) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The contents must be on disk before the rename. Otherwise a crash could leave the final name
    // pointing at a file whose data never arrived.
    const bool complete = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete) {
        ::unlink(temporary.c_str());
        error = "cannot write " + temporary;
        return false;
    }
    return true;
}

bool AccountStore::replaceWithTemporary(const std::string& path, std::string& error) {
    std::error_code ec;
    // The temporary file lies in the same folder, so the rename stays on one file system and swaps
    // the files in one step: whoever opens path gets the old contents or the new, not a mixture.
    std::filesystem::rename(path + ".tmp", path, ec);
    if (ec) {
        error = "cannot replace " + path + ": " + ec.message();
        return false;
    }
    // The rename itself lasts once its folder is synced.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent path, so the current folder is synced instead. The new file
    // is already in place here, which is why a folder that can't be opened doesn't make the result
    // false.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The exact length of text(). Commas stand only between rows, and the test for no rows keeps 0 - 1
// from wrapping round. A head of 20, a tail of 10 and rows of 5 and 7 bytes give 20 + 10 + 1 + 12
// = 43.
size_t FileSnapshot::bytes() const {
    size_t total = head.size() + tail.size() + (rows.empty() ? 0 : rows.size() - 1);
    for (const auto& row : rows) total += row->size();
    return total;
}

// head ends with the opening bracket of the account list and tail begins with the closing one, so
// only rows and commas go between them. Any change to what is joined here has to be made in
// bytes() too.
std::string FileSnapshot::text() const {
    std::string out;
    out.reserve(bytes());
    out += head;
    for (size_t n = 0; n < rows.size(); ++n) {
        if (n > 0) out += ',';
        out += *rows[n];
    }
    out += tail;
    return out;
}

// Copies pointers to the account texts and not the texts themselves. takeChanges() puts a new
// string in place of an old one and never edits it, so a snapshot stays as it was while the store
// goes on. An account changed since the last takeChanges() appears with its earlier text.
FileSnapshot AccountStore::snapshot() const {
    // The members around the list are written as save() writes them, by the same writer, then cut at
    // the list: a placeholder row marks where the accounts go.
    rapidjson::Document doc(rapidjson::kObjectType);
    Allocator& a = doc.GetAllocator();
    json::set(doc, "version", kFileVersion, a);
    json::set(doc, "next_user_id", nextUserId_, a);
    json::set(doc, "next_row_id", nextRowId_, a);
    if (journalSequence_ > 0) json::set(doc, "journal_seq", static_cast<int64_t>(journalSequence_), a);
    json::set(doc, "accounts", json::array(), a);
    // Taken from the written copies and not from the live lists, so that changes not yet handed
    // out by takeChanges() stay out, as they do for the accounts.
    json::set(doc, "friend_requests", fields::listToJson(writtenRequests_, fields::friendRequestColumns(), a),
              a);
    json::set(doc, "friendships", fields::listToJson(writtenFriendships_, fields::friendshipColumns(), a), a);
    Value receipts = json::array();
    for (const std::string& receipt : receipts_) {
        // Receipts still waiting in newReceipts_ are left out too: the next record will bring
        // them.
        if (std::find(newReceipts_.begin(), newReceipts_.end(), receipt) == newReceipts_.end())
            receipts.PushBack(json::text(receipt, a), a);
    }
    json::set(doc, "receipts", std::move(receipts), a);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    const std::string_view text(buffer.GetString(), buffer.GetSize());
    constexpr std::string_view kList = "\"accounts\":[";
    // Only numbers come before the account list, so the first match is the right one, and the
    // writer puts no spaces in the text searched for. The list is written empty and the cut falls
    // just behind its bracket, so head ends in "accounts":[ and tail starts with
    // ],"friend_requests".
    const size_t cut = text.find(kList) + kList.size();
    FileSnapshot out;
    out.head = std::string(text.substr(0, cut));
    out.tail = std::string(text.substr(cut)) + "\n";
    out.rows.reserve(written_.size());
    for (const auto& [id, written] : written_) out.rows.push_back(written.text);
    out.sequence = journalSequence_;
    out.maxBytes = maxFileBytes_;
    return out;
}

// An upper estimate of the file size that needs no serializing. It holds only while tracking is
// on, since writtenBytes_ is 0 otherwise, and an account changed since the last takeChanges()
// still counts with its earlier text.
size_t AccountStore::savedBytesBound() const {
    // The members around the lists, each account with its comma, each receipt quoted with its comma, and
    // a relation row at its widest ({"id":..,"from":..,"to":..} with ten-digit numbers).
    constexpr size_t kFrame = 512;
    constexpr size_t kRelationRow = 128;
    // Each receipt costs its own bytes plus two quotes and a comma. Two receipts of 64 bytes, one
    // account of 999 bytes and three relation rows give 512 + 128 + 6 + 1000 + 384 = 2030.
    size_t total = kFrame + receiptBytes_ + 3 * receipts_.size();
    return total + writtenBytes_ + kRelationRow * (friendRequests.size() + friendships.size());
}

// Makes the present state the baseline for takeChanges(). Changes not yet taken are forgotten,
// whether tracking goes on or off, so they have to be taken first if they matter.
void AccountStore::setTracking(bool on) {
    tracking_ = on;
    touched_.clear();
    removed_.clear();
    newReceipts_.clear();
    written_.clear();
    writtenBytes_ = 0;
    // Every account's text as it stands, so the bound of the file is known before the first change.
    if (on) {
        for (const auto& [id, account] : accounts_) {
            rapidjson::Document doc;
            // The row lives in the memory of doc's allocator, so it must not outlast doc. A new
            // document for each account frees that memory at every turn of the loop.
            const Value row = accountToJson(account, doc.GetAllocator());
            rapidjson::StringBuffer text;
            rapidjson::Writer<rapidjson::StringBuffer> writer(text);
            row.Accept(writer);
            written_[id] = {std::make_shared<const std::string>(text.GetString(), text.GetSize())};
            writtenBytes_ += text.GetSize() + 1;
        }
    }
    writtenRequests_ = friendRequests;
    writtenFriendships_ = friendships;
}

// Returns one JSON record of what changed since the last call or since setTracking(true), or an
// empty string if nothing did. The call uses the changes up: the baseline moves on and the pending
// lists are emptied, so a caller that loses the text can't get it a second time. sequence only
// goes into the record; journalSequence_ stays as it is.
std::string AccountStore::takeChanges(uint64_t sequence) {
    rapidjson::Document doc(rapidjson::kObjectType);
    Allocator& a = doc.GetAllocator();
    bool changed = false;
    Value accounts = json::array();
    for (int id : touched_) {
        const auto found = accounts_.find(id);
        if (found == accounts_.end()) continue;
        Value row = accountToJson(found->second, a);
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        row.Accept(writer);
        const std::string_view now(text.GetString(), text.GetSize());
        // Creates an entry without text for an account not written before, hence the null tests
        // below.
        Written& last = written_[id];
        // Most lookups touch an account without changing it; they end here and add nothing to the
        // record.
        if (last.text != nullptr && *last.text == now) continue;
        // Swaps the old size for the new, commas included: from 100 to 120 bytes is -101 and +121,
        // so the total grows by 20.
        if (last.text != nullptr) writtenBytes_ -= last.text->size() + 1;
        writtenBytes_ += now.size() + 1;
        last = {std::make_shared<const std::string>(now)};
        accounts.PushBack(std::move(row), a);
        changed = true;
    }
    touched_.clear();
    Value removed = json::array();
    for (int id : removed_) removed.PushBack(id, a);
    Value receipts = json::array();
    for (const std::string& receipt : newReceipts_) receipts.PushBack(json::text(receipt, a), a);
    // Must run before the two lists are cleared. A counter that moved on its own doesn't make a
    // record; its value goes along with the next one.
    changed = changed || !removed_.empty() || !newReceipts_.empty();
    removed_.clear();
    newReceipts_.clear();
    json::set(doc, "seq", static_cast<int64_t>(sequence), a);
    json::set(doc, "next_user_id", nextUserId_, a);
    json::set(doc, "next_row_id", nextRowId_, a);
    json::set(doc, "accounts", std::move(accounts), a);
    if (!removed.Empty()) json::set(doc, "removed", std::move(removed), a);
    if (!receipts.Empty()) json::set(doc, "receipts", std::move(receipts), a);
    // Relations are written as whole lists, not as differences. An empty list in the record means
    // that none are left, while a missing member means that nothing changed, so the two must not
    // be confused.
    if (friendRequests != writtenRequests_) {
        json::set(doc, "friend_requests",
                  fields::listToJson(friendRequests, fields::friendRequestColumns(), a), a);
        writtenRequests_ = friendRequests;
        changed = true;
    }
    if (friendships != writtenFriendships_) {
        json::set(doc, "friendships", fields::listToJson(friendships, fields::friendshipColumns(), a), a);
        writtenFriendships_ = friendships;
        changed = true;
    }
    if (!changed) return {};
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return {buffer.GetString(), buffer.GetSize()};
}

// Replays one record from takeChanges() on this store. False, with the reason in problem, comes
// only from the checks at the start, before anything is changed. It neither reads "seq" nor marks
// accounts as touched, so the order of the records is up to the caller and replaying belongs
// before setTracking(true).
bool AccountStore::applyChanges(const Value& record, std::string& problem) {
    if (!record.IsObject()) {
        problem = "is not an object";
        return false;
    }
    // Starts from the last ids already given out, so that a record can't set the counters back.
    std::pair<int, int> top{nextUserId_ - 1, nextRowId_ - 1};
    if (const Value* list = json::member(record, "accounts"); list != nullptr) {
        if (!list->IsArray()) {
            problem = "holds \"accounts\" " + json::shown(*list) + ", not a list";
            return false;
        }
        // Checked whole before any is taken, so a refused record changes nothing.
        std::vector<Account> rows(list->Size());
        for (rapidjson::SizeType n = 0; n < list->Size(); ++n) {
            if (!accountFromJson((*list)[n], rows[n], problem)) {
                problem = "account row " + std::to_string(n + 1) + " " + problem;
                return false;
            }
            if (rows[n].userId > kMaxId) {
                problem =
                    "holds user id " + std::to_string(rows[n].userId) + ", above " + std::to_string(kMaxId);
                return false;
            }
        }
        for (Account& account : rows) {
            // Has to come before the move, which empties the account's lists. The record holds
            // accounts whole, so the assignment replaces an existing one completely instead of
            // merging the two.
            raiseTops(account, top);
            const int id = account.userId;
            accounts_[id] = std::move(account);
        }
    }
    if (const Value* list = json::member(record, "removed"); list != nullptr && list->IsArray()) {
        for (const auto& id : list->GetArray()) {
            // Erasing the account is enough here: the lists in the same record show the relations
            // that remove() dropped, and the accounts whose blacklist it shortened are among the
            // record's rows.
            if (id.IsInt()) accounts_.erase(id.GetInt());
        }
    }
    if (const Value* list = json::member(record, "receipts"); list != nullptr && list->IsArray()) {
        for (const auto& row : list->GetArray()) {
            // Already a digest, as in load(). insert() ignores one that is known, so replaying a
            // record twice doesn't count its bytes twice.
            if (row.IsString() && receipts_.insert(row.GetString()).second)
                receiptBytes_ += row.GetStringLength();
        }
    }
    // Looked up first so that a record without the member leaves the present relations alone.
    if (json::member(record, "friend_requests") != nullptr)
        fields::listFromJson(json::member(record, "friend_requests"), friendRequests,
                             fields::friendRequestColumns(), kListLimit);
    if (json::member(record, "friendships") != nullptr)
        fields::listFromJson(json::member(record, "friendships"), friendships, fields::friendshipColumns(),
                             kListLimit);
    const std::pair<int, int> relations = relationTops();
    top.second = std::max(top.second, relations.second);
    int nextUserId = 0, nextRowId = 0;
    json::read(record, "next_user_id", nextUserId);
    json::read(record, "next_row_id", nextRowId);
    // Each counter is the larger of the record's and the store's, then checked against the highest
    // id in use. A record without counters reads as 0 and so keeps the present ones.
    repairCounters(std::max(nextUserId, nextUserId_), std::max(nextRowId, nextRowId_), top);
    return true;
}

}  // namespace loopback
