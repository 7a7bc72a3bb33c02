/*
 * Offers the two kinds and refreshes the player's data in the meantime: init sends the request and
 * update moves the answer into the player record. One index ties the buttons together, serving as
 * label position, tag and held button, and finally as the libraryMode that LibraryListScene reads.
 * The guide layer is opened by the frame's trigger and held in _firstActionLayer until it closes.
 */
#include "menus/LibraryScene.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "net/ServerApiCalls.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"
#include "ui/HeldButton.h"

namespace {

// The order is part of the contract with LibraryListScene, which takes index 0 as animals and 1 as
// plants.
constexpr const char* kLabels[] = {"どうぶつ", "しょくぶつ"};

}  // namespace

engine::Scene* LibraryScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (LibraryScene* layer = engine::createAutoreleased<LibraryScene>()) scene->addChild(layer);
    return scene;
}

LibraryScene::~LibraryScene() {
    engine::log("LibraryScene destructor");
}

bool LibraryScene::init() {
    engine::log("-- LibraryScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    _isTouch = false;
    ServerApiCalls::getInstance()->serverApi_GetUserAnimalPlant(0);
    // The loading display stays on until update finds the request no longer working.
    setIsLoading(true, 0);
    createHeadLine(kTitleRow, 0, 0);

    _frameUi = BaseUI::create();
    _frameUi->setData(kFrameScreen, 0);
    _frameUi->setIsNodeVisible(0, false);
    _frameUi->setAnime(kFrameRow, 1, 1);
    _frameUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        _frameUi->setAnimeStep(kFrameRow, 0);
        // The guide waits for the frame's trigger and is skipped when getFirstAction already
        // answers true for it.
        if (!TutorialManager::getInstance()->getFirstAction(kFirstAction)) showFirstAction(kFirstAction);
    });
    addChild(_frameUi, kFrameZ);

    CustomMenu* list = CustomMenu::create();
    const int count = static_cast<int>(std::size(kLabels));
    for (int index = 0; index < count; ++index) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kRowWidth, kRowHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(index);
        BaseUI* holder = BaseUI::create();
        holder->setData(kHolderScreen, 0);
        BaseUI* button = BaseUI::create();
        button->setData(kButtonScreen, 0);
        button->setText(0, kLabels[index]);
        button->setIsImageVisible(0, false);
        button->setIsImageVisible(1, false);
        button->setTag(index);
        // Both buttons share _isTouch and _touchIndex. Nothing else in this class sets
        // _touchIndex, so onTouchItem relies on this binding to have stored the index of the
        // button that fired.
        ui::bindHeldButton(button, _isTouch, _touchIndex, index, [this] {
            Kob_SoundManager::PlaySound(kButtonSound);
            onTouchItem();
        });
        holder->setNode(0, button);
        item->addChild(holder);
        _buttonList.push_back(button);
        list->addChild(item);
    }
    list->alignItemsVerticallyWithPadding(0.0f);
    _listScroll = CustomScrollNode::create();
    _listScroll->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kRowWidth, kViewHeight));
    // The height is counted in rows: two rows of 108 make 216, well within the view height of 648.
    _listScroll->setScrollHeight(list, count, static_cast<int>(kRowHeight), 0);
    _frameUi->setNode(1, _listScroll);

    scheduleUpdate();
    return true;
}

void LibraryScene::update(float dt) {
    WorldSceneLayer::update(dt);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    // Loading ends as soon as no request is working, with or without a result; the record is
    // updated only when a result is ready.
    setIsLoading(false, 0);
    if (!api->isResultReady) return;
    PlayerManager* players = PlayerManager::getInstance();
    players->serverDataUpdate();
    players->updateUserAnimalData();
}

void LibraryScene::onTouchItem() {
    // The kind must be in the record before the change, since the grid reads it in its init.
    // Without a record the grid falls back to animals.
    if (Player* player = PlayerManager::getInstance()->player) player->playerParam.libraryMode = _touchIndex;
    SceneManager::getInstance()->changeScene(kListSceneId, SceneManager::GO_TO);
}

void LibraryScene::showFirstAction(int guide) {
    // Only one guide is open at a time; the callback below empties the pointer so that another can
    // follow.
    if (_firstActionLayer) return;
    _firstActionLayer = FirstActionLayer::showGuide(this, guide, [this] { _firstActionLayer.reset(); });
}

void LibraryScene::closeFirstAction() {
    if (!_firstActionLayer) return;
    // The local reference keeps the layer alive through closeLayer while the member is already
    // empty. The empty callback replaces the one that would reset the member.
    engine::RefPtr<FirstActionLayer> layer = std::move(_firstActionLayer);
    layer->setCloseCallback([](engine::Ref*) {});
    layer->closeLayer();
}
