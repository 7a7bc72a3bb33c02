#pragma once
// What the town screen tests stand on: the loopback game server with one logged-in account, the package's
// stage, plant and animal tables, an icon table long enough for the town icons (row n shows
// "icon_n.png"), title rows for every headline, the world map (scene 5) and the town screens (30, 31)
// as real scenes, and helpers that fetch the account's world the way the world loading scene does.
#include <string>
#include <vector>

#include "Util/CustomScrollNode.h"
#include "data/AnimalManager.h"
#include "data/PlantManager.h"
#include "dungeon/screens/DungeonSettingLayer.h"
#include "dungeon/screens/StageDetailScene.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "startup/TutorialManager.h"
#include "ui/support/UiTestSupport.h"
#include "world/WorldMapScene.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {

class TownTest : public uitest::UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        MasterDataManager* master = MasterDataManager::getInstance();
        for (const MasterFile& m : kMasterFiles)
            master->setMasterData(m.table, JsonConverter::getInstance()->loadLocalJsonDataVV(m.file));
        VariantList titles = uitest::titleTable();
        titles.resize(40, Variant(VariantMap{{"title", "見出し"}, {"info", "説明"}}));
        master->setMasterData(WorldSceneLayer::kTitleTable, titles);
        VariantList icons;
        for (int n = 0; n < 150; ++n)
            icons.emplace_back(VariantMap{{"activate", "icon_" + std::to_string(n) + ".png"},
                                          {"deactivate", "icon_off_" + std::to_string(n) + ".png"}});
        master->setMasterData(ItemManager::kIconTable, icons);
        ItemManager::getInstance()->init();
        PlantManager::getInstance()->init();
        AnimalManager::getInstance()->init();
        StageManager::getInstance()->init();
        StringManager::getInstance()->setMasterTables(uitest::popupTextTable(popupRows()), {}, {});
        resetWorldSingletons();
        layers_[WorldMapScene::kSceneId] = [] { return engine::createAutoreleased<WorldMapScene>(); };
        fakes_.videoAds().setCanShow(0);
        launch();
        createAccount();
        account([](loopback::Account& a) { a.tutorialStep = 20; });
        PlayerManager::getInstance()->setNotification(true);
        setInfo({{"tutorial_step", 20}, {"max_present_count", 0}});
        // As the login hands the manager the player's step: the tutorial is long done.
        TutorialManager::getInstance()->setStep(20);
    }
    void TearDown() override {
        UiServerTest::TearDown();
        TutorialManager::getInstance()->init();
        resetWorldSingletons();
        PlayerManager::getInstance()->visitUserId = 0;
        PlayerManager::getInstance()->isWorldRefresh = false;
        StageManager::getInstance()->init();
    }

    // The rows of the popup-text table the town screens read, worded after their use.
    virtual std::vector<uitest::PopupTextRow> popupRows() const {
        std::vector<uitest::PopupTextRow> rows = uitest::popupTextRows();
        rows.push_back({48, {"どうぶつエラー"}, {"逃がせませんでした"}, {"OK"}, {1}});
        rows.push_back({49, {"しょくぶつエラー"}, {"売れませんでした"}, {"OK"}, {1}});
        rows.push_back({62, {"売却確認"}, {"XXXを売りますか？", "もどせません"}, {"いいえ", "はい"}, {2, 1}});
        rows.push_back({63, {"売却完了"}, {"XXXを売りました", "またね"}, {"OK"}, {1}});
        return rows;
    }

    // The account's world into the record, as the world loading scene fetches it.
    void fetchWorld() {
        ServerApiCalls* api = ServerApiCalls::getInstance();
        EXPECT_TRUE(api->serverApi_GetUserWorld(0));
        EXPECT_TRUE(waitIdle());
        PlayerManager::getInstance()->serverDataUpdate();
        PlayerManager::getInstance()->updateWorldMap();
        server_->clearRequests();
    }
    WorldMapScene* enterWorld() {
        fetchWorld();
        changeScene(WorldMapScene::kSceneId, 0);
        return currentAs<WorldMapScene>();
    }
    static Player::PlayerParam& record() { return PlayerManager::getInstance()->player->playerParam; }
    int count(const std::string& command) const {
        int n = 0;
        for (const std::string& c : commands()) n += c == command;
        return n;
    }
    // The picture an image widget shows.
    static std::string imageOf(const BaseUI* ui, int i) {
        auto* image = dynamic_cast<engine::ui::ImageView*>(widget(ui, PartImage, i));
        return image ? image->getPicture().getName() : "(none)";
    }
    static std::string labelOf(const BaseUI* ui, int i) { return textOf(ui, PartBMFont, i); }
    static std::string icon(int n) { return "icon_" + std::to_string(n) + ".png"; }
    // The menu item that holds a screen (a list cell or row).
    static engine::Node* itemOf(const BaseUI* screen) {
        engine::Node* node = const_cast<BaseUI*>(screen);
        while (node && !dynamic_cast<engine::MenuItem*>(node)) node = node->getParent();
        return node;
    }
    // Drags the list that holds `node` with a finger until a finger can reach the node (ten drags at most).
    void reach(const engine::Node* node) {
        const CustomScrollNode* list = nullptr;
        for (const engine::Node* up = node->getParent(); up && !list; up = up->getParent())
            list = dynamic_cast<const CustomScrollNode*>(up);
        if (list == nullptr || list->getScrollView() == nullptr) return;
        const engine::Rect view = engine::testing::Driver::worldRect(list->getScrollView());
        for (int drag = 0; drag < 10 && !driver().whyUnreachable(node).empty(); ++drag) {
            const float step = std::min(100.0f, view.size.height / 2.0f - 4.0f);
            const float dy = engine::testing::Driver::centreOf(node).y < view.getMidY() ? step : -step;
            const engine::Vec2 from(view.getMidX(), view.getMidY() - dy / 2.0f);
            driver().press(from);
            for (int i = 1; i <= 4; ++i)
                driver().move(engine::Vec2(from.x, from.y + dy * static_cast<float>(i) / 4.0f));
            driver().release(engine::Vec2(from.x, from.y + dy));
            driver().step(60);
        }
    }
    // Lets a popup's opening (or closing) animation run out.
    void settle(int frames = 90) { driver().step(frames); }
};

}  // namespace worldtest
