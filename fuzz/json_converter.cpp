// Any bytes through the JSON reader, and whatever it reads back through the writer and the reader again:
// the reader never crashes, reads a text it is given alike, and the writer's output always reads back to the
// same shape and texts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "Util/JsonConverter.h"

namespace {

using engine::Variant;

// Equal in kind, texts and structure; numbers are only compared as numbers (the writer keeps six digits).
bool sameShape(const Variant& a, const Variant& b) {
    if (a.isNumber() && b.isNumber()) return true;
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
        case Variant::Type::STRING:
            return a.asString() == b.asString();
        case Variant::Type::BOOLEAN:
            return a.asBool() == b.asBool();
        case Variant::Type::VECTOR: {
            const auto& x = a.asVariantList();
            const auto& y = b.asVariantList();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i) {
                if (!sameShape(x[i], y[i])) return false;
            }
            return true;
        }
        case Variant::Type::MAP: {
            const auto& x = a.asVariantMap();
            const auto& y = b.asVariantMap();
            if (x.size() != y.size()) return false;
            for (const auto& [key, value] : x) {
                auto it = y.find(key);
                if (it == y.end() || !sameShape(value, it->second)) return false;
            }
            return true;
        }
        default:
            return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    JsonConverter* json = JsonConverter::getInstance();
    engine::VariantMap map = json->convertToValueMap(text.c_str());
    // A text given up is read in its own buffer, with no room past its end: to the same tree.
    std::string given = text;
    given.shrink_to_fit();
    if (!(json->convertToValueMap(std::move(given)) == map)) std::abort();
    json->convertToValueVector(text.c_str());
    std::string written = json->createToJsonData(map);
    engine::VariantMap back = json->convertToValueMap(written.c_str());
    if (!sameShape(Variant(map), Variant(back))) std::abort();
    return 0;
}
