// Master-data values read as numbers, on hostile text: a magic's parameter file (a CSV with a header
// row) read by the magic, and every cell read as a number the way screens read master values. Nothing
// crashes or overflows; each walked kind holds exactly the rows of its id; every number is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Util/CsvLoader.h"
#include "dungeon/guardian/Magic.h"
#include "engine/base/Log.h"
#include "engine/base/Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::setLogQuiet(true), true);
    (void)quiet;
    const std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    const engine::VariantList rows = CsvLoader::getInstance()->parse(text);
    Magic magic;
    magic.loadRows(rows);
    if (magic.paramCount != static_cast<int32_t>(magic.params.size())) std::abort();
    for (int kind = 0; kind <= 9; ++kind) {
        for (const MagicParam& p : magic.rowsOf(kind)) {
            if (p.id != kind) std::abort();
        }
    }
    for (const MagicParam& p : magic.params) {
        if (!std::isfinite(p.fValue1) || !std::isfinite(p.fValue2)) std::abort();
    }
    for (const engine::Variant& row : rows) {
        if (row.getType() != engine::Variant::Type::MAP) continue;
        for (const auto& [key, value] : row.asVariantMap()) {
            value.asInt();
            value.asInt64();
            value.asBool();
            if (std::isnan(value.asDouble()) != std::isnan(value.asFloat())) std::abort();
            Magic::parseInt(value.asString());
            if (!std::isfinite(Magic::parseFloat(value.asString()))) std::abort();
        }
    }
    // The whole text as one value, too.
    const engine::Variant whole(text);
    whole.asInt();
    whole.asInt64();
    whole.asFloat();
    return 0;
}
