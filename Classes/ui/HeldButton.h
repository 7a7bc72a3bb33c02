#pragma once
// A button that shares one pressed flag with its screen's other buttons: a press takes the flag when no
// other button holds it, and only the holder plays its release or runs its tap (animations 1, 2 and 3 of
// its row 0). The flag and the index live in the screen that owns the button, so they outlive the
// button's callbacks. Main thread only.
#include <functional>

class BaseUI;

namespace ui {

// The flag alone: any press holds it and the next release or cancel lets it go.
void bindHeldButton(BaseUI* button, bool& pressed, std::function<void()> tap);
// The flag and the index of the button holding it: a release or cancel of another button does nothing.
void bindHeldButton(BaseUI* button, bool& pressed, int& heldIndex, int index, std::function<void()> tap);

}  // namespace ui
