/*
 * Turns a popup type number into a filled window with buttons, driven by constant tables rather
 * than by code per type. setData looks up the type's row, fills one of the two panels of a single
 * frame screen, then hangs the buttons on that panel's anchors. The second panel repeats the first
 * at fixed offsets, and isSecondPanel carries that choice from setData to the button anchors and
 * the later colouring. Touches then pass through a shared hold flag, so one button at a time can
 * reach its callback. Closing first stops touches on the buttons, then starts the window's closing
 * animation.
 */
#include "ui/PopUpLayer.h"

#include <algorithm>
#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/ItemManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"

namespace {

// Window panels and groups of the first panel (the second panel's are kSecondPanelNodes further on).
constexpr int kWindowNode = 2;
constexpr int kGroupNodes = 6;  // backgrounds, window, three groups
constexpr int kFirstTexts = 3;
constexpr int kLabels = 7;

// The order matters: firstPanel uses these values as indexes into its table, and LAYOUT_COUNT
// gives that table its size.
enum Layout { A, B, C, D, E, OTHER, LAYOUT_COUNT };

// An icon of the layout: image `image` shows the icon of iconIds[icon]; with hideWhenNone an id of -1
// hides the image and the number label of the same index instead.
struct IconSlot {
    int image;
    int icon;
    bool hideWhenNone;
};

// Images and labels named in none of the lists are left as the screen's own data set them.
struct PanelLayout {
    std::array<bool, kGroupNodes> nodes;  // first panel only: which of nodes 0 to 5 show
    std::vector<int> shownImages;
    std::vector<int> hiddenImages;
    std::vector<int> hiddenLabels;
    std::vector<IconSlot> icons;
};

// Rows must stay in the order of Layout, since the index is not checked here; typeSpec supplies
// valid ones.
const PanelLayout& firstPanel(int layout) {
    static const PanelLayout kLayouts[LAYOUT_COUNT] = {
        /* A */ {{false, true, true, false, true, false}, {3}, {}, {}, {{2, 0, false}}},
        /* B */ {{false, true, true, true, true, false}, {}, {1, 3}, {1, 3}, {{0, 0, false}, {2, 1, false}}},
        /* C */
        {{true, false, true, true, false, true},
         {},
         {1},
         {1},
         {{0, 0, false}, {4, 1, true}, {5, 2, true}, {6, 3, true}}},
        /* D */ {{true, false, true, true, true, false}, {1, 3}, {}, {}, {{0, 0, false}, {2, 2, false}}},
        /* E */ {{true, false, true, true, true, false}, {}, {1}, {1}, {{0, 0, false}, {2, 1, false}}},
        /* other */ {{true, false, true, true, false, false}, {}, {}, {}, {{0, 0, false}, {1, 1, false}}},
    };
    return kLayouts[layout];
}

// Second panel (types 1 and 5): groups 1 to 3 are nodes 13 to 15; images counted from 7.
struct SecondPanelLayout {
    std::array<bool, 3> groups;
    std::vector<int> shownImages;
    std::vector<IconSlot> icons;
};

// Image numbers are the first panel's plus 7: D's icons on images 0 and 2 become 7 and 9, and its
// shown images 1 and 3 become 8 and 10. Layouts other than D get A's row.
const SecondPanelLayout& secondPanel(int layout) {
    static const SecondPanelLayout kA = {{false, true, false}, {}, {{9, 0, false}}};
    static const SecondPanelLayout kD = {{true, true, false}, {8, 10}, {{7, 0, false}, {9, 2, false}}};
    return layout == D ? kD : kA;
}

struct TypeSpec {
    int layout;
    int buttons;
    bool secondPanel;
};

// Indexed by popup type, so type 3 is layout C with three buttons. Types 1 and 5 reuse the layouts
// of 0 and 4 on the second panel.
constexpr TypeSpec kTypes[] = {
    {A, 2, false}, {A, 2, true}, {B, 1, false}, {C, 3, false}, {D, 2, false}, {D, 2, true}, {E, 1, false},
};
constexpr TypeSpec kOtherType = {OTHER, 1, false};

const TypeSpec& typeSpec(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kTypes)) ? kTypes[type] : kOtherType;
}

// Per button count: button screen, cell offset and the first anchor node on the first panel.
struct ButtonSpec {
    int screen;
    int cellOffset;
    // Buttons take consecutive nodes from here: one uses 6, two use 7 and 8, three use 9 to 11. On
    // the second panel 10 is added, so two buttons sit on 17 and 18.
    int firstAnchor;
};

// Indexed by button count. Entry 0 just fills the slot, as each type has at least one button.
constexpr ButtonSpec kButtonSpecs[PopUpLayer::kMaxButtons + 1] = {
    {PopUpLayer::kWideButtonScreen, 9, 6},
    {PopUpLayer::kWideButtonScreen, 9, 6},
    {PopUpLayer::kWideButtonScreen, 9, 7},
    {PopUpLayer::kNarrowButtonScreen, 20, 9},
};

// Both arguments deduce T, so the fallback must have exactly the element type; callers pass
// std::string() rather than a literal for that reason.
template <typename T>
T at(const std::vector<T>& list, size_t i, T fallback) {
    return i < list.size() ? list[i] : fallback;
}

}  // namespace

PopUpLayer::~PopUpLayer() = default;

bool PopUpLayer::init() {
    if (!engine::Layer::init()) return false;
    closeCallback = nullptr;
    isButtonHeld = false;
    heldButton = 0;
    return true;
}

void PopUpLayer::setData(int type, const std::vector<std::string>& texts, const std::vector<int>& iconIds,
                         const std::vector<int>& numbers, const std::vector<int>& cells,
                         const std::vector<std::string>& labels, const std::vector<Callback>& callbacks) {
    buttonCells = cells;
    buttonCallbacks = callbacks;

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    playWindowOpen(frame, kWindowRow);
    addChild(frame);
    isSecondPanel = 0;

    const TypeSpec& spec = typeSpec(type);
    std::vector<std::string> numberTexts;
    // Padding to four entries keeps the label lookup in fillTextsAndNumbers in range when the
    // caller passes a shorter list.
    for (size_t i = 0; i < 4; ++i) numberTexts.push_back(std::to_string(at(numbers, i, 0)));

    if (spec.secondPanel) {
        // Must be set before the buttons are built, because buildButton reads it to choose the
        // anchor nodes.
        isSecondPanel = 1;
        fillSecondPanel(spec.layout, texts, iconIds, numberTexts);
    } else {
        fillFirstPanel(spec.layout, texts, iconIds, numberTexts);
    }

    buttonCount = 0;
    buttons.fill(nullptr);
    for (int i = 0; i < spec.buttons; ++i) buildButton(i, spec.buttons, cells, labels);

    modalProcess();
    setCascadeOpacityEnabled(true);
    setOpacity(0);
}

void PopUpLayer::fillFirstPanel(int layout, const std::vector<std::string>& texts,
                                const std::vector<int>& iconIds, const std::vector<std::string>& numbers) {
    const PanelLayout& panel = firstPanel(layout);
    frame->setIsNodeVisible(kWindowNode, true);
    frame->setIsNodeVisible(std::vector<bool>(panel.nodes.begin(), panel.nodes.end()));
    for (int image : panel.hiddenImages) frame->setIsImageVisible(image, false);
    for (int label : panel.hiddenLabels) frame->setIsBMFontVisble(label, false);
    for (int image : panel.shownImages) frame->setIsImageVisible(image, true);
    // Runs after the show and hide lists, so an icon slot has the last word on its image.
    for (const IconSlot& slot : panel.icons) {
        const int id = at(iconIds, slot.icon, -1);
        // Applies to layout C. With iconIds {7, -1}, slot 1 hides image 4 and label 4; ids 2 and 3
        // are missing, read as -1 and hide images and labels 5 and 6 too.
        if (slot.hideWhenNone && id == -1) {
            frame->setIsImageVisible(slot.image, false);
            frame->setIsBMFontVisble(slot.image, false);
        } else {
            setIcon(slot.image, id);
        }
    }
    frame->setIsNodeVisible(kWindowNode + kSecondPanelNodes, false);
    fillTextsAndNumbers(0, 0, texts, numbers);
}

void PopUpLayer::fillSecondPanel(int layout, const std::vector<std::string>& texts,
                                 const std::vector<int>& iconIds, const std::vector<std::string>& numbers) {
    const SecondPanelLayout& panel = secondPanel(layout);
    frame->setIsNodeVisible(kWindowNode, false);
    frame->setIsNodeVisible(kWindowNode + kSecondPanelNodes, true);
    // Sets nodes 13 to 15; for type 5, groups 13 and 14 show and 15 is hidden.
    for (int g = 0; g < 3; ++g)
        frame->setIsNodeVisible(kWindowNode + kSecondPanelNodes + 1 + g, panel.groups[g]);
    for (const IconSlot& slot : panel.icons) setIcon(slot.image, at(iconIds, slot.icon, -1));
    for (int image : panel.shownImages) frame->setIsImageVisible(image, true);
    fillTextsAndNumbers(kSecondPanelTexts, kSecondPanelWidgets, texts, numbers);
}

void PopUpLayer::fillTextsAndNumbers(int firstText, int firstLabel, const std::vector<std::string>& texts,
                                     const std::vector<std::string>& numbers) {
    for (int i = 0; i < kFirstTexts; ++i) frame->setText(firstText + i, at(texts, i, std::string()));
    // Numbers 1 to 3 appear twice: in groups 1 and 2 (labels 1 to 3) and in group 3 (labels 4 to 6).
    constexpr int kNumberOfLabel[kLabels] = {0, 1, 2, 3, 1, 2, 3};
    // For example label 5 shows numbers[2]; on the second panel the same number goes to label 7 +
    // 5 = 12.
    for (int i = 0; i < kLabels; ++i) frame->setBMFontText(firstLabel + i, numbers[kNumberOfLabel[i]]);
}

void PopUpLayer::setIcon(int image, int iconId) {
    // The image keeps its current picture and visibility; hiding it is left to the caller.
    if (iconId < 0) return;  // no icon row to show
    frame->setImageFile(image, ItemManager::getInstance()->getIconFileNameActive(iconId));
}

void PopUpLayer::buildButton(int i, int n, const std::vector<int>& cells,
                             const std::vector<std::string>& labels) {
    const ButtonSpec& spec = kButtonSpecs[n];
    BaseUI* button = BaseUI::create();
    button->setData(spec.screen, 0);
    button->setIsImageVisible(std::vector<bool>{false, false, false});
    button->setIsTextVisible(std::vector<bool>{true, false, false});
    button->setText(0, at(labels, i, std::string()));
    const int cell = at(cells, i, 0);
    // The offset moves the caller's cell to the button screen's own range: cell 2 becomes 11 on
    // the wide screen and 22 on the narrow one. Text colours and the press sound use the unshifted
    // cell.
    button->setPartsCell(0, cell + spec.cellOffset);
    StringManager* strings = StringManager::getInstance();
    button->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell), kOutlineWidth);
    frame->setNode(spec.firstAnchor + i + (isSecondPanel ? kSecondPanelNodes : 0), button);
    buttons[i] = button;
    buttonCount = i + 1;
    const bool single = n == 1;
    button->setTouchCallback(
        0, [this, i, single](engine::Ref*) { onButtonBegan(i, single); },
        [this, i, single](engine::Ref*) { onButtonCancelled(i, single); },
        [this, i, single](engine::Ref*) { onButtonEnded(i, single); }, 0, -1);
}

int PopUpLayer::cellOf(int i) const {
    return at(buttonCells, static_cast<size_t>(i), 0);
}

// The first touch claims the popup and later ones are ignored until it is cancelled or ended. A
// lone button needs no index check, so heldButton is left alone.
void PopUpLayer::onButtonBegan(int i, bool single) {
    if (isButtonHeld) return;
    isButtonHeld = true;
    if (!single) heldButton = i;
    buttons[i]->setAnime(0, 1, 1);
}

void PopUpLayer::onButtonCancelled(int i, bool single) {
    if (!isButtonHeld || (!single && heldButton != i)) return;
    isButtonHeld = false;
    buttons[i]->setAnime(0, 2, 1);
}

void PopUpLayer::onButtonEnded(int i, bool single) {
    // Drops the end of a touch that never got the hold: with button 0 held, a tap on button 1
    // neither animates nor runs its callback.
    if (!isButtonHeld || (!single && heldButton != i)) return;
    engine::RefPtr<PopUpLayer> keep(this);  // the callback may take the popup off its parent
    // Released before the callback runs, so a popup that stays open accepts the next touch.
    isButtonHeld = false;
    buttons[i]->setAnime(0, 3, 1);
    Kob_SoundManager::PlaySound(kButtonSoundBase + cellOf(i));
    if (i < static_cast<int>(buttonCallbacks.size()) && buttonCallbacks[i]) {
        // Runs a copy, so the function object stays alive even if the callback changes
        // buttonCallbacks.
        Callback callback = buttonCallbacks[i];
        callback(this);
    }
}

// Does nothing before setData has made the frame. A short list leaves the labels without a colour
// as they were: with two colours, labels 0, 1 and 4 change.
void PopUpLayer::setValueColor(const std::vector<engine::Color3B>& colors) {
    if (!frame) return;
    constexpr int kColourOfLabel[kLabels] = {0, 1, 2, 3, 1, 2, 3};
    const int first = isSecondPanel ? kSecondPanelWidgets : 0;
    for (int i = 0; i < kLabels; ++i) {
        const size_t c = static_cast<size_t>(kColourOfLabel[i]);
        if (c < colors.size()) frame->setBMFontColor(first + i, colors[c]);
    }
}

void PopUpLayer::setButtonEnable(int index, bool enable) {
    BaseUI* button = getButton(index);
    // Null for an index outside 0 to 2 and for a slot this type did not build.
    if (!button) return;
    button->setIsImageVisible(0, !enable);
    button->setIsButtonTouch(0, enable);
}

void PopUpLayer::closePopUp() {
    isClosing = true;
    // Touches stop before the animation starts, so no new press can run a callback while the
    // window closes.
    for (BaseUI* button : buttons) {
        if (button) button->setIsButtonTouch(0, false);
    }
    if (!frame) return;
    playWindowClose(frame, kWindowRow, kCloseRetrySeconds);
}
