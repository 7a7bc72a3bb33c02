/*
 * Copies the compiled-in widget records into the phone layout rows of the store and prints them
 * back. fill takes the fills in order, lets rowMatches refuse those whose target row is not the
 * expected one, and turns the slice of records through partOf into a list that replaces or extends
 * the row's own. The layout rows must already be in the store, or every fill is refused.
 */
#include "ui/tables/PhoneWidgetPathTable.h"

#include <span>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "ui/UiManager.h"
#include "ui/tables/PhoneWidgetPathData.h"

namespace {

using Fill = PhoneWidgetPathData::Fill;
using Record = PhoneWidgetPathData::Record;

// The table and the layout rows are made for each other; a fill that does not meet its row would file
// widgets of one layout file against another, so it is refused.
bool rowMatches(const UiManager& store, const Fill& fill) {
    const UI_Screen entry = store.getUiInfo(fill.screen, 0);
    // Both bounds are tested because the index below goes into states, whose size is held apart
    // from partCount.
    if (fill.row >= entry.partCount || fill.row >= static_cast<int>(entry.states.size())) {
        engine::log("PhoneWidgetPathTable: screen %d row %d: no such row (the screen has %d)", fill.screen,
                    fill.row, entry.partCount);
        return false;
    }
    const UI_State& row = entry.states[fill.row];
    if (row.type != StateLayout) {
        engine::log("PhoneWidgetPathTable: screen %d row %d: not a layout row (type %d)", fill.screen,
                    fill.row, row.type);
        return false;
    }
    if (row.name != fill.file) {
        engine::log("PhoneWidgetPathTable: screen %d row %d: loads \"%s\", not \"%s\"", fill.screen, fill.row,
                    row.name.c_str(), fill.file);
        return false;
    }
    return true;
}

UI_Part partOf(const Record& record) {
    UI_Part part;
    part.kind = record.kind;
    // Copies only the first length names; the unused slots are null, and a string must not be
    // built from them.
    part.path.assign(record.path, record.path + record.length);
    return part;
}

}  // namespace

void PhoneWidgetPathTable::fill(UiManager& store) {
    const std::span<const Record> records = PhoneWidgetPathData::records();
    for (const Fill& fill : PhoneWidgetPathData::fills()) {
        if (!rowMatches(store, fill)) continue;
        std::vector<UI_Part> parts;
        parts.reserve(fill.count);
        for (const Record& record : records.subspan(fill.first, fill.count)) parts.push_back(partOf(record));
        // A replacing fill drops what the list held, so an appending fill must come after the one
        // it extends.
        if (!fill.append) {
            store.setWidgets(fill.screen, fill.row, std::move(parts));
            continue;
        }
        for (UI_Part& part : parts) store.appendWidget(fill.screen, fill.row, std::move(part));
    }
}

void PhoneWidgetPathTable::dump(std::ostream& out) {
    UiManager* store = UiManager::getInstance();
    store->init();
    for (int id = 0; id < UiManager::kPhoneScreenCount; ++id) {
        const UI_Screen screen = store->getUiInfo(id, 0);
        for (size_t r = 0; r < screen.states.size(); ++r) {
            // A row with an empty list prints no line at all.
            for (const UI_Part& part : screen.states[r].widgets) {
                out << id << '\t' << r << '\t' << part.kind << '\t';
                for (size_t i = 0; i < part.path.size(); ++i) out << (i ? "/" : "") << part.path[i];
                out << '\n';
            }
        }
    }
}
