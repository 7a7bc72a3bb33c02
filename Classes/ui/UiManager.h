#pragma once
// The layout store: 219 screen entries, the 145 phone screens at positions 0 to 144 and the 74
// set-top-box screens at 145 to 218. A singleton created empty on first use and never destroyed; filled
// once by init() at start-up and read-only afterwards. Main thread only.
#include <array>
#include <vector>

#include "ui/UI_Part.h"
#include "ui/UI_Screen.h"
#include "ui/UI_State.h"

class UiManager {
public:
    static constexpr int kPhoneScreenCount = 145;
    static constexpr int kSetTopBoxScreenCount = 74;
    static constexpr int kEntryCount = kPhoneScreenCount + kSetTopBoxScreenCount;

    static UiManager* getInstance();

    // Writes the phone layout rows, then their widget paths, and logs the time both took.
    void init();

    // A deep copy of phone entry id (stb == 0) or of set-top-box entry id (position 145 + id). An id
    // outside its set gives an empty entry and a log line.
    UI_Screen getUiInfo(int id, int stb) const;

    // The phone layout table: the nine button screens first, then the other 136 entries.
    void setUiParamNative();
    void setButtonParamNative();
    // The phone widget path table, run after setUiParamNative: replaces the widget lists of layout
    // rows already written. setButtonCsbPartsInfoNative is an empty hook it calls first.
    void setCsbPartsInfoNative();
    void setButtonCsbPartsInfoNative();

    // The set-top-box layout rows (entries 145 to 218, widget lists empty), then their widget paths. The
    // start-up loads neither; both may run again and give the same entries.
    void setUiParamSTB();
    void setCsbPartsInfoSTB();

    // Writers for the compiled-in tables. setUiInfo writes an entry whole: id, the rows, and partCount
    // as the number of rows. The widget writers address a layout row of a phone entry (or, with stb, of
    // either set) by screen id and row number; an id, row or row type that does not fit writes nothing,
    // logs and returns false.
    void setUiInfo(int id, int stb, std::vector<UI_State> states);
    bool setWidgets(int id, int row, std::vector<UI_Part> widgets);
    bool setWidgets(int id, int stb, int row, std::vector<UI_Part> widgets);
    bool appendWidget(int id, int row, UI_Part part);

private:
    UiManager() = default;
    UI_State* layoutRow(int id, int stb, int row, const char* what);

    std::array<UI_Screen, kEntryCount> screens_{};
};
