/*
 * Checks the purchase limit rules and the comma formatting of amounts as plain functions, with no
 * scene or server. The limit for an age is looked up in a table of age bands, and that limit
 * together with the sum spent decides whether a price passes. A limit of 0 stands for no limit
 * throughout.
 */
#include <gtest/gtest.h>

#include "shop/IapLimit.h"
#include "shop/ShopDiamondLayer.h"

namespace {

engine::VariantList limits(std::initializer_list<std::array<const char*, 3>> rows) {
    engine::VariantList table;
    // As the CSV reader gives them: texts.
    for (const auto& r : rows)
        table.emplace_back(engine::VariantMap{{"age_min", r[0]}, {"age_max", r[1]}, {"limit", r[2]}});
    return table;
}

// Both ends of a band belong to it: 15 still gets 5000 and 16 already 20000.
const engine::VariantList kBands = limits({{"0", "15", "5000"}, {"16", "19", "20000"}, {"20", "200", "0"}});

// An age outside the bands gets the table's strictest real limit, 5000 in kBands, where the 0 row
// is passed over as unlimited. With no positive limit to use, the constant kStrictestLimit
// applies.
TEST(IapLimitTest, EachAgeBandHasItsLimitAndWhatNoRowKnowsGetsTheStrictest) {
    struct Case {
        const char* what;
        engine::VariantList table;
        int age;
        int limit;
    };
    const std::vector<Case> cases = {
        {"15", kBands, 15, 5000},
        {"16", kBands, 16, 20000},
        {"19", kBands, 19, 20000},
        {"20: no limit", kBands, 20, 0},
        {"200: no limit", kBands, 200, 0},
        {"unknown age", kBands, IapLimit::kUnknownAge, 5000},
        {"below every band", kBands, -1, 5000},
        {"above every band", kBands, 201, 5000},
        {"no table", {}, 30, IapLimit::kStrictestLimit},
        {"no table, unknown age", {}, IapLimit::kUnknownAge, IapLimit::kStrictestLimit},
        {"overlap: the first row wins", limits({{"10", "30", "3000"}, {"0", "99", "9000"}}), 20, 3000},
        {"a stricter table", limits({{"0", "12", "1000"}, {"13", "99", "0"}}), IapLimit::kUnknownAge, 1000},
        {"only unlimited rows", limits({{"0", "99", "0"}}), IapLimit::kUnknownAge, IapLimit::kStrictestLimit},
        {"a negative limit", limits({{"0", "99", "-5"}}), 30, IapLimit::kStrictestLimit},
    };
    for (const Case& c : cases) EXPECT_EQ(IapLimit::limitFor(c.table, c.age), c.limit) << c.what;
}

// 5000 - 4000 - 1000 leaves 0 and passes; a price of 1200 leaves -200 and does not. In the last
// case a 32-bit sum of spent and price would wrap to -2 and pass, so the arithmetic has to be
// wider.
TEST(IapLimitTest, APurchasePassesOnlyWhileTheRemainderStaysAtOrAboveZero) {
    struct Case {
        int limit;
        int64_t spent;
        int64_t price;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {5000, 4000, 1000, true}, {5000, 4000, 1200, false},
        {5000, 4800, 240, false}, {5000, 4800, 200, true},
        {0, 999999, 6000, true},  {5000, 6000, 0, false},
        {20000, 0, 20000, true},  {2147483647, 2147483647, 2147483647, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IapLimit::allows(c.limit, c.spent, c.price), c.allowed)
            << c.limit << " " << c.spent << " " << c.price;
    }
    // The remainder is cut off at 0 for display. The decision cannot rest on that value: 6000
    // spent of 5000 is refused even at price 0.
    EXPECT_EQ(IapLimit::remainder(5000, 4500), 500);
    EXPECT_EQ(IapLimit::remainder(5000, 5500), 0) << "never shown below 0";
}

// Groups of three are counted from the right. A length divisible by three, as in 100000, must not
// get a leading comma.
TEST(IapLimitTest, CommasAreCountedOverEveryCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"5", "5"},
        {"999", "999"},
        {"5000", "5,000"},
        {"20000", "20,000"},
        {"1234567", "1,234,567"},
        {"100000", "100,000"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ShopDiamondLayer::setCommaNumeric(in), out) << in;
}

}  // namespace
