#pragma once
// Walking long lists of reply rows. Rows are read far from where they were made (the stored ones a reply
// earlier), so almost every row is a cache miss: the walkers ask for a row's map some rows ahead and for
// its first members a few rows ahead, and the misses overlap instead of following one another.
#include <cstddef>

#include "engine/base/Variant.h"

constexpr size_t kRowMapAhead = 16;
constexpr size_t kRowMembersAhead = 8;

// Call for row i before reading it.
inline void prefetchRow(const engine::VariantList& rows, size_t i) {
    if (i + kRowMapAhead < rows.size()) __builtin_prefetch(&rows[i + kRowMapAhead].asVariantMap());
    if (i + kRowMembersAhead < rows.size()) {
        const engine::VariantMap& ahead = rows[i + kRowMembersAhead].asVariantMap();
        if (!ahead.empty()) __builtin_prefetch(&*ahead.begin());
    }
}
