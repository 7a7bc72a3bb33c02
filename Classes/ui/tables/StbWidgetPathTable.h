#pragma once
// The set-top-box widget path table: the widget records of the layout rows of the set-top-box screens,
// filled after StbLayoutTable's rows exist. Stateless; main thread only (it writes the store).
#include <ostream>

class UiManager;

class StbWidgetPathTable {
public:
    static constexpr int kRecordCount = 353;

    // Gives each listed layout row its records, screens ascending and records in table order. Each row's
    // list is rebuilt from the table, so a second fill changes nothing. A row that is missing or not a
    // layout row gets nothing and a log line naming the screen and row.
    static void fill(UiManager& store);

    // Fills the set and prints every record in the form of PhoneWidgetPathTable::dump.
    static void dump(std::ostream& out);
};
