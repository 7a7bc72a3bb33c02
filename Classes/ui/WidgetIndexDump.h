#pragma once
// The widget numbering of every phone screen as the screen builder files it, one line per filed slot:
// screen id, row, the kind the slot was filed under, its index and the path's names joined by "/",
// separated by tabs; screens, rows and records ascending. Stateless; main thread only.
#include <ostream>

class WidgetIndexDump {
public:
    // Builds every phone screen with BaseUI::setData(id, 0) and prints its lines. The animation catalogue
    // and the layout store must be filled. Returns how many paths did not resolve (their slots stay
    // empty); each is named on `unresolved`, when given, as "screen S row R: PATH does not resolve".
    static int print(std::ostream& out, std::ostream* unresolved = nullptr);

    // For the host: fills the catalogue and the store from the package at the file utilities' package
    // root, then prints. Whatever start-up writes to standard output goes to standard error meanwhile,
    // so `out` holds the lines alone.
    static int dump(std::ostream& out, std::ostream* unresolved = nullptr);

    // Runs `fill` with standard output sent to standard error (start-up's lines stay off a dump).
    static void quietly(void (*fill)());
};
