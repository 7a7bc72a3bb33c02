/*
 * Opening the scene sends the history request and shows blank rows; the per-frame update then
 * waits for the reply, merges it into the player record, copies the purchases into rows and
 * rebuilds the list from them. rows is the one source of what is displayed, so it has to be filled
 * before refreshHistoryList runs. The frame must exist before the first refresh, because both the
 * list and the empty-list text belong to it.
 */
#include "social/HistoryScene.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/StringManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"

engine::Scene* HistoryScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    HistoryScene* layer = engine::createAutoreleased<HistoryScene>();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

HistoryScene::~HistoryScene() {
    engine::log("HistoryScene destructor");
}

bool HistoryScene::init() {
    engine::log("-- HistoryScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    ServerApiCalls::getInstance()->serverApi_GetPurchaseHistory();
    setIsLoading(true, 0);
    rows.clear();
    createHeadLine(kTitleRow, 0, 0);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kFrameRow, 1, 1);
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) { frame->setAnimeStep(kFrameRow, 0); });
    addChild(frame, kFrameZ);
    frame->setIsTextVisible(std::vector<bool>{false, false});
    frame->setIsImageVisible(std::vector<bool>{false, false});
    frame->setIsBMFontVisble(0, false);
    frame->setText(0, kEmptyText);
    frame->setText(1, "");

    // Four default rows (number 0, empty date) fill the list until the reply arrives. With rows
    // left empty, the refresh below would show the "no history" text before the answer is known.
    rows.assign(kBlankRows, historyParam{});
    refreshHistoryList();
    scheduleUpdate();
    return true;
}

void HistoryScene::update(float dt) {
    WorldSceneLayer::update(dt);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // While the command runs nothing changes on screen. Once it is over the loading display goes
    // even without a result, and in that case the rows stay as they were.
    if (api->isWorking()) return;
    setIsLoading(false, 0);
    if (!api->isResultReady) return;
    PlayerManager::getInstance()->serverDataUpdate();
    inputHistoryData();
    refreshHistoryList();
}

void HistoryScene::inputHistoryData() {
    // Cleared before the player test, so a missing player leads to an empty list and not to old
    // rows.
    rows.clear();
    const Player* player = PlayerManager::getInstance()->player;
    if (!player) return;
    for (const engine::Variant& entry : player->playerParam.purchase_info) {
        const engine::VariantMap& row = entry.asVariantMap();
        rows.push_back({engine::valueOf(row, "add_num").asInt(), engine::valueOf(row, "date").asString()});
    }
}

void HistoryScene::refreshHistoryList() {
    // The old list is taken down before the empty test, so that a refresh with no rows also
    // removes what was shown.
    if (listScroll) {
        listScroll->removeAllChildren();
        frame->removeNode(kListNode, listScroll);
        listScroll = nullptr;
    }
    StringManager* strings = StringManager::getInstance();
    std::vector<std::string> title = strings->getListTitle(kListTextRow);
    std::vector<std::string> text = strings->getListText(kListTextRow);
    // Entry 0 is read for each row below, so both lists are grown to at least one text; a missing
    // one becomes an empty string.
    title.resize(std::max<size_t>(title.size(), 1));
    text.resize(std::max<size_t>(text.size(), 1));
    if (rows.empty()) {
        frame->setIsTextVisible(std::vector<bool>{true, true});
        return;
    }
    frame->setIsTextVisible(std::vector<bool>{false, false});
    CustomMenu* menu = CustomMenu::create();
    for (size_t n = 0; n < rows.size(); ++n) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(static_cast<int>(n));
        item->setContentSize(engine::Size(kRowWidth, static_cast<float>(kRowHeight)));
        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        row->setText(0, StringManager::changeString(title[0], "ZZZ", std::to_string(rows[n].add_num)));
        row->setText(1, StringManager::changeString(text[0], "ZZZ", rows[n].date));
        item->addChild(row);
        menu->addChild(item);
    }
    menu->alignItemsVerticallyWithPadding(0);
    listScroll = CustomScrollNode::create();
    listScroll->initialize(engine::Vec2(0, 0), engine::Size(kRowWidth, kViewHeight));
    listScroll->setScrollHeight(menu, static_cast<int>(rows.size()), kRowHeight, 0);
    frame->setNode(kListNode, listScroll);
}
