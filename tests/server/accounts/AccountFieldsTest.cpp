// The field tables shared by the accounts file and the replies: each name stands for one value of its
// own, and every row comes back from its JSON form as it was.
#include <gtest/gtest.h>

#include <set>

#include "server/AccountFields.h"

namespace loopback::testing {
namespace {

// Writes a different value through each name and reads them all back. If two names led to the same
// member, the later write would replace the earlier value and the first name would fail its check.
TEST(AccountFieldsTest, EachAccountNameHoldsAValueOfItsOwn) {
    Account account;
    // Shared by both tables, so a name may not appear as a number and as a text at once.
    std::set<std::string> names;
    int n = 0;
    for (const fields::AccountInt& field : fields::accountInts()) {
        EXPECT_TRUE(names.insert(field.name).second) << field.name;
        account.*field.member = 1000 + n++;
    }
    for (const fields::AccountText& field : fields::accountTexts()) {
        EXPECT_TRUE(names.insert(field.name).second) << field.name;
        account.*field.member = field.name;
    }
    // Starts again from 0 so that the second pass expects the same numbers in table order: 1000,
    // 1001 and so on.
    n = 0;
    for (const fields::AccountInt& field : fields::accountInts())
        EXPECT_EQ(account.*field.member, 1000 + n++) << field.name << " shares its value with another name";
    for (const fields::AccountText& field : fields::accountTexts())
        EXPECT_EQ(account.*field.member, field.name);

    // What a part shows is the stored value under the same name.
    json::Value::AllocatorType a;
    for (const fields::Shown part : {fields::kProfile, fields::kStage, fields::kAvatar, fields::kConfig}) {
        json::Value out = json::object();
        fields::putShown(account, part, out, a);
        EXPECT_GT(out.MemberCount(), 0u) << part;
        for (const fields::AccountInt& field : fields::accountInts()) {
            // shown is a set of bits, one for each part, so a field may appear in several parts. A
            // number outside the asked part must be absent, not merely zero.
            if ((field.shown & part) != 0) {
                EXPECT_EQ(out[field.name].GetInt(), account.*field.member) << field.name;
            } else {
                EXPECT_FALSE(out.HasMember(field.name)) << field.name << " shown by part " << part;
            }
        }
    }
}

// Fills every column of a row with a value of its own, writes it and reads it into a fresh row.
template <typename Row>
void expectRoundTrip(std::span<const fields::Column<Row>> columns) {
    Row row;
    std::set<std::string> names;
    int n = 1;
    for (const fields::Column<Row>& column : columns) {
        EXPECT_TRUE(names.insert(column.name).second) << column.name;
        // A column holds one of several pointer-to-member types. The visit picks the actual one,
        // and T is the type of the member it points to.
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(row.*member)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    // The non-ASCII character checks that text survives beyond plain ASCII.
                    row.*member = std::string(column.name) + " 値";
                } else if constexpr (std::is_same_v<T, std::vector<int>>) {
                    // Differs from column to column: the third column, if it is a list, gets 3 and
                    // 4.
                    row.*member = {n, n + 1};
                } else {
                    row.*member = static_cast<T>(100 * n);
                }
            },
            column.member);
        // Counts every column, also text and list ones, so the checking loop below has to step it
        // in the same way to expect the same values.
        ++n;
    }
    json::Value::AllocatorType a;
    const json::Value written = fields::toJson(row, columns, a);
    // Fewer members than columns would mean that a column was not written.
    EXPECT_EQ(written.MemberCount(), columns.size());
    Row read;
    fields::fromJson(written, read, columns);
    // Covers text and lists as well as numbers, since the second JSON is built from the row that
    // was read.
    EXPECT_EQ(fields::toJson(read, columns, a), written);
    n = 1;
    for (const fields::Column<Row>& column : columns) {
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(row.*member)>;
                if constexpr (!std::is_same_v<T, std::string> && !std::is_same_v<T, std::vector<int>>) {
                    // Looks at the numbers themselves. The JSON comparison alone would also pass
                    // if a column were written as the same constant both times.
                    EXPECT_EQ(read.*member, static_cast<T>(100 * n)) << column.name;
                }
            },
            column.member);
        ++n;
    }
}

// Every row type needs its own line here; a new column table is not picked up by itself.
TEST(AccountFieldsTest, EveryRowComesBackFromItsJson) {
    expectRoundTrip(fields::worldAnimalColumns());
    expectRoundTrip(fields::worldPlantColumns());
    expectRoundTrip(fields::mailColumns());
    expectRoundTrip(fields::purchaseColumns());
    expectRoundTrip(fields::blacklistColumns());
    expectRoundTrip(fields::harvestColumns());
    expectRoundTrip(fields::friendRequestColumns());
    expectRoundTrip(fields::friendshipColumns());
}

TEST(AccountFieldsTest, ReadingKeepsWhatIsMissingAndBoundsLists) {
    rapidjson::Document in;
    in.Parse(
        R"({"id":4,"stage":"2","fruit":[1,2,"x",3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,)"
        R"(1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3]})");
    WorldPlant plant;
    // Set beforehand to show what reading leaves alone: the input has stage as a text and no
    // growth at all.
    plant.stage = 7;
    plant.growth = 3;
    fields::fromJson(in, plant, fields::worldPlantColumns());
    EXPECT_EQ(plant.id, 4);
    EXPECT_EQ(plant.stage, 7) << "a text where a number belongs keeps the number";
    EXPECT_EQ(plant.growth, 3);
    // The input list is longer than the limit, and the surplus is cut off without refusing the
    // row.
    EXPECT_EQ(plant.fruit.size(), fields::kMaxListEntries);
    // The input begins 1, 2, "x", 3, so with the text skipped the 3 moves up to index 2.
    EXPECT_EQ(plant.fruit[2], 3) << "entries that are not numbers are skipped";

    rapidjson::Document list;
    list.Parse(R"([{"id":1},7,{"id":2},{"id":3}])");
    std::vector<WorldAnimal> rows;
    // The limit of 2 counts rows that were read, not entries seen. The 7 is skipped without using
    // up a place, so ids 1 and 2 are kept and 3 is left out.
    fields::listFromJson(&list, rows, fields::worldAnimalColumns(), 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].id, 2);
}

}  // namespace
}  // namespace loopback::testing
