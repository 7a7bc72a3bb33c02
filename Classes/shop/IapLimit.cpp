/*
 * Chooses a spending limit from the table's rows by age and measures purchases against it; a
 * lookup that finds no usable row falls back to strictest.
 */
#include "shop/IapLimit.h"

#include <algorithm>

using engine::valueOf;

int IapLimit::strictest(const engine::VariantList& table) {
    int64_t least = kStrictestLimit;
    for (const engine::Variant& row : table) {
        if (row.getType() != engine::Variant::Type::MAP) continue;
        const int64_t limit = valueOf(row.asVariantMap(), "limit").asInt();
        // Zero stands for no limit, so it is skipped here; limits 8000 and 3000 give 3000, while
        // 8000 alone leaves 5000.
        if (limit > 0) least = std::min(least, limit);
    }
    return static_cast<int>(least);
}

int IapLimit::limitFor(const engine::VariantList& table, int age) {
    if (age == kUnknownAge) return strictest(table);
    for (const engine::Variant& row : table) {
        if (row.getType() != engine::Variant::Type::MAP) continue;
        const engine::VariantMap& r = row.asVariantMap();
        if (valueOf(r, "age_min").asInt() <= age && age <= valueOf(r, "age_max").asInt()) {
            const int64_t limit = valueOf(r, "limit").asInt();
            // A negative limit is not a real one.
            return limit < 0 ? strictest(table) : static_cast<int>(std::min<int64_t>(limit, INT_MAX));
        }
    }
    return strictest(table);
}

bool IapLimit::allows(int limit, int64_t spent, int64_t price) {
    if (limit == 0) return true;
    // Spending exactly up to the limit passes: with 5000 and 4000 spent, 1000 is allowed and 1001
    // refused.
    return int64_t{limit} - spent - price >= 0;
}

// A limit of 0 also yields 0 here, though allows treats it as unlimited, so callers must tell them
// apart.
int64_t IapLimit::remainder(int limit, int64_t spent) {
    return std::max<int64_t>(0, int64_t{limit} - spent);
}
