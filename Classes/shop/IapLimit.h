#pragma once
// The monthly spending limit of diamond purchases, read from the rows of "csv/iapLimitTable.csv"
// ("age_min", "age_max", "limit"; the limit in yen, 0 for none). It fails closed: an unknown age, an age
// no row holds and a missing or empty table all get the strictest limit. Stateless; any thread.
#include <climits>
#include <cstdint>

#include "engine/base/Variant.h"

class IapLimit {
public:
    // The age of a player whose birth year is not known.
    static constexpr int kUnknownAge = INT_MIN;
    // The limit of the youngest band, held when the table gives nothing stricter.
    static constexpr int kStrictestLimit = 5000;

    IapLimit() = delete;

    // The first row (file order) whose bounds hold the age gives its limit; otherwise the strictest.
    static int limitFor(const engine::VariantList& table, int age);
    // The smallest positive limit of the table, never above kStrictestLimit.
    static int strictest(const engine::VariantList& table);
    // Whether a purchase of `price` yen stays within `limit` after `spent` yen; a limit of 0 allows all.
    static bool allows(int limit, int64_t spent, int64_t price);
    // What is left to spend, never below 0.
    static int64_t remainder(int limit, int64_t spent);
};
