#pragma once
// The run fixture with what a lost run's continue offer and the pause menu need: the recovery tables on
// both sides, the popup text rows of the offer, the game-over and result scenes, and a quest the server
// knows as started.
#include "data/RecoveryManager.h"
#include "dungeon/GameOverScene.h"
#include "dungeon/GameResultScene.h"
#include "dungeon/continue/ContinueLayer.h"
#include "dungeon/play/RunFixture.h"

namespace runtest {

class RunContinueTest : public RunTest {
protected:
    void SetUp() override {
        // The server prices a diamond continue from the same tables as the client.
        serverAssets_.write("master/recover_diamond.json", R"([{"id": 0, "recovery_id": 0, "use_num": 5}])");
        serverAssets_.write(
            "master/recover.json",
            R"([{"id": 0, "type": 2, "life": 10, "stamina": 0, "dungeon_mana": 50, "world_mana": 0}])");
        RunTest::SetUp();
        std::vector<PopupTextRow> rows = popupTextRows();
        for (const PopupTextRow& row : std::vector<PopupTextRow>{
                 {30,
                  {"ゲームオーバー", "集めたもの"},
                  {"つづけますか", "", ""},
                  {"あきらめる", "アイテム", "ダイヤ"},
                  {2, 0, 1}},
                 {31,
                  {"ゲームオーバー", "集めたもの"},
                  {"つづけますか", "", ""},
                  {"あきらめる", "アイテム", "ダイヤ"},
                  {2, 0, 1}},
                 {32, {"ギブアップ"}, {"本当に", "あきらめますか", ""}, {"いいえ", "あきらめる"}, {2, 1}},
                 {41,
                  {"ダイヤでつづける"},
                  {"ダイヤ", "個で", "ライフ", "とマナ", ""},
                  {"やめる", "つかう"},
                  {2, 1}},
                 {42, {"復活"}, {"ライフ", "とマナ", ""}, {"OK"}, {1}},
                 {44,
                  {"ダイヤ不足"},
                  {"ダイヤが", "個必要", "ライフ", "とマナ", ""},
                  {"やめる", "ショップへ"},
                  {2, 1}},
             })
            rows.push_back(row);
        // The package tables (the pause menu's command rows) from the fixture package the run added.
        StringManager::getInstance()->init();
        StringManager::getInstance()->setMasterTables(popupTextTable(rows), {}, {});
        MasterDataManager* master = MasterDataManager::getInstance();
        master->setMasterData(RecoveryManager::kRecoverDiamondTable,
                              {engine::VariantMap{{"recovery_id", 0}, {"use_num", 5}}});
        master->setMasterData(RecoveryManager::kRecoverTable,
                              {engine::VariantMap{{"type", 2}, {"life", 10}, {"dungeon_mana", 50}}});
        RecoveryManager::getInstance()->init();
        putLayer<GameOverScene>(GameManager::kGameOverScene);
        putLayer<GameResultScene>(GameManager::kResultScene);
        account([](loopback::Account& a) {
            a.questStage = 0;
            a.questFloor = 0;
        });
    }

    // A run whose pickaxe breaks on its first dig: the offer fades in and holds open.
    ContinueLayer* die() {
        enter(avatartest::topRow(), 3, 0, 1);
        startPlay();
        tapChip(3, 1);
        EXPECT_TRUE(runUntilState(GameManager::StateDead, 600));
        auto* offer = dynamic_cast<ContinueLayer*>(game()->getContinueLayer());
        EXPECT_NE(offer, nullptr);
        if (!offer) return nullptr;
        EXPECT_TRUE(waitUntil([offer] { return offer->getOpenings() > 0; }));
        driver().step(30);
        return offer;
    }
    void settleAndTap(const BaseUI* ui, int i = 0, engine::testing::CallSite where = {}) {
        driver().step(30);
        tapButton(ui, i, where);
    }
    void setStones(int n) {
        setInfo({{"free_stone", n}, {"payment_stone", 0}});
        account([n](loopback::Account& a) {
            a.freeStone = n;
            a.paymentStone = 0;
        });
    }
};

}  // namespace runtest
