#pragma once
// The field tables of an account and of the rows it holds: one name per stored value, shared by the
// accounts file and by the replies that show the value, so that the two never name a value differently.
// Constant tables and stateless helpers; any thread.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "server/Account.h"
#include "server/AccountStore.h"
#include "server/Json.h"

namespace loopback::fields {

// The reply parts that show an account value (the accounts file keeps every one).
enum Shown : unsigned {
    kFileOnly = 0,
    kProfile = 1u << 0,  // "user_info"
    kStage = 1u << 1,    // "user_stage_info"
    kAvatar = 1u << 2,   // "customize_user_info"
    kConfig = 1u << 3,   // "user_config_info"
};

struct AccountInt {
    const char* name;
    int Account::*member;
    unsigned shown;
};
struct AccountText {
    const char* name;
    std::string Account::*member;
    unsigned shown;
};

std::span<const AccountInt> accountInts();
std::span<const AccountText> accountTexts();
// Writes into out the account values that a part shows.
void putShown(const Account& account, Shown part, json::Value& out, json::Allocator& a);

// One column of a row: a number, a time, a text or a list of numbers (at most kMaxListEntries read back).
template <typename Row>
struct Column {
    const char* name;
    std::variant<int Row::*, int64_t Row::*, std::string Row::*, std::vector<int> Row::*> member;
};
inline constexpr size_t kMaxListEntries = 64;

std::span<const Column<WorldAnimal>> worldAnimalColumns();
std::span<const Column<WorldPlant>> worldPlantColumns();
std::span<const Column<Mail>> mailColumns();
std::span<const Column<Purchase>> purchaseColumns();
std::span<const Column<BlacklistEntry>> blacklistColumns();
std::span<const Column<HarvestRecord>> harvestColumns();
std::span<const Column<FriendRequest>> friendRequestColumns();
std::span<const Column<Friendship>> friendshipColumns();

template <typename Row>
json::Value toJson(const Row& row, std::span<const Column<Row>> columns, json::Allocator& a) {
    json::Value out = json::object();
    for (const Column<Row>& column : columns) {
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(row.*member)>;
                if constexpr (std::is_same_v<T, std::vector<int>>) {
                    json::Value list = json::array();
                    for (int value : row.*member) list.PushBack(value, a);
                    json::add(out, column.name, std::move(list), a);
                } else {
                    json::add(out, column.name, row.*member, a);
                }
            },
            column.member);
    }
    return out;
}

// Reads the columns an object holds; a missing or mistyped one keeps the row's value.
template <typename Row>
void fromJson(const json::Value& in, Row& row, std::span<const Column<Row>> columns) {
    for (const Column<Row>& column : columns) {
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(row.*member)>;
                if constexpr (std::is_same_v<T, std::vector<int>>) {
                    const json::Value* list = json::member(in, column.name);
                    (row.*member).clear();
                    if (list == nullptr || !list->IsArray()) return;
                    for (const auto& value : list->GetArray()) {
                        if (value.IsInt() && (row.*member).size() < kMaxListEntries)
                            (row.*member).push_back(value.GetInt());
                    }
                } else {
                    json::read(in, column.name, row.*member);
                }
            },
            column.member);
    }
}

template <typename Row>
json::Value listToJson(const std::vector<Row>& list, std::span<const Column<Row>> columns,
                       json::Allocator& a) {
    json::Value out = json::array();
    for (const Row& row : list) out.PushBack(toJson(row, columns, a), a);
    return out;
}

// Rows of a list; entries that are not objects are skipped, and at most limit rows are kept.
template <typename Row>
void listFromJson(const json::Value* in, std::vector<Row>& out, std::span<const Column<Row>> columns,
                  size_t limit) {
    out.clear();
    if (in == nullptr || !in->IsArray()) return;
    for (const auto& object : in->GetArray()) {
        if (!object.IsObject() || out.size() >= limit) continue;
        Row row;
        fromJson(object, row, columns);
        out.push_back(std::move(row));
    }
}

}  // namespace loopback::fields
