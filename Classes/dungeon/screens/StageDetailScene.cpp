/*
 * Builds a scrolling list of dungeon floors from the player record and the stage manager, and
 * turns a tap on a row's button into a floor selection. showStage reads the selected stage, so
 * that must be set before the call. A tap runs from the handlers of bindRowButton to
 * floorCallback, which stores the floor in StageManager and tests that it is open, then to
 * drawConfirmDialog, which updates the record and calls the owner. The rows share one press state,
 * isRowPressed and pressedRow, so that one row at a time reacts.
 */
#include "dungeon/screens/StageDetailScene.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/screens/ListRowButton.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"

namespace {

// Entry `stage` of a per-stage list of the record; 0 when the record or the entry is missing.
int stageValue(const std::vector<int32_t>& list, int stage) {
    // The sign is tested before the cast, since a negative stage would become a huge size_t. With
    // three entries, stage 2 gives the last one and stage 3 gives 0.
    return stage >= 0 && static_cast<size_t>(stage) < list.size() ? list[static_cast<size_t>(stage)] : 0;
}

// The result can be null, so callers test it before they read the record.
Player* player() {
    return PlayerManager::getInstance()->player;
}

}  // namespace

engine::Scene* StageDetailScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    StageDetailScene* layer = engine::createAutoreleased<StageDetailScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

StageDetailScene::~StageDetailScene() {
    engine::log("StageDetailScene destructor");
}

bool StageDetailScene::init() {
    engine::log("-- StageDetailScene init --");
    if (!ScreenEffectLayer::init()) return false;
    // No row is held at the start; a stale true here would make the press handlers ignore the
    // first touch.
    isRowPressed = false;
    pressedRow = 0;
    scheduleUpdate();
    return true;
}

void StageDetailScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

void StageDetailScene::showStage(bool showBackGround) {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> names = strings->getListButton(kListTextRow);
    const std::vector<int> cells = strings->getListButtonCell(kListTextRow);
    // An empty string table still yields a usable pair, an empty name and cell 0. The name is
    // passed by address below, so it replaces the layout's text even when it is empty.
    const std::string name = names.empty() ? std::string() : names[0];
    const int cell = cells.empty() ? 0 : cells[0];

    frameUi = BaseUI::create();
    frameUi->setData(kFrameScreen, 0);
    frameUi->setIsNodeVisible(kBackGroundNode, showBackGround);
    frameUi->setAnime(kFrameRow, 1, 1);
    // The handler reads frameUi through this when it runs, so it works on the frame of the latest
    // showStage call. The guide waits for this trigger and is skipped once its first action is
    // recorded.
    frameUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        frameUi->setAnimeStep(kFrameRow, 0);
        if (!TutorialManager::getInstance()->getFirstAction(kGuide)) showFirstAction(kGuide);
    });
    addChild(frameUi, kFrameZ);
    frameUi->setIsTextVisible(std::vector<bool>{false, false});

    // Both lists hold plain pointers to widgets of the previous list. They are emptied before the
    // early return below, so the getters report no old rows when there is nothing to show.
    rows.clear();
    rowButtons.clear();
    StageManager* stages = StageManager::getInstance();
    const int stage = stages->selectStage;
    Player* record = player();
    const int open = record ? stageValue(record->openFloorCounts, stage) : 0;
    // The record may count more open floors than the stage has: 7 open with 5 floors gives 5 rows.
    const int count = std::min(open, stages->getSelectFloorNum());
    // A missing record gave open 0 and so ends here, which is why the code below reads record
    // without a test. The frame stays up without a list.
    if (count <= 0) return;
    const int current = stageValue(record->currentFloors, stage);
    const int cleared = stageValue(record->clearedFloorCounts, stage);

    std::vector<engine::MenuItem*> items;
    // Floor counts down while position counts up: with count 3, positions 0, 1, 2 hold floors 2,
    // 1, 0.
    for (int floor = count - 1, position = 0; floor >= 0; --floor, ++position) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kRowWidth, kRowHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(position);

        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        // Names are looked up by floor number from 1, stamina by index from 0: floor index 2 asks
        // for name 3 and stamina 2.
        row->setText(0, stages->getStageName(floor + 1));
        char stamina[48];
        std::snprintf(stamina, sizeof stamina, "消費スタミナ:%d", stages->getFloorStamina(floor));
        row->setText(1, stamina);
        row->setIsImageVisible(0, floor == current);
        // With 2 floors cleared, indices 0 and 1 carry this mark.
        row->setIsImageVisible(1, floor < cleared);

        BaseUI* button = ListRowButton::create(&name, cell);
        // The tag takes the floor index to floorCallback; the position passed next serves just the
        // press state.
        button->setTag(floor);
        bindRowButton(button, position);
        row->setNode(0, button);
        item->addChild(row);
        items.push_back(item);
        rows.push_back(row);
        rowButtons.push_back(button);
    }
    CustomMenu* menu = CustomMenu::createWithArray(items);
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* list = CustomScrollNode::create();
    list->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kListWidth, kListHeight));
    list->setScrollHeight(menu, count, static_cast<int>(kRowHeight), 0);
    frameUi->setNode(kListNode, list);
}

// The three handlers are press, release and tap. A press claims the shared state, and the other
// two act just for the row that holds it, so a second finger on another row starts nothing.
void StageDetailScene::bindRowButton(BaseUI* button, int position) {
    button->setTouchCallback(
        0,
        [this, button, position](engine::Ref*) {
            if (isRowPressed) return;
            isRowPressed = true;
            pressedRow = position;
            ListRowButton::play(button, ListRowButton::kPressAnime);
        },
        [this, button, position](engine::Ref*) {
            if (!isRowPressed || pressedRow != position) return;
            isRowPressed = false;
            ListRowButton::play(button, ListRowButton::kReleaseAnime);
        },
        [this, button, position](engine::Ref*) {
            if (!isRowPressed || pressedRow != position) return;
            // The claim is dropped before floorCallback runs, so the list takes new presses
            // whatever the owner does in its callback.
            isRowPressed = false;
            ListRowButton::play(button, ListRowButton::kTapAnime);
            Kob_SoundManager::PlaySound(kButtonSound);
            floorCallback(button);
        },
        0, -1);
}

void StageDetailScene::floorCallback(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    const int floor = button->getTag();
    engine::log("menuItem %d", floor);
    StageManager* stages = StageManager::getInstance();
    // The owner's callback receives just the layer, so the chosen floor has to be in StageManager
    // before drawConfirmDialog calls it.
    stages->selectFloor = floor;
    Player* record = player();
    if (!record || stageValue(record->openFloorCounts, stages->selectStage) < floor) {
        engine::log("-- STAGE LOCK --");
        return;
    }
    drawConfirmDialog(floor);
}

void StageDetailScene::drawConfirmDialog(int floor) {
    const int stage = StageManager::getInstance()->selectStage;
    if (Player* record = player()) {
        // A reference, so the change lands in the player record itself. With the mark at 3,
        // choosing floor 3 makes it 4, while choosing floor 1 leaves it at 3. The rows on screen
        // are not redrawn here.
        std::vector<int32_t>& current = record->currentFloors;
        if (stage >= 0 && static_cast<size_t>(stage) < current.size() &&
            current[static_cast<size_t>(stage)] == floor)
            current[static_cast<size_t>(stage)] = floor + 1;
    }
    if (onFloorSelected) {
        // The callback may detach this layer or replace onFloorSelected. The extra reference keeps
        // the layer alive until the call returns, and the copy keeps the running function from
        // being destroyed under itself.
        engine::RefPtr<StageDetailScene> keep(this);
        Callback callback = onFloorSelected;
        callback(this);
    }
}

void StageDetailScene::showFirstAction(int guide) {
    // On the screen the floor list stands over, above everything there.
    SceneManager* scenes = SceneManager::getInstance();
    MultiResolutionLayer* scene = scenes->getScene(scenes->currentSceneId);
    // Without a current scene the guide goes on this layer. The reference taken below is held
    // until the guide's own callback resets it.
    if (!scene) scene = this;
    firstActionLayer = FirstActionLayer::showGuide(scene, guide, [this] { firstActionLayer.reset(); });
}
