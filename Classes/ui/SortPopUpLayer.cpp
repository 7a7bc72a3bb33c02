/*
 * Builds a single-choice list whose state is one index, sortType. setData creates the window, the
 * options and the decide button; pressing an option stores its index and changeSelectButton
 * redraws them. Nothing is reported to the owner until the decide button runs selectCallback.
 */
#include "ui/SortPopUpLayer.h"

#include <algorithm>

#include "Util/Kob_SoundManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"

SortPopUpLayer::~SortPopUpLayer() = default;

bool SortPopUpLayer::init() {
    return engine::Layer::init();
}

void SortPopUpLayer::setData(const std::string& title, const std::vector<int>& ids,
                             const std::vector<std::string>& labels, const Callback& callback) {
    // Index 0 is already the choice here although no option is drawn as marked, so deciding
    // without a press reports 0.
    sortType = 0;
    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    playWindowOpen(frame, kWindowRow);
    addChild(frame);
    frame->setText(0, title);

    selectCallback = callback;
    // Kept only for the owner, as sortType is a position and not an id: with ids 7 and 3, pressing
    // the second option gives 1, which stands for id 3.
    sortIds = ids;
    optionButtons.clear();
    if (labels.size() > static_cast<size_t>(kMaxOptions)) {
        engine::log("SortPopUpLayer: %d options asked for, %d shown", static_cast<int>(labels.size()),
                    kMaxOptions);
    }
    // Options take anchors 0 to 5, and anchor 6 belongs to the decide button, so a seventh option
    // would collide with it.
    const int n = std::min(static_cast<int>(labels.size()), kMaxOptions);
    for (int i = 0; i < n; ++i) {
        BaseUI* option = BaseUI::create();
        option->setData(kOptionScreen, 0);
        option->setPartsCell(0, kUnselectedCell);
        option->setText(0, labels[i]);
        frame->setNode(i, option);
        optionButtons.push_back(option);
        option->setTouchCallback(
            0, [option](engine::Ref*) { option->setAnime(0, 1, 1); },
            [option](engine::Ref*) { option->setAnime(0, 2, 1); },
            [this, option, i](engine::Ref*) {
                option->setAnime(0, 3, 1);
                sortType = i;
                Kob_SoundManager::PlaySound(kButtonSound);
                changeSelectButton();
            },
            0, -1);
    }

    decideButton = BaseUI::create();
    decideButton->setData(kDecideScreen, 0);
    decideButton->setIsImageVisible(std::vector<bool>{false, false, false});
    decideButton->setIsTextVisible(std::vector<bool>{true, false, false});
    decideButton->setPartsCell(0, kDecideCell);
    decideButton->setText(0, kDecideLabel);
    frame->setNode(kDecideAnchor, decideButton);
    BaseUI* decide = decideButton;
    decideButton->setTouchCallback(
        0, [decide](engine::Ref*) { decide->setAnime(0, 1, 1); },
        [decide](engine::Ref*) { decide->setAnime(0, 2, 1); },
        [this, decide](engine::Ref*) {
            engine::RefPtr<SortPopUpLayer> keep(this);  // the owner's callback may take the chooser away
            decide->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            if (selectCallback) {
                // Running a copy keeps the function alive if the owner replaces selectCallback
                // during the call.
                Callback callback = selectCallback;
                callback(this);
            }
        },
        0, -1);

    setCascadeOpacityEnabled(true);
}

void SortPopUpLayer::setSortType(int index) {
    sortType = index;
    changeSelectButton();
}

void SortPopUpLayer::changeSelectButton() {
    for (int i = 0; i < static_cast<int>(optionButtons.size()); ++i) {
        optionButtons[i]->setPartsCell(0, i == sortType ? kSelectedCell : kUnselectedCell);
        // Puts every option back to its first pose, including the one just pressed.
        optionButtons[i]->setAnime(0, 0, 1);
    }
}

void SortPopUpLayer::closePopUp() {
    isClosing = true;
    if (frame) frame->setAnimeStep(kWindowRow, 1);
    closeSound();
}
