#pragma once
// Checked reads of a copied master table: a row by its position, a column by its name. A row outside the
// table or a missing column gives none (which converts to 0, false or "") and one log line naming the
// reader, so an id the server sends beyond the data never reads past a table. Stateless; any thread.
#include <string>

#include "engine/base/Variant.h"

class MasterTable {
public:
    // Column `column` of row `row` of `table`; `reader` names the caller in the log line.
    static const engine::Variant& cell(const engine::VariantList& table, int row, const std::string& column,
                                       const char* reader);
    // Row `row` of `table`, or nullptr (with a log line) when it is outside the table or not a map.
    static const engine::VariantMap* rowAt(const engine::VariantList& table, int row, const char* reader);

    static int asInt(const engine::VariantList& table, int row, const std::string& column,
                     const char* reader) {
        return cell(table, row, column, reader).asInt();
    }
    static float asFloat(const engine::VariantList& table, int row, const std::string& column,
                         const char* reader) {
        return cell(table, row, column, reader).asFloat();
    }
    static std::string asString(const engine::VariantList& table, int row, const std::string& column,
                                const char* reader) {
        return cell(table, row, column, reader).asString();
    }
};
