/*
 * Loads a magic's steps from a CSV file and turns their text into numbers. Each map row goes into
 * params in file order, and a row of a kind that has its own list is also copied there. A cast
 * takes the order of its steps from params and their data from rowsOf, so both must be filled in
 * the same pass.
 */
#include "dungeon/guardian/Magic.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Util/CsvLoader.h"
#include "engine/base/Log.h"
#include "engine/base/VariantMap.h"

namespace {

// Gives rowsOf something to refer to for a kind without a list.
const std::vector<MagicParam> kNoRows;

std::string column(const engine::VariantMap& row, const char* name) {
    return engine::valueOf(row, name).asString();
}

}  // namespace

// Reads the leading number and ignores what follows, so "12.7" gives 12 and text without a number
// gives 0. Values out of range stop at the nearest limit: "3000000000" becomes 2147483647. errno
// is cleared first because strtoll never does so itself.
int32_t Magic::parseInt(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return 0;
    if (errno == ERANGE || value > std::numeric_limits<int32_t>::max())
        return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float Magic::parseFloat(const std::string& text) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // Only plain decimals: no "nan", "inf" or hexadecimal forms from a hand-edited file.
    if (end == text.c_str() || !std::isfinite(value)) return 0.0f;
    // Looks only at the characters strtof consumed: "0x10" gives 0, while "2x" stops before the x
    // and gives 2.
    for (const char* p = text.c_str(); p < end; ++p)
        if (*p == 'x' || *p == 'X') return 0.0f;
    return value;
}

void Magic::load(const std::string& path) {
    const engine::VariantList rows = CsvLoader::getInstance()->load(path);
    // An empty result is logged but still loaded, which drops the previous rows.
    if (rows.empty()) engine::log("-- Magic: no rows in %s --", path.c_str());
    loadRows(rows);
}

void Magic::loadRows(const engine::VariantList& rows) {
    params.clear();
    for (std::vector<MagicParam>* kind :
         {&effectParams, &destroyParams, &windowParams, &animeParams, &soundParams, &buffParams})
        kind->clear();
    for (const engine::Variant& value : rows) {
        if (value.getType() != engine::Variant::Type::MAP) continue;
        const engine::VariantMap& row = value.asVariantMap();
        MagicParam p;
        p.id = parseInt(column(row, "id"));
        p.iValue1 = parseInt(column(row, "iValue1"));
        p.iValue2 = parseInt(column(row, "iValue2"));
        p.iValue3 = parseInt(column(row, "iValue3"));
        p.iValue4 = parseInt(column(row, "iValue4"));
        p.iValue5 = parseInt(column(row, "iValue5"));
        p.fValue1 = parseFloat(column(row, "fValue1"));
        p.fValue2 = parseFloat(column(row, "fValue2"));
        params.push_back(p);
        // Wait, Empty and unknown ids have no list and stay in params alone.
        if (std::vector<MagicParam>* kind = kindList(p.id)) kind->push_back(p);
    }
    destroyLevel = 0;
    active = false;
    paramCount = static_cast<int32_t>(params.size());
}

std::vector<MagicParam>* Magic::kindList(int kind) {
    switch (kind) {
        case MagicParam::Cast:
            return &animeParams;
        case MagicParam::Window:
            return &windowParams;
        case MagicParam::Effect:
            return &effectParams;
        case MagicParam::Destroy:
            return &destroyParams;
        case MagicParam::Sound:
            return &soundParams;
        case MagicParam::Buff:
            return &buffParams;
        default:
            return nullptr;
    }
}

const std::vector<MagicParam>& Magic::rowsOf(int kind) const {
    // The cast lets const callers share kindList's switch; the rows go out as const, so nothing is
    // changed through it.
    const std::vector<MagicParam>* rows = const_cast<Magic*>(this)->kindList(kind);
    return rows ? *rows : kNoRows;
}
