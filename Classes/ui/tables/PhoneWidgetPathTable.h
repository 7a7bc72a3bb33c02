#pragma once
// The phone widget path table: fills the widget lists of the phone layout rows of the layout store from
// the compiled-in data of PhoneWidgetPathData. Stateless; main thread only (it writes the store).
#include <ostream>

class UiManager;

class PhoneWidgetPathTable {
public:
    // Runs every fill in order: replaces the widget list of each listed layout row, then adds the one
    // appended record. A fill whose row is missing, is not a layout row or loads another layout file than
    // the table expects writes nothing and logs a line naming the screen and row. Adds no row.
    static void fill(UiManager& store);

    // Fills the store (UiManager::init) and prints every widget record of the phone screens, screens and
    // rows ascending and records in list order, one line each: screen id, row number, kind, and the path's
    // names joined by "/", separated by tabs.
    static void dump(std::ostream& out);
};
