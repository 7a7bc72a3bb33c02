#pragma once
// Truncation toward zero of a computed figure into a 32-bit int. Figures come from server values, so a
// quotient may be huge or not a number; those saturate (NaN gives 0) instead of being undefined.
#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The sum or difference of two ints, saturated the same way.
inline int32_t saturateToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
