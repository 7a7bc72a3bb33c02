/*
 * Builds a popup that lists the opened towns and reports the one picked. The window animation of
 * the frame governs its life: a trigger holds it open, and closePopUp lets it run on to its end,
 * where the popup removes itself. A released row button stores its index in chosenTown and calls
 * touchJump, which passes it to the stored callback.
 */
#include "world/town/TownJumpLayer.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/StringManager.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"
#include "world/town/TownInfo.h"

namespace {

constexpr float kRowWidth = 612.0f;
constexpr float kRowHeight = 132.0f;
constexpr float kViewHeight = 874.0f;
constexpr int kListNode = 2;

}  // namespace

TownJumpLayer::~TownJumpLayer() {
    engine::log("TownJumpLayer destructor");
    jumpCallback = nullptr;
    rowButtons.clear();
}

bool TownJumpLayer::init() {
    engine::log("-- TownJumpLayer init --");
    if (!ScreenEffectLayer::init()) return false;
    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kWindowRow, 1, 1);
    BaseUI* f = frame;
    // Step 0 holds the window open at the trigger; closePopUp sets the step back to 1.
    frame->setTriggerCallback(kWindowRow, 0, [f](engine::Ref*) { f->setAnimeStep(kWindowRow, 0); });
    // The removal may free this layer, so nothing that uses it may follow in this callback.
    frame->setPlayEndCallback(kWindowRow, [this](engine::Ref*) { removeFromParentAndCleanup(true); });
    addChild(frame, kFrameZ);
    // Needs the frame, which measures and then receives the list.
    refreshList();
    scheduleUpdate();
    return true;
}

void TownJumpLayer::update(float dt) {
    // Goes past WorldSceneLayer, as init does, because the set-up of that class was not run for
    // this popup.
    MultiResolutionLayer::update(dt);
}

void TownJumpLayer::refreshList() {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> names = strings->getListButton(kListTextRow);
    const std::vector<int> cells = strings->getListButtonCell(kListTextRow);
    // Without list texts the rows are still built, with an empty label and cell 0.
    const std::string name = names.empty() ? std::string() : names[0];
    const int cell = cells.empty() ? 0 : cells[0];
    const int count = TownInfo::townCount();
    rowButtons.clear();
    frame->setIsTextVisible(0, false);
    frame->setIsTextVisible(1, false);
    CustomMenu* menu = CustomMenu::create();
    for (int n = 0; n < count; ++n) {
        // TownInfo takes the town number, while the tag and the callback carry the index: the
        // first row has t = 1 and n = 0.
        const int t = n + 1;
        engine::MenuItem* item = engine::MenuItem::create();
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(n);
        item->setContentSize(engine::Size(kRowWidth, kRowHeight));
        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        row->setIsImageVisible(std::vector<bool>{false, true, true, false, false});
        row->setText(0, TownInfo::title(t));
        row->setIsTextVisible(1, false);
        row->setImageFile(1, TownInfo::iconFile(t));
        BaseUI* button = TownInfo::makeRowButton(name, cell);
        button->setTouchCallback(
            0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
            [button](engine::Ref*) { button->setAnime(0, 2, 1); },
            [this, button, n](engine::Ref*) {
                button->setAnime(0, 3, 1);
                // Set before touchJump, which reads the town from this field.
                chosenTown = n;
                touchJump();
            },
            0.0f, -1);
        row->setNode(0, button);
        rowButtons.push_back(button);
        BaseUI* base = BaseUI::create();
        base->setData(kRowBaseScreen, 0);
        row->setNode(1, base);
        item->addChild(row);
        menu->addChild(item);
    }
    menu->alignItemsVerticallyWithPadding(0.0f);
    scroll = CustomScrollNode::create();
    scroll->initialize(engine::Vec2(0.0f, 0.0f),
                       TownInfo::fitList(frame, kListNode, engine::Size(kRowWidth, kViewHeight)));
    scroll->setScrollHeight(menu, count, static_cast<int>(kRowHeight), 0);
    frame->setNode(kListNode, scroll);
}

void TownJumpLayer::touchJump() {
    if (!jumpCallback) return;
    // The callback may close or drop the popup, so this reference keeps the layer alive until it
    // returns.
    engine::RefPtr<TownJumpLayer> keep(this);
    // Run through a copy, so that replacing jumpCallback from inside the callback does not destroy
    // the function being run.
    std::function<void(int)> callback = jumpCallback;
    callback(chosenTown);
}

void TownJumpLayer::closePopUp() {
    if (frame) frame->setAnimeStep(kWindowRow, 1);
}
