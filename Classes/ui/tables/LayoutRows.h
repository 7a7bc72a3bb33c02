#pragma once
// One compiled-in layout row and the writer that turns runs of rows into whole store entries; shared by
// the phone and set-top-box layout tables. Stateless; main thread only (it writes the store).
#include <cstddef>
#include <ostream>
#include <span>

#include "ui/UI_State.h"

class UiManager;

namespace layout_rows {

// Rows of a screen are consecutive and numbered from 0; widget lists start empty and are filled by a
// widget path table afterwards.
struct Row {
    int screen;
    int row;
    UI_StateType type;
    int animeId;
    const char* name;
    int reserved;
    int parent;
    const char* partName;
    int width;
    int height;
    int x;
    int y;
    bool touchable;
};

UI_State stateOf(const Row& row);

// Writes each run of rows with the same screen id as one whole entry of the set (stb 0: phone, 1:
// set-top box), replacing what the entry held. A row out of order is logged and still written.
void writeRuns(UiManager& store, int stb, std::span<const Row> rows, const char* table);

// One line of the layout dumps: every column of the row as the table lists it (screen, row, type,
// animeId, name, reserved, parent, partName, width, height, x, y, touchable as 0 or 1), tab-separated.
void dumpRow(std::ostream& out, int screen, size_t row, const UI_State& state);

}  // namespace layout_rows
