// Property-list reader on hostile text: never crashes or hangs, and whatever it accepts the writer
// writes and the reader reads back to the same value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Variant.h"
#include "engine/system/PropertyList.h"

namespace {

using engine::Variant;

// Variant equality, except that NaN equals NaN.
bool same(const Variant& a, const Variant& b) {
    // Settling the type first lets each case below read both sides through the same accessor.
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
        case Variant::Type::DOUBLE:
            // The NaN test comes first because NaN == NaN is false; other doubles must match
            // exactly, though 0.0 and -0.0 count as equal.
            return (std::isnan(a.asDouble()) && std::isnan(b.asDouble())) || a.asDouble() == b.asDouble();
        case Variant::Type::VECTOR: {
            const auto& x = a.asVariantList();
            const auto& y = b.asVariantList();
            // Equal sizes keep y[i] in range in the loop below.
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (!same(x[i], y[i])) return false;
            return true;
        }
        case Variant::Type::MAP: {
            const auto& x = a.asVariantMap();
            const auto& y = b.asVariantMap();
            if (x.size() != y.size()) return false;
            // With sizes equal, looking up x's keys in y is enough: {a, b} against {a, c} fails at
            // b.
            for (const auto& [key, value] : x) {
                auto it = y.find(key);
                if (it == y.end() || !same(value, it->second)) return false;
            }
            return true;
        }
        default:
            return a == b;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Variant value;
    std::string error;
    if (!engine::PropertyList::read(text, value, error)) {
        // A refused text must leave the value null and give a reason.
        if (!value.isNull() || error.empty()) std::abort();
        return 0;
    }
    std::string written;
    if (!engine::PropertyList::write(value, written, error)) std::abort();
    Variant again;
    // The two values are compared, not the texts, so the writer may format differently from the
    // input.
    if (!engine::PropertyList::read(written, again, error) || !same(value, again)) std::abort();
    return 0;
}
