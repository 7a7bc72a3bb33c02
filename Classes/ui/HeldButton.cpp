/*
 * Wires a button's touches to a pressed flag that several buttons can share: a press takes the
 * flag, and a cancel or release gives it back before playing its animation. Both overloads go
 * through bindPress, with or without the holder's index.
 */
#include "ui/HeldButton.h"

#include <utility>

#include "ui/BaseUI.h"

namespace ui {

namespace {

// heldIndex is null for a button that does not take part in an index.
void bindPress(BaseUI* button, bool* pressed, int* heldIndex, int index, std::function<void()> tap) {
    // With an index, a release from button 2 while button 0 holds the flag is dropped.
    auto holds = [pressed, heldIndex, index] { return *pressed && (!heldIndex || *heldIndex == index); };
    button->setTouchCallback(
        0,
        [button, pressed, heldIndex, index](engine::Ref*) {
            if (*pressed) return;
            *pressed = true;
            if (heldIndex) *heldIndex = index;
            button->setAnime(0, 1, 1);
        },
        [button, pressed, holds](engine::Ref*) {
            if (!holds()) return;
            *pressed = false;
            button->setAnime(0, 2, 1);
        },
        [button, pressed, holds, tap = std::move(tap)](engine::Ref*) {
            if (!holds()) return;
            *pressed = false;
            button->setAnime(0, 3, 1);
            // Runs last, with the flag already down, so nothing here touches the button after the
            // tap.
            if (tap) tap();
        },
        0, -1);
}

}  // namespace

void bindHeldButton(BaseUI* button, bool& pressed, std::function<void()> tap) {
    bindPress(button, &pressed, nullptr, 0, std::move(tap));
}

void bindHeldButton(BaseUI* button, bool& pressed, int& heldIndex, int index, std::function<void()> tap) {
    bindPress(button, &pressed, &heldIndex, index, std::move(tap));
}

}  // namespace ui
