/*
 * Builds a message window from strings, cell numbers and callbacks, and turns touches on its
 * buttons into callback calls. setData creates the frame first, because buildButton hangs each
 * button on one of the frame's anchor nodes, and wires the touches once the buttons exist. The
 * three touch handlers share one record of the held button, so a single button is pressed at a
 * time. closeDialog starts the closing half of the window animation, whose end, wired up by
 * playWindowOpen, runs closeCallback and removes the dialog.
 */
#include "ui/DialogLayer.h"

#include <algorithm>

#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"

namespace {

// Node widgets of screen 10: the two backgrounds, then the button anchors of the one-, two- and
// three-button windows.
constexpr int kBackGroundNodes = 2;
// Indexed by the number of buttons shown, so button i of n hangs on node kFirstAnchor[n] + i: the
// second of three lands on 5 + 1 = 6. Entry 0 only fills the place, since buildButton runs for n
// of 1 or more.
constexpr int kFirstAnchor[DialogLayer::kMaxButtons + 1] = {0, 2, 3, 5};
constexpr int kTitleAndLines = DialogLayer::kTextLines + 1;

}  // namespace

DialogLayer::~DialogLayer() = default;

bool DialogLayer::init() {
    if (!engine::Layer::init()) return false;
    isButtonHeld = false;
    heldButton = 0;
    return true;
}

void DialogLayer::setData(std::string title, std::vector<std::string> texts,
                          std::vector<std::string> buttonNames, std::vector<Callback> callbacks) {
    setData(std::move(title), std::move(texts), std::move(buttonNames), std::vector<int>(kMaxButtons, 0),
            std::move(callbacks));
}

void DialogLayer::setData(std::string title, std::vector<std::string> texts,
                          std::vector<std::string> buttonNames, std::vector<int> cells,
                          std::vector<Callback> callbacks) {
    buttonCells = std::move(cells);
    // Padding keeps the copy of exactly kTextLines entries below inside the vector. Two texts
    // become two lines and two empty strings; a fifth text is dropped.
    if (texts.size() < static_cast<size_t>(kTextLines)) texts.resize(kTextLines);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    playWindowOpen(frame, kWindowRow);
    addChild(frame);
    frame->setIsNodeVisible(std::vector<bool>{false, true});

    std::vector<std::string> shown{title};
    shown.insert(shown.end(), texts.begin(), texts.begin() + kTextLines);
    frame->setText(shown);

    buttonCallbacks.insert(buttonCallbacks.end(), callbacks.begin(), callbacks.end());

    buttons.clear();
    if (buttonNames.size() > static_cast<size_t>(kMaxButtons)) {
        engine::log("DialogLayer: %d buttons asked for, %d shown", static_cast<int>(buttonNames.size()),
                    kMaxButtons);
    }
    // The clamp also protects kFirstAnchor, which has no entry beyond kMaxButtons.
    const int n = std::min(static_cast<int>(buttonNames.size()), kMaxButtons);
    for (int i = 0; i < n; ++i) {
        buildButton(i, n);
        buttons.back()->setText(0, buttonNames[i]);
    }
    for (int i = 0; i < n; ++i) {
        buttons[i]->setTouchCallback(
            0, [this, i](engine::Ref*) { onButtonBegan(i); },
            [this, i](engine::Ref*) { onButtonCancelled(i); }, [this, i](engine::Ref*) { onButtonEnded(i); },
            0, -1);
    }

    modalProcess();
    setCascadeOpacityEnabled(true);
    setOpacity(0);
}

// n picks the look: three buttons use the narrow screen and offset 20, one or two the wide screen
// and offset 9, so cell 4 becomes parts cell 24 or 13. The label colours are looked up by the
// plain cell, without the offset.
void DialogLayer::buildButton(int i, int n) {
    BaseUI* button = BaseUI::create();
    button->setData(n >= kMaxButtons ? kNarrowButtonScreen : kWideButtonScreen, 0);
    button->setIsImageVisible(std::vector<bool>{false, false, false});
    button->setIsTextVisible(std::vector<bool>{true, false, false});
    const int cell = cellOf(i);
    button->setPartsCell(0, cell + (n >= kMaxButtons ? kNarrowCellOffset : kWideCellOffset));
    StringManager* strings = StringManager::getInstance();
    button->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell), kOutlineWidth);
    frame->setNode(kFirstAnchor[n] + i, button);
    buttons.push_back(button);
}

int DialogLayer::cellOf(int i) const {
    return i < static_cast<int>(buttonCells.size()) ? buttonCells[i] : 0;
}

// Right only once setData has built every button; buildButton tests n instead because the list is
// still growing there.
int DialogLayer::cellOffset() const {
    return buttons.size() >= static_cast<size_t>(kMaxButtons) ? kNarrowCellOffset : kWideCellOffset;
}

void DialogLayer::onButtonBegan(int i) {
    if (isButtonHeld) return;
    isButtonHeld = true;
    heldButton = i;
    buttons[i]->setAnime(0, 1, 1);
}

void DialogLayer::onButtonCancelled(int i) {
    // A second finger lifted from another button must not release the one being held.
    if (!isButtonHeld || heldButton != i) return;
    isButtonHeld = false;
    buttons[i]->setAnime(0, 2, 1);
}

void DialogLayer::onButtonEnded(int i) {
    if (!isButtonHeld || heldButton != i) return;
    engine::RefPtr<DialogLayer> keep(this);  // the callback may take the dialog off its parent
    isButtonHeld = false;
    buttons[i]->setAnime(0, 3, 1);
    if (i < static_cast<int>(buttonCallbacks.size()) && buttonCallbacks[i]) {
        // The copy keeps the function alive while it runs, even if the callback changes the stored
        // list. The dialog goes in as sender, which the wrappers made by
        // MultiResolutionLayer::showAlert cast back to close it.
        Callback callback = buttonCallbacks[i];
        callback(this);
    }
    Kob_SoundManager::PlaySound(kButtonSoundBase + cellOf(i));
}

void DialogLayer::closeDialog() {
    // Set before anything else, so an open pose reached later no longer stops the window; turning
    // touches off keeps a second tap from running a callback during the closing animation.
    isClosing = true;
    for (BaseUI* button : buttons) button->setIsButtonTouch(0, false);
    playWindowClose(frame, kWindowRow, kCloseRetrySeconds);
}

void DialogLayer::setBackGround(int background) {
    if (!frame || background < 0 || background >= kBackGroundNodes) return;
    frame->setIsNodeVisible(0, background == 0);
    frame->setIsNodeVisible(1, background == 1);
}

void DialogLayer::setIsButtonImage(const std::vector<bool>& flags) {
    // A list of the wrong length is ignored as a whole: two flags for three buttons change none of
    // them.
    if (flags.empty() || flags.size() != buttons.size()) return;
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setIsImageVisible(0, flags[i]);
        buttons[i]->setIsButtonTouch(0, !flags[i]);
    }
}

void DialogLayer::setButtonCell(const std::vector<int>& cells) {
    if (cells.empty() || cells.size() != buttons.size()) return;
    StringManager* strings = StringManager::getInstance();
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setPartsCell(0, cells[i] + cellOffset());
        buttons[i]->setTextColorSet(0, strings->getFontColorIn(cells[i]), strings->getFontColorOut(cells[i]),
                                    kOutlineWidth);
    }
}

// The reference keeps the dialog alive for menuCloseCallback if the callback removes it. This way
// out is the fade of setIsActive, which does not run closeCallback.
void DialogLayer::leftCallback(engine::Ref*) {
    engine::RefPtr<DialogLayer> keep(this);
    if (leftButtonCallback) leftButtonCallback(this);
    menuCloseCallback(this);
}

void DialogLayer::rightCallback(engine::Ref*) {
    engine::RefPtr<DialogLayer> keep(this);
    if (rightButtonCallback) rightButtonCallback(this);
    menuCloseCallback(this);
}
