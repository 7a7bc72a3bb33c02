#pragma once
// --dump-screen ID: one phone screen built from the package on an empty scene of a 750 x 1334 phone view,
// after its open pose, printed for a person to read: one line per node (kind, name, rectangle in screen
// points, visibility, touch), indented by depth, then one line per widget slot (kind, index, row, path
// and the node it holds, or "unresolved"), then what the screen check (engine/testing/ScreenCheck.h) finds;
// with a picture path, the screen drawn there as a PNG. Main thread only; needs the director with no view
// yet.
#include <ostream>
#include <string>

class ScreenDump {
public:
    // Fills the catalogue and the layout store from the package at the file utilities' package root,
    // builds the screen and prints it. Returns how many widget paths did not resolve (the check's
    // findings are printed only: "check: whole" when there are none).
    static int print(int screenId, std::ostream& out, const std::string& picturePath = "");
};
