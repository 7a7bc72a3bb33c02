/*
 * Both reads share one path: rowAt checks the position and the kind of the row, then cell looks
 * the column up in it.
 */
#include "data/MasterTable.h"

#include "engine/base/Log.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

const VariantMap* MasterTable::rowAt(const VariantList& table, int row, const char* reader) {
    // The sign is tested before the cast, because -1 as size_t would be a huge number. In a table
    // of 5 rows, row 5 is refused and row 4 passes.
    if (row < 0 || static_cast<size_t>(row) >= table.size()) {
        engine::log("-- %s: row %d outside the table of %zu rows --", reader, row, table.size());
        return nullptr;
    }
    const Variant& value = table[static_cast<size_t>(row)];
    if (value.getType() != Variant::Type::MAP) {
        engine::log("-- %s: row %d is not a map --", reader, row);
        return nullptr;
    }
    return &value.asVariantMap();
}

const Variant& MasterTable::cell(const VariantList& table, int row, const std::string& column,
                                 const char* reader) {
    const VariantMap* map = rowAt(table, row, reader);
    // rowAt has already logged the reason, so a failed read leaves a single line.
    if (map == nullptr) return Variant::Null;
    const auto found = map->find(column);
    if (found == map->end()) {
        engine::log("-- %s: row %d has no column %s --", reader, row, column.c_str());
        return Variant::Null;
    }
    return found->second;
}
