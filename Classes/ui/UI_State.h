#pragma once
// One layout row of a screen: an animation made by animation id, or a UI-editor layout file, with its
// placement and, for layout rows, the widgets to collect. A plain value owned by its screen entry.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/UI_Part.h"

// Row types; any other value makes a row that creates nothing.
enum UI_StateType : int32_t {
    StateAnime = 0,
    StateLayout = 1,
};

struct UI_State {
    int32_t type = StateAnime;
    int32_t animeId = 0;    // animation rows only; 0 in layout rows
    std::string name{};     // animation rows: a label nothing reads; layout rows: the layout file's path
    int32_t reserved = -1;  // read by nothing
    // -1: relative to the centre of the visible area; -2: at (x, y) in the screen node;
    // n >= 0: on part partName of the animation of the earlier row n.
    int32_t parent = -1;
    std::string partName{};
    int32_t width = 0;  // design pixels of the 750 x 1334 portrait design space
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    // Animation rows: gives the node width x height as its content size. Layout rows: when false and
    // the row has widgets, "Panel_01" and the row's deeper text, bitmap-font, image and slider widgets
    // take no touches.
    bool touchable = false;
    std::vector<UI_Part> widgets{};  // layout rows only

    bool operator==(const UI_State&) const = default;
};
