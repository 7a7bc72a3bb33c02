/*
 * Shows a pause menu whose rows come from the string tables, and routes each released row to one
 * of four stored commands. A press travels from the row's touch callbacks to runCommand and on to
 * the matching entry of commandCallbacks. Leaving the menu takes two steps: closePop lets the
 * frame animation run on, and the frame's play-end callback then calls menuClose. That last method
 * reads isGiveUp to pick between the game-over scene and resumeCallback, so the flag has to be
 * settled before the frame ends.
 */
#include "dungeon/continue/PauseLayer.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "data/StageManager.h"
#include "dungeon/GameManager.h"
#include "dungeon/continue/ContinueLayer.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "menus/ConfigPopLayer.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/UI_Part.h"

namespace {

// Reads past the end give a value-initialised T, so a string table that is too short yields an
// empty text or cell 0 instead of an out-of-range access.
template <typename T>
T at(const std::vector<T>& list, size_t i) {
    return i < list.size() ? list[i] : T{};
}

}  // namespace

PauseLayer::PauseLayer() = default;

// Defined here because the RefPtr members hold types that the header only forward-declares; their
// full definitions are included above.
PauseLayer::~PauseLayer() = default;

bool PauseLayer::init() {
    if (!engine::Layer::init()) return false;
    isButtonPushed = false;
    selectButtonIndex = 0;
    isGiveUp = false;
    // The position in this list is the row's tag, so the order must match the Command enum and the
    // order of the names in the string table.
    commandCallbacks = {
        [this] {
            configPopLayer = engine::createAutoreleased<ConfigPopLayer>();
            if (!configPopLayer) return;
            configPopLayer->setConfigMode(1);
            addChild(configPopLayer.get());
        },
        [this] {
            gatheredView = engine::createAutoreleased<ContinueLayer>();
            if (!gatheredView) return;
            gatheredView->continueMode = 0;
            addChild(gatheredView.get());
            gatheredView->setGlobalZOrder(static_cast<float>(kViewZ));
            // The mode has to be set before initMenu. The view is built and made opaque directly,
            // without the 2 second fade in that activating an offer gives.
            gatheredView->initMenu();
            gatheredView->setOpacity(255);
        },
        [this] { showDialog(); },
        [this] {
            isGiveUp = false;
            closePop();
        },
    };
    showPauseMenu();
    modalProcess();
    // With cascading on, the rows and frame take the layer's opacity, so setting 0 hides the whole
    // menu until it is activated.
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    return true;
}

void PauseLayer::showPauseMenu() {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> names = strings->getCommandButtonName(kCommandRow);
    const std::vector<int> cells = strings->getCommandButtonCell(kCommandRow);

    menuUi = BaseUI::create();
    menuUi->setData(kFrameScreen, 0);
    menuUi->setAnime(kFrameRow, 1, 1);
    // Step 0 holds the frame at its open pose. Once isClosing is set the trigger must leave the
    // step alone, or the closing part would stop here and menuClose would not be reached.
    menuUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        if (!isClosing) menuUi->setAnimeStep(kFrameRow, 0);
    });
    menuUi->setPlayEndCallback(kFrameRow, [this](engine::Ref*) { menuClose(); });
    addChild(menuUi);
    StageManager* stages = StageManager::getInstance();
    menuUi->setText(0, stages->getDungeonName(stages->selectStage));
    menuUi->setText(1, stages->getStageName(stages->selectFloor + 1));

    std::vector<engine::MenuItem*> items;
    commandButtons.clear();
    // The names decide how many rows exist; a missing cell counts as 0.
    for (size_t n = 0; n < names.size(); ++n) {
        const int tag = static_cast<int>(n);
        const int cell = at(cells, n);
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kRowWidth, kRowHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(tag);
        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        BaseUI* button = BaseUI::create();
        button->setData(kButtonScreen, 0);
        button->setTag(tag);
        button->setText(0, names[n]);
        // Cells are offset by 18, so cell 0 shows part cell 18 and cell 2 shows 20. A nonzero cell
        // also switches the text to colour 2.
        button->setPartsCell(0, cell + 18);
        const int colours = cell != 0 ? 2 : 0;
        button->setTextColorSet(0, strings->getFontColorIn(colours), strings->getFontColorOut(colours), 3);
        button->setIsImageVisible(std::vector<bool>{false, false});
        button->setTouchCallback(
            0,
            [this, button, tag](engine::Ref*) {
                // isButtonPushed and selectButtonIndex are shared by all rows: while one row is
                // held, a press on another is ignored, and the later callbacks act only for the
                // row that took the press.
                if (isButtonPushed) return;
                isButtonPushed = true;
                selectButtonIndex = tag;
                button->setAnime(0, 1, 1);
            },
            [this, button, tag](engine::Ref*) {
                if (!isButtonPushed || selectButtonIndex != tag) return;
                isButtonPushed = false;
                button->setAnime(0, 2, 1);
            },
            [this, button, tag](engine::Ref*) {
                if (!isButtonPushed || selectButtonIndex != tag) return;
                isButtonPushed = false;
                button->setAnime(0, 3, 1);
                Kob_SoundManager::PlaySound(kButtonSound);
                // The press is released before the command runs, so the rows accept touches again
                // while a popup opened by it is up.
                runCommand(button->getTag());
            },
            0.0f, -1);
        row->setNode(0, button);
        item->addChild(row);
        items.push_back(item);
        commandButtons.push_back(button);
    }
    CustomMenu* menu = CustomMenu::createWithArray(items);
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* scroll = CustomScrollNode::create();
    // The list takes the holder's size only where that is positive and smaller. A holder of 700 by
    // 0 gives a view of 700 by 840.
    engine::Size view(kRowWidth, kListHeight);
    if (const engine::Node* holder = menuUi->getWidget(PartNode, kListNode)) {
        const engine::Size room = holder->getContentSize();
        if (room.width > 0.0f) view.width = std::min(view.width, room.width);
        if (room.height > 0.0f) view.height = std::min(view.height, room.height);
    }
    scroll->initialize(engine::Vec2(0.0f, 0.0f), view);
    scroll->setScrollHeight(menu, static_cast<int>(items.size()), static_cast<int>(kRowHeight), 0);
    menuUi->setNode(kListNode, scroll);
}

// A row past the four commands has nothing to run.
void PauseLayer::runCommand(int tag) {
    // Row tags come from the string table's length, so a fifth name would arrive here as tag 4 and
    // is logged instead of indexing past the array.
    if (tag < 0 || tag >= kCommandCount) {
        engine::log("-- PauseLayer: no command for row %d --", tag);
        return;
    }
    Action command = commandCallbacks[static_cast<size_t>(tag)];
    command();
}

// Only the first call has an effect. isClosing is set before the step changes, so the open-pose
// trigger can no longer stop the frame.
void PauseLayer::closePop() {
    if (isClosing) return;
    isClosing = true;
    menuUi->setAnimeStep(kFrameRow, 1);
}

void PauseLayer::showDialog() {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> texts = strings->getPopupText(kGiveUpRow);
    endCheckDialog = engine::createAutoreleased<DialogLayer>();
    if (!endCheckDialog) return;
    // The button callbacks capture a plain pointer: a RefPtr inside the dialog's own callbacks
    // would make it keep itself alive.
    DialogLayer* dialog = endCheckDialog.get();
    endCheckDialog->setData(at(strings->getTitle(kGiveUpRow), 0),
                            {at(texts, 0), at(texts, 1), at(texts, 2), ""},
                            strings->getButtonName(kGiveUpRow), strings->getButtonCell(kGiveUpRow),
                            {[dialog](engine::Ref*) { dialog->closeDialog(); },
                             [this, dialog](engine::Ref*) {
                                 dialog->closeDialog();
                                 // Once: the give-up is sent for one confirmation only.
                                 if (isGiveUp) return;
                                 GameManager::getInstance()->beginRunReport();
                                 StageManager::getInstance()->sendGiveUpForServer();
                                 // Set before closePop because menuClose reads it at the frame's
                                 // end to choose game over instead of resuming.
                                 isGiveUp = true;
                                 closePop();
                             }});
    // The qualified name calls ModalLayer's version directly, whatever DialogLayer declares under
    // the same name.
    endCheckDialog->ModalLayer::setIsActive(true);
    addChild(endCheckDialog.get(), kDialogZ);
}

// The guard makes the scene change or the resume happen once, even if the frame reports its end
// again.
void PauseLayer::menuClose() {
    if (isMenuClosed) return;
    isMenuClosed = true;
    if (isGiveUp) {
        // The frame has closed: its rows go with it, so the fade to game over shows the board alone.
        if (menuUi) menuUi->setVisible(false);
        SceneManager::getInstance()->replaceScene(kGameOverScene, 0, kSceneFadeSeconds);
        return;
    }
    setIsActive(false);
    if (resumeCallback) {
        // The copy keeps the callable alive if the call replaces resumeCallback or lets go of this
        // layer. It runs straight after deactivation, without waiting here for a fade.
        Action callback = resumeCallback;
        callback();
    }
}
