#pragma once
// One entry of the layout store: a screen id and its rows in row order (a row's index is its row
// number). A plain value; the store hands out deep copies.
#include <cstdint>
#include <vector>

#include "ui/UI_State.h"

struct UI_Screen {
    int32_t id = 0;         // the screen id within its set (phone or set-top box)
    int32_t partCount = 0;  // number of rows, always states.size(); the screen builder loops this many times
    std::vector<UI_State> states;

    bool operator==(const UI_Screen&) const = default;
};
