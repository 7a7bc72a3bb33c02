/*
 * Holds the screen layouts in one fixed array and hands out copies of its entries. The layout and
 * widget-path tables are given this object and write their data back through its writers, while
 * readers use getUiInfo; both turn screen id and set into an array position the same way. Rows
 * have to be written before widget paths, because a widget writer refuses a row that is not there
 * and setUiInfo replaces an entry together with its widget lists.
 */
#include "ui/UiManager.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "engine/base/Log.h"
#include "ui/tables/PhoneLayoutTable.h"
#include "ui/tables/PhoneWidgetPathTable.h"
#include "ui/tables/StbLayoutTable.h"
#include "ui/tables/StbWidgetPathTable.h"

namespace {

// Position of an entry, or -1 when the id lies outside its set.
int positionOf(int id, int stb) {
    if (stb == 0) return id >= 0 && id < UiManager::kPhoneScreenCount ? id : -1;
    // Any non-zero stb selects the set-top-box set: id 0 gives 145 and id 73 gives 218, while id
    // 74 gives -1 instead of running past the array.
    return id >= 0 && id < UiManager::kSetTopBoxScreenCount ? UiManager::kPhoneScreenCount + id : -1;
}

int64_t wallClockNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

UiManager* UiManager::getInstance() {
    static UiManager* instance = new UiManager();
    return instance;
}

void UiManager::init() {
    engine::log("-- Ui Manager Init -- ");
    int64_t start = wallClockNanoseconds();
    setUiParamNative();
    setCsbPartsInfoNative();
    // Whole milliseconds first, so the figure has millisecond resolution.
    int64_t milliseconds = (wallClockNanoseconds() - start) / 1000000;
    // A run of 1,234,567,890 ns gives 1234 ms here and logs 1.234000sec.
    engine::log("%fsec", static_cast<double>(milliseconds) / 1000.0);
}

UI_Screen UiManager::getUiInfo(int id, int stb) const {
    int position = positionOf(id, stb);
    if (position < 0) {
        engine::log("UiManager: no screen %d in the %s set", id, stb == 0 ? "phone" : "set-top-box");
        return UI_Screen{};
    }
    return screens_[position];
}

void UiManager::setUiParamNative() {
    setButtonParamNative();
    PhoneLayoutTable::writeScreens(*this);
}

void UiManager::setButtonParamNative() {
    PhoneLayoutTable::writeButtonScreens(*this);
}

void UiManager::setCsbPartsInfoNative() {
    setButtonCsbPartsInfoNative();
    PhoneWidgetPathTable::fill(*this);
}

// The button screens' layout rows get their widget paths from the main table like all others.
void UiManager::setButtonCsbPartsInfoNative() {}

void UiManager::setUiParamSTB() {
    StbLayoutTable::writeScreens(*this);
}

void UiManager::setCsbPartsInfoSTB() {
    StbWidgetPathTable::fill(*this);
}

void UiManager::setUiInfo(int id, int stb, std::vector<UI_State> states) {
    int position = positionOf(id, stb);
    if (position < 0) {
        engine::log("UiManager: cannot write screen %d of the %s set", id,
                    stb == 0 ? "phone" : "set-top-box");
        return;
    }
    UI_Screen& entry = screens_[position];
    entry.id = id;
    // Counted before the move below, since the size of a moved-from vector can no longer be relied
    // on.
    entry.partCount = static_cast<int32_t>(states.size());
    entry.states = std::move(states);
}

bool UiManager::setWidgets(int id, int row, std::vector<UI_Part> widgets) {
    return setWidgets(id, 0, row, std::move(widgets));
}

bool UiManager::setWidgets(int id, int stb, int row, std::vector<UI_Part> widgets) {
    UI_State* state = layoutRow(id, stb, row, "set");
    if (!state) return false;
    state->widgets = std::move(widgets);
    return true;
}

bool UiManager::appendWidget(int id, int row, UI_Part part) {
    UI_State* state = layoutRow(id, 0, row, "append to");
    if (!state) return false;
    state->widgets.push_back(std::move(part));
    return true;
}

// The shared check of the widget writers. The pointer leads into the entry's row vector, so it
// must not be kept across a setUiInfo for that screen.
UI_State* UiManager::layoutRow(int id, int stb, int row, const char* what) {
    const char* set = stb == 0 ? "phone" : "set-top-box";
    int position = positionOf(id, stb);
    // The position is tested first because it indexes screens_ in the last test. An entry not yet
    // written has partCount 0, so each row number is refused for it.
    if (position < 0 || row < 0 || row >= screens_[position].partCount) {
        engine::log("UiManager: cannot %s the widgets of %s screen %d row %d: no such row", what, set, id,
                    row);
        return nullptr;
    }
    UI_State& state = screens_[position].states[row];
    if (state.type != StateLayout) {
        engine::log("UiManager: cannot %s the widgets of %s screen %d row %d: not a layout row", what, set,
                    id, row);
        return nullptr;
    }
    return &state;
}
