#pragma once
// Lets test failures show variants as text instead of raw bytes.
#include <ostream>

#include "engine/base/Variant.h"

namespace engine {

inline void PrintTo(const Variant& value, std::ostream* out) {
    *out << value.describe();
}

}  // namespace engine
