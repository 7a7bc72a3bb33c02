#pragma once
// What the continue offer and pause menu tests stand on: the result fixture (loopback server, fixture
// master data, logged-in account, stage 1) with the recovery tables, the popup text rows these popups
// read, a quest started on the server, and the offer or menu shown over a scene as the run controller
// shows them.
#include "data/RecoveryManager.h"
#include "dungeon/continue/ContinueLayer.h"
#include "dungeon/continue/PauseLayer.h"
#include "dungeon/results/ResultTestSupport.h"
#include "dungeon/screens/UseItemSelectLayer.h"
#include "menus/ConfigPopLayer.h"
#include "shop/ShopDiamondLayer.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"

namespace continuetest {

using namespace resulttest;
using entrytest::kContinueFruit;
using entrytest::kLifeBoost;

// Rows of the popup text table: each text says where it came from.
inline std::vector<PopupTextRow> continueTextRows() {
    std::vector<PopupTextRow> rows = popupTextRows();
    const std::vector<PopupTextRow> mine = {
        {30,
         {"ゲームオーバー", "集めたもの"},
         {"つづけますか", "アイテムかダイヤで", "これを失います"},
         {"あきらめる", "アイテム", "ダイヤ"},
         {2, 0, 1}},
        {31,
         {"ゲームオーバー", "集めたもの"},
         {"つづけますか", "アイテムかダイヤで", "なにもありません"},
         {"あきらめる", "アイテム", "ダイヤ"},
         {2, 0, 1}},
        {32,
         {"ギブアップ"},
         {"本当に", "あきらめますか", "集めたものは失います"},
         {"いいえ", "あきらめる"},
         {2, 1}},
        {33, {"集めたアイテム", "いまの成果"}, {"これまでに", "集めたもの"}, {"とじる"}, {2}},
        {34, {"集めたアイテム", "いまの成果"}, {"まだなにも", "ありません"}, {"とじる"}, {2}},
        {41,
         {"ダイヤでつづける"},
         {"ダイヤ", "個で", "ライフ", "とマナ", "で復活"},
         {"やめる", "つかう"},
         {2, 1}},
        {42, {"復活"}, {"ライフ", "とマナ", "で復活しました"}, {"OK"}, {1}},
        {44,
         {"ダイヤ不足"},
         {"ダイヤが", "個必要", "ライフ", "とマナ", "で復活"},
         {"やめる", "ショップへ"},
         {2, 1}},
    };
    rows.insert(rows.end(), mine.begin(), mine.end());
    return rows;
}

class ContinueTest : public ResultTest {
protected:
    void SetUp() override {
        ResultTest::SetUp();
        MasterDataManager* master = MasterDataManager::getInstance();
        master->setMasterData(RecoveryManager::kRecoverDiamondTable, fixtureTable("recover_diamond"));
        master->setMasterData(RecoveryManager::kRecoverTable, fixtureTable("recover"));
        RecoveryManager::getInstance()->init();
        StringManager::getInstance()->setMasterTables(popupTextTable(continueTextRows()), {}, {});
        startQuest();
        host_ = showWorld(0, false, 5);
        ASSERT_NE(host_, nullptr);
    }

    // The quest the offer continues: the server knows it as started.
    void startQuest() {
        mine([](loopback::Account& a) {
            a.questStage = 1;
            a.questFloor = 0;
        });
    }

    // The offer after a defeat, over the host scene, faded in and held open.
    ContinueLayer* offer() {
        ContinueLayer* layer = engine::createAutoreleased<ContinueLayer>();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->continueMode = 1;
        layer->maxMana = 200;
        layer->resurrectionCallback = [this] { ++resurrections_; };
        layer->giveUpCallback = [this] { ++giveUps_; };
        host_->addChildUi(layer, -800);
        layer->setIsActive(true);
        EXPECT_TRUE(waitUntil([layer] { return layer->getOpenings() > 0; }));
        driver().step(kSettleFrames);
        return layer;
    }

    void setStones(int free, int paid) {
        info()["free_stone"] = free;
        info()["payment_stone"] = paid;
        mine([free, paid](loopback::Account& a) {
            a.freeStone = free;
            a.paymentStone = paid;
        });
    }
    int serverStones() {
        int n = 0;
        mine([&n](loopback::Account& a) { n = a.stones(); });
        return n;
    }
    int serverItems(int id) {
        int n = 0;
        mine([&n, id](loopback::Account& a) { n = a.itemCount(id); });
        return n;
    }
    // Taps a popup's or dialog's button i once the window stands open.
    void tapPopupButton(PopUpLayer* popup, int i, engine::testing::CallSite where = {}) {
        ASSERT_NE(popup, nullptr);
        driver().step(kSettleFrames);
        tapButton(popup->getButton(i), 0, where);
    }
    void tapDialogButton(DialogLayer* dialog, int i, engine::testing::CallSite where = {}) {
        ASSERT_NE(dialog, nullptr);
        driver().step(kSettleFrames);
        tapButton(dialog->getButtons().at(static_cast<size_t>(i)), 0, where);
    }

    WorldProbe* host_ = nullptr;
    int resurrections_ = 0;
    int giveUps_ = 0;
};

}  // namespace continuetest
