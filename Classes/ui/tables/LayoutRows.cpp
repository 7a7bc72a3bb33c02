/*
 * Groups consecutive constant rows by screen id, converts each through stateOf and hands every
 * group to the store as one entry; dumpRow prints a stored row back as text. The screen and row
 * number travel apart from the state, because stateOf copies neither.
 */
#include "ui/tables/LayoutRows.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "ui/UiManager.h"

namespace layout_rows {

UI_State stateOf(const Row& row) {
    UI_State state;
    state.type = row.type;
    state.animeId = row.animeId;
    state.name = row.name;
    state.reserved = row.reserved;
    state.parent = row.parent;
    state.partName = row.partName;
    state.width = row.width;
    state.height = row.height;
    state.x = row.x;
    state.y = row.y;
    state.touchable = row.touchable;
    return state;
}

void writeRuns(UiManager& store, int stb, std::span<const Row> rows, const char* table) {
    size_t i = 0;
    while (i < rows.size()) {
        const int screen = rows[i].screen;
        std::vector<UI_State> states;
        for (; i < rows.size() && rows[i].screen == screen; ++i) {
            // The number is only checked, never used as an index: rows numbered 0, 1, 3 log the
            // third, which still lands at position 2.
            if (rows[i].row != static_cast<int>(states.size())) {
                engine::log("%s: screen %d row %d is out of order", table, screen, rows[i].row);
            }
            states.push_back(stateOf(rows[i]));
        }
        // A screen id that returns after another one starts a new entry, which replaces the
        // earlier one.
        store.setUiInfo(screen, stb, std::move(states));
    }
}

void dumpRow(std::ostream& out, int screen, size_t row, const UI_State& state) {
    out << screen << '\t' << row << '\t' << state.type << '\t' << state.animeId << '\t' << state.name << '\t'
        << state.reserved << '\t' << state.parent << '\t' << state.partName << '\t' << state.width << '\t'
        << state.height << '\t' << state.x << '\t' << state.y << '\t' << (state.touchable ? 1 : 0) << '\n';
}

}  // namespace layout_rows
