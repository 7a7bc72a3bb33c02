#pragma once
// The phone screen layout table: the compiled-in rows of the 145 phone screens (ids 0 to 144), written
// into the layout store at start-up. Stateless; main thread only.
#include <ostream>

class UiManager;

class PhoneLayoutTable {
public:
    static constexpr int kRowCount = 456;

    // The nine button screens 2, 3, 8, 11, 107, 115, 116, 118 and 122, each entry written whole.
    static void writeButtonScreens(UiManager& store);
    // Every other phone screen, ascending by id except that 129 comes before 128.
    static void writeScreens(UiManager& store);

    // Fills the store (UiManager::init) and prints every phone row, screens and rows ascending, one
    // line each with all thirteen columns (layout_rows::dumpRow).
    static void dump(std::ostream& out);
};
