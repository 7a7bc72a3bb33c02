#pragma once
// One widget path of a layout row: which kind of widget, and the child names leading to it from the
// layout file's root. A plain value owned by its row; copies share nothing.
#include <cstdint>
#include <string>
#include <vector>

// Widget kinds, as the screen builder files them.
enum UI_PartKind : int32_t {
    PartButton = 0,
    PartLoadingBar = 1,
    PartText = 2,
    PartBMFont = 3,
    PartNode = 4,  // plain nodes and containers, scroll views included
    PartImage = 5,
    PartSlider = 6,
};

struct UI_Part {
    int32_t kind = PartNode;
    // Outermost first; the first name is always the layout's top panel "Panel_01".
    std::vector<std::string> path;

    bool operator==(const UI_Part&) const = default;
};
