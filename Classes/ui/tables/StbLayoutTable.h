#pragma once
// The set-top-box screen layout table: the compiled-in rows of the 74 television screens (ids 0 to 73,
// store positions 145 to 218). Nothing at start-up loads it; whoever uses the set writes it, then its
// widget paths (StbWidgetPathTable). Stateless; main thread only.
#include <ostream>

class UiManager;

class StbLayoutTable {
public:
    static constexpr int kRowCount = 187;

    // Writes every set-top-box entry whole, ids ascending; a second call writes the same rows again
    // (their widget lists empty). No phone entry is touched.
    static void writeScreens(UiManager& store);

    // Fills the set (layout rows, then widget paths) and prints every set-top-box row in the form of
    // PhoneLayoutTable::dump.
    static void dump(std::ostream& out);
};
