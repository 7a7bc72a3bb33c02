#pragma once
// The compiled-in widget lists of the phone screens' layout rows, generated into PhoneWidgetPathData.cpp
// from tools/widget_paths/phone_widget_paths.txt. Constant data, readable from any thread.
#include <cstdint>
#include <span>

class PhoneWidgetPathData {
public:
    static constexpr int kMaxPathNames = 3;

    // One widget record: a widget kind (UI_PartKind) and 1 to kMaxPathNames child names.
    struct Record {
        int32_t kind;
        int32_t length;
        const char* path[kMaxPathNames];  // outermost first; unused names are null
    };

    // One fill of a layout row: records [first, first + count) replace its list, or are added to its end.
    struct Fill {
        int32_t screen;
        int32_t row;
        const char* file;  // the layout file the row must load
        bool append;
        int32_t first;
        int32_t count;
    };

    // In fill order.
    static std::span<const Fill> fills();
    static std::span<const Record> records();
};
