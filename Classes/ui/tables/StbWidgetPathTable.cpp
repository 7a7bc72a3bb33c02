/*
 * Fills the widget lists of the set-top-box layout rows from a compact table and prints them back.
 * A Run stands for one record or a numbered series; fill gathers the neighbouring runs of one
 * screen and row, appendRun expands them through partNamed into paths under Panel_01, and the
 * store gets the finished list in one call. The layout rows must be written before fill runs,
 * since writing them again empties the widget lists. dump keeps that order itself, on the shared
 * store.
 */
#include "ui/tables/StbWidgetPathTable.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ui/UiManager.h"

namespace {

// Consecutive records of one kind on one row: "name" alone (from 0), or the names prefix + two digits
// counting from..to. Every path starts at "Panel_01"; a run naming "Panel_01" names the panel itself.
struct Run {
    int screen;
    // Position of the layout row within its screen, from 0; with screen it forms the key by which
    // fill groups runs.
    int row;
    UI_PartKind kind;
    // The full name when from is 0, such as "BMFont_01_a", whose ending no counter could produce;
    // otherwise the prefix including its underscore.
    const char* name;
    // First number of a series. 0 marks a single name, so a series cannot start at 00, and to is
    // then not read.
    int from;
    int to;
};

// clang-format off
constexpr Run kRuns[] = {
    {0, 1, PartImage, "Image_01", 0, 0},
    {0, 1, PartBMFont, "BMFont_01", 0, 0},
    {0, 1, PartBMFont, "BMFont_02", 0, 0},
    {2, 2, PartNode, "Panel_01", 0, 0},
    {2, 3, PartNode, "Panel_01", 0, 0},
    {2, 4, PartNode, "Panel_01", 0, 0},
    {2, 5, PartNode, "Panel_01", 0, 0},
    {2, 6, PartNode, "Panel_01", 0, 0},
    {2, 7, PartNode, "Panel_01", 0, 0},
    {2, 8, PartNode, "Panel_01", 0, 0},
    {2, 9, PartNode, "Panel_01", 0, 0},
    {2, 10, PartNode, "Panel_01", 0, 0},
    {2, 11, PartNode, "Panel_01", 0, 0},
    {2, 12, PartNode, "Panel_01", 0, 0},
    {3, 2, PartText, "SysFont_01", 0, 0},
    {4, 2, PartText, "SysFont_01", 0, 0},
    {4, 2, PartText, "SysFont_02", 0, 0},
    {5, 2, PartText, "SysFont_01", 0, 0},
    {5, 2, PartImage, "Image_01", 0, 0},
    {6, 2, PartText, "SysFont_", 1, 7},
    {6, 2, PartBMFont, "BMFont_", 1, 5},
    {7, 2, PartText, "SysFont_01", 0, 0},
    {7, 2, PartNode, "Widget_01", 0, 0},
    {8, 0, PartText, "SysFont_01", 0, 0},
    {8, 0, PartNode, "Widget_03", 0, 0},
    {8, 0, PartNode, "Widget_01", 0, 0},
    {8, 0, PartNode, "Widget_02", 0, 0},
    {8, 0, PartBMFont, "BMFont_", 1, 3},
    {9, 0, PartNode, "Widget_01", 0, 0},
    {9, 0, PartText, "SysFont_01", 0, 0},
    {9, 0, PartImage, "Image_deco", 0, 0},
    {9, 0, PartImage, "Image_01", 0, 0},
    {9, 0, PartImage, "Image_02", 0, 0},
    {9, 0, PartNode, "Widget_02", 0, 0},
    {12, 1, PartText, "SysFont_01", 0, 0},
    {13, 1, PartText, "SysFont_01", 0, 0},
    {13, 1, PartImage, "Image_01", 0, 0},
    {15, 1, PartImage, "Image_01", 0, 0},
    {15, 3, PartText, "SysFont_01", 0, 0},
    {15, 3, PartNode, "Widget_01", 0, 0},
    {16, 0, PartText, "SysFont_", 1, 3},
    {16, 0, PartNode, "Widget_", 1, 4},
    {18, 2, PartText, "SysFont_01", 0, 0},
    {18, 2, PartNode, "Widget_", 1, 3},
    {19, 0, PartText, "SysFont_01", 0, 0},
    {19, 0, PartNode, "Widget_01", 0, 0},
    {19, 0, PartNode, "Widget_02", 0, 0},
    {20, 0, PartNode, "Panel_02", 0, 0},
    {21, 0, PartBMFont, "BMFont_01_a", 0, 0},
    {21, 0, PartBMFont, "BMFont_01_b", 0, 0},
    {21, 0, PartImage, "Image_01", 0, 0},
    {21, 0, PartNode, "Widget_01", 0, 0},
    {23, 0, PartText, "SysFont_01", 0, 0},
    {23, 0, PartNode, "Widget_01", 0, 0},
    {23, 0, PartImage, "Image_", 1, 7},
    {23, 0, PartNode, "Panel_02", 0, 0},
    {24, 0, PartNode, "Widget_01", 0, 0},
    {24, 0, PartText, "SysFont_01", 0, 0},
    {24, 0, PartBMFont, "BMFont_01", 0, 0},
    {24, 0, PartText, "SysFont_", 2, 5},
    {24, 0, PartText, "SysFont_", 16, 18},
    {24, 0, PartText, "SysFont_", 6, 12},
    {24, 0, PartImage, "Image_01", 0, 0},
    {24, 0, PartText, "SysFont_", 13, 15},
    {25, 0, PartNode, "Widget_01", 0, 0},
    {25, 0, PartText, "SysFont_01", 0, 0},
    {25, 0, PartBMFont, "BMFont_01", 0, 0},
    {25, 0, PartText, "SysFont_", 2, 5},
    {25, 0, PartText, "SysFont_", 13, 17},
    {25, 0, PartText, "SysFont_", 6, 12},
    {26, 1, PartText, "SysFont_01", 0, 0},
    {26, 1, PartImage, "Image_01", 0, 0},
    {27, 0, PartNode, "Widget_01", 0, 0},
    {27, 0, PartNode, "Widget_02", 0, 0},
    {28, 0, PartNode, "Widget_01", 0, 0},
    {28, 0, PartNode, "Widget_02", 0, 0},
    {28, 0, PartBMFont, "BMFont_", 1, 3},
    {28, 0, PartNode, "Panel_02", 0, 0},
    {30, 2, PartText, "SysFont_01", 0, 0},
    {30, 2, PartNode, "Widget_01", 0, 0},
    {31, 0, PartImage, "Image_", 1, 3},
    {31, 0, PartNode, "Widget_", 1, 9},
    {32, 0, PartText, "SysFont_01", 0, 0},
    {32, 0, PartNode, "Widget_", 1, 4},
    {32, 0, PartNode, "Panel_02", 0, 0},
    {32, 0, PartImage, "Image_", 1, 10},
    {36, 2, PartText, "SysFont_01", 0, 0},
    {36, 2, PartNode, "Widget_01", 0, 0},
    {37, 0, PartText, "SysFont_01", 0, 0},
    {37, 0, PartNode, "Widget_", 1, 7},
    {37, 0, PartBMFont, "BMFont_", 1, 3},
    {38, 1, PartText, "SysFont_01", 0, 0},
    {39, 0, PartNode, "Panel_02", 0, 0},
    {39, 0, PartNode, "Widget_01", 0, 0},
    {39, 0, PartNode, "Widget_02", 0, 0},
    {39, 0, PartBMFont, "BMFont_", 1, 3},
    {39, 0, PartText, "SysFont_01", 0, 0},
    {40, 0, PartNode, "Widget_01", 0, 0},
    {40, 0, PartImage, "Image_01", 0, 0},
    {40, 0, PartImage, "Image_02", 0, 0},
    {40, 0, PartText, "SysFont_01", 0, 0},
    {40, 0, PartText, "SysFont_02", 0, 0},
    {41, 1, PartText, "SysFont_01", 0, 0},
    {42, 1, PartImage, "Image_01", 0, 0},
    {42, 3, PartText, "SysFont_01", 0, 0},
    {42, 3, PartNode, "Widget_01", 0, 0},
    {43, 0, PartText, "SysFont_", 1, 9},
    {43, 0, PartNode, "Widget_01", 0, 0},
    {43, 0, PartNode, "Widget_02", 0, 0},
    {43, 0, PartBMFont, "BMFont_", 1, 3},
    {43, 0, PartImage, "Image_01", 0, 0},
    {44, 3, PartText, "SysFont_01", 0, 0},
    {44, 3, PartNode, "Widget_01", 0, 0},
    {45, 3, PartText, "SysFont_01", 0, 0},
    {45, 3, PartNode, "Widget_01", 0, 0},
    {46, 0, PartText, "SysFont_", 1, 3},
    {46, 0, PartNode, "Widget_", 1, 3},
    {47, 0, PartText, "SysFont_01", 0, 0},
    {47, 0, PartBMFont, "BMFont_01", 0, 0},
    {47, 0, PartNode, "Widget_", 1, 4},
    {49, 0, PartText, "SysFont_01", 0, 0},
    {51, 2, PartText, "SysFont_01", 0, 0},
    {51, 2, PartNode, "Widget_01", 0, 0},
    {52, 0, PartText, "SysFont_", 1, 4},
    {52, 0, PartNode, "Widget_01", 0, 0},
    {52, 0, PartNode, "Widget_02", 0, 0},
    {53, 8, PartText, "SysFont_", 1, 4},
    {53, 8, PartImage, "Image_01", 0, 0},
    {53, 8, PartImage, "Image_02", 0, 0},
    {53, 9, PartText, "SysFont_", 1, 4},
    {53, 9, PartImage, "Image_01", 0, 0},
    {53, 9, PartImage, "Image_02", 0, 0},
    {53, 10, PartText, "SysFont_", 1, 4},
    {53, 10, PartImage, "Image_01", 0, 0},
    {53, 10, PartImage, "Image_02", 0, 0},
    {53, 11, PartText, "SysFont_", 1, 4},
    {53, 11, PartImage, "Image_01", 0, 0},
    {53, 11, PartImage, "Image_02", 0, 0},
    {53, 12, PartText, "SysFont_", 1, 4},
    {53, 12, PartImage, "Image_01", 0, 0},
    {53, 12, PartImage, "Image_02", 0, 0},
    {55, 1, PartImage, "Image_01", 0, 0},
    {55, 3, PartText, "SysFont_01", 0, 0},
    {55, 3, PartNode, "Widget_01", 0, 0},
    {56, 0, PartText, "SysFont_", 1, 7},
    {56, 0, PartImage, "Image_01", 0, 0},
    {56, 0, PartImage, "Image_02", 0, 0},
    {56, 0, PartNode, "Widget_01", 0, 0},
    {56, 0, PartNode, "Widget_02", 0, 0},
    {59, 1, PartImage, "Image_01", 0, 0},
    {59, 3, PartText, "SysFont_01", 0, 0},
    {59, 3, PartNode, "Widget_01", 0, 0},
    {60, 0, PartText, "SysFont_", 1, 4},
    {60, 0, PartNode, "Widget_", 1, 3},
    {61, 1, PartImage, "Image_01", 0, 0},
    {61, 3, PartText, "SysFont_01", 0, 0},
    {61, 3, PartNode, "Widget_01", 0, 0},
    {62, 0, PartText, "SysFont_01", 0, 0},
    {62, 0, PartNode, "Widget_", 1, 4},
    {63, 1, PartImage, "Image_01", 0, 0},
    {63, 3, PartText, "SysFont_01", 0, 0},
    {63, 3, PartNode, "Widget_01", 0, 0},
    {64, 0, PartText, "SysFont_01", 0, 0},
    {64, 0, PartNode, "Widget_01", 0, 0},
    {64, 0, PartImage, "Image_", 1, 7},
    {64, 0, PartText, "SysFont_02", 0, 0},
    {64, 0, PartNode, "Panel_02", 0, 0},
    {64, 0, PartNode, "Widget_02", 0, 0},
    {64, 0, PartNode, "Widget_03", 0, 0},
    {65, 2, PartText, "SysFont_01", 0, 0},
    {66, 2, PartText, "SysFont_01", 0, 0},
    {66, 2, PartNode, "Widget_01", 0, 0},
    {67, 0, PartNode, "Widget_01", 0, 0},
    {67, 0, PartNode, "Widget_02", 0, 0},
    {67, 0, PartBMFont, "BMFont_", 1, 3},
    {67, 0, PartImage, "Image_01", 0, 0},
    {68, 2, PartNode, "Panel_01", 0, 0},
    {68, 3, PartNode, "Panel_01", 0, 0},
    {68, 4, PartNode, "Panel_01", 0, 0},
    {68, 5, PartNode, "Panel_01", 0, 0},
    {68, 6, PartNode, "Panel_01", 0, 0},
    {68, 7, PartNode, "Panel_01", 0, 0},
    {68, 8, PartNode, "Panel_01", 0, 0},
    {68, 9, PartNode, "Panel_01", 0, 0},
    {68, 10, PartNode, "Panel_01", 0, 0},
    {68, 11, PartNode, "Panel_01", 0, 0},
    {68, 12, PartNode, "Panel_01", 0, 0},
    {69, 0, PartText, "SysFont_01", 0, 0},
    {69, 0, PartText, "SysFont_02", 0, 0},
    {69, 0, PartNode, "Widget_01", 0, 0},
    {69, 0, PartNode, "Widget_02", 0, 0},
    {69, 0, PartText, "SysFont_", 3, 6},
    {69, 0, PartNode, "Panel_02", 0, 0},
    {70, 2, PartBMFont, "BMFont_01_a", 0, 0},
    {70, 2, PartBMFont, "BMFont_01_b", 0, 0},
    {71, 1, PartBMFont, "BMFont_01_a", 0, 0},
    {71, 1, PartBMFont, "BMFont_01_b", 0, 0},
    {72, 1, PartImage, "Image_01", 0, 0},
    {72, 3, PartText, "SysFont_01", 0, 0},
    {72, 3, PartNode, "Widget_01", 0, 0},
    {73, 0, PartText, "SysFont_", 1, 4},
    {73, 0, PartNode, "Widget_01", 0, 0},
    {73, 0, PartImage, "Image_01", 0, 0},
    {73, 0, PartBMFont, "BMFont_01_a", 0, 0},
    {73, 0, PartBMFont, "BMFont_01_b", 0, 0},
};
// clang-format on

constexpr const char* kPanel = "Panel_01";

// Builds one record with a path of one or two names: "Widget_01" becomes Panel_01, Widget_01,
// while "Panel_01" stays a path of one name. The name is taken by value so that it can be moved
// into the path.
UI_Part partNamed(UI_PartKind kind, std::string name) {
    UI_Part part;
    part.kind = kind;
    part.path.emplace_back(kPanel);
    // Compares the text, so only the exact root name is left out; "Panel_02" is a child and gives
    // Panel_01, Panel_02.
    if (name != kPanel) part.path.push_back(std::move(name));
    return part;
}

// Adds the records of one run to the end of parts, in counting order. The run {24, 0, PartText,
// "SysFont_", 16, 18} adds three: SysFont_16, SysFont_17 and SysFont_18, each under Panel_01.
void appendRun(std::vector<UI_Part>& parts, const Run& run) {
    if (run.from == 0) {
        parts.push_back(partNamed(run.kind, run.name));
        return;
    }
    // Both ends count, so 1 to 7 gives seven records; a run with to below from would add nothing.
    for (int n = run.from; n <= run.to; ++n) {
        char digits[8];
        // The zero padding is part of the child's name: 3 must become "03" to give "SysFont_03".
        std::snprintf(digits, sizeof digits, "%02d", n);
        parts.push_back(partNamed(run.kind, std::string(run.name) + digits));
    }
}

}  // namespace

// Replaces the list of each row that kRuns names and leaves the other rows alone, so a second call
// gives the same lists and no duplicates. Records keep the table's order, not the order of their
// numbers: on screen 24 row 0, SysFont_16 to SysFont_18 come before SysFont_06.
void StbWidgetPathTable::fill(UiManager& store) {
    // Runs of one row are consecutive in the table; each row's list is written whole.
    size_t i = 0;
    while (i < std::size(kRuns)) {
        const int screen = kRuns[i].screen;
        const int row = kRuns[i].row;
        std::vector<UI_Part> parts;
        // The run that set screen and row passes this test itself, so each outer pass consumes at
        // least one run and the loop ends. For screen 8 row 0 it takes five runs, which expand to
        // seven records.
        for (; i < std::size(kRuns) && kRuns[i].screen == screen && kRuns[i].row == row; ++i) {
            appendRun(parts, kRuns[i]);
        }
        // The 1 selects the set-top-box set; ids start at 0 in both sets, so the id alone would
        // not tell the two apart. Runs of one row must stay together in kRuns, because a later
        // group for the same row would replace this list.
        store.setWidgets(screen, 1, row, std::move(parts));
    }
}

// Prints one line per record: screen id, row number, kind and path, separated by tabs; the line
// for screen 3 row 2 ends in Panel_01/SysFont_01. It fills the shared store first, so a call also
// overwrites what the set-top-box entries held.
void StbWidgetPathTable::dump(std::ostream& out) {
    UiManager* store = UiManager::getInstance();
    // Rows go in before widget paths: an entry written whole starts with empty widget lists, so
    // the reverse order would lose the paths.
    store->setUiParamSTB();
    store->setCsbPartsInfoSTB();
    for (int id = 0; id < UiManager::kSetTopBoxScreenCount; ++id) {
        const UI_Screen screen = store->getUiInfo(id, 1);
        for (size_t r = 0; r < screen.states.size(); ++r) {
            // A row without records prints nothing, so row numbers can skip: the output for screen
            // 0 starts at row 1.
            for (const UI_Part& part : screen.states[r].widgets) {
                out << id << '\t' << r << '\t' << part.kind << '\t';
                // The separator goes before each name but the first, so a path of one name prints
                // as plain Panel_01.
                for (size_t k = 0; k < part.path.size(); ++k) out << (k ? "/" : "") << part.path[k];
                out << '\n';
            }
        }
    }
}
