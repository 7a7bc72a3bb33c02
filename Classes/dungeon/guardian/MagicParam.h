#pragma once
// One step row of a magic's parameter file: its kind ("id") and the seven numbers the kind reads. A plain
// value held by its Magic; main thread only.
#include <cstdint>

struct MagicParam {
    // Kinds of row; any other id is kept but makes no step.
    enum Kind { Wait = 0, Empty = 1, Cast = 2, Window = 3, Effect = 4, Destroy = 5, Sound = 6, Buff = 7 };

    int32_t id = 0;
    int32_t iValue1 = 0;
    int32_t iValue2 = 0;
    int32_t iValue3 = 0;
    int32_t iValue4 = 0;
    int32_t iValue5 = 0;
    float fValue1 = 0.0f;
    float fValue2 = 0.0f;

    bool operator==(const MagicParam&) const = default;
};
