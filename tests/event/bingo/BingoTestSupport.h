#pragma once
// What the bingo screen tests stand on: the dungeon entry fixture (the loopback server with the fixture
// master data, whose stamp table runs the event, and a logged-in account) with the client's event tables
// and bingo manager filled from the same files, the three bingo scenes registered, a world scene as the
// root and panel states of the test's own on the server.
#include <map>
#include <vector>

#include "data/PlantManager.h"
#include "dungeon/entry/EntryTestSupport.h"
#include "event/BingoDungeonSelectScene.h"
#include "event/BingoDungeonSettingScene.h"
#include "event/BingoEventScene.h"
#include "event/BingoManager.h"

namespace bingotest {

using namespace entrytest;

constexpr int kCardScene = 36;
constexpr int kSelectScene = 37;
constexpr int kSettingScene = 38;

class BingoTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        MasterDataManager* master = MasterDataManager::getInstance();
        const char* names[] = {"bingo_beginer_text", "bingo_senior_text", "bingo_common_text", "bingo_stamp"};
        for (int i = 0; i < 4; ++i) master->setMasterEventData(i, fixtureTable(names[i]));
        BingoManager::getInstance()->init();
        putLayer<BingoEventScene>(kCardScene);
        putLayer<BingoDungeonSelectScene>(kSelectScene);
        putLayer<BingoDungeonSettingScene>(kSettingScene);
        world_ = showWorld(0, false, 5);
        ASSERT_NE(world_, nullptr);
        // The running events, as the title reads them after login.
        ServerApiCalls::getInstance()->serverApi_GetEvent();
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(ServerApiCalls::getInstance()->isResultReady);
        PlayerManager::getInstance()->serverDataUpdate();
        ASSERT_EQ(PlayerManager::getInstance()->getEventId(1), 1);
        server_->clearRequests();
    }
    void TearDown() override {
        EntryTest::TearDown();
        MasterDataManager::getInstance()->init();
        BingoManager::getInstance()->init();
        PlantManager::getInstance()->init();
    }

    // The card's panel states on the server: panel -> state, the rest open.
    void setPanels(int card, const std::map<int, int>& states) {
        mine([&](loopback::Account& a) {
            std::vector<int>& panels = a.bingoPanels[card];
            panels.assign(25, 0);
            for (const auto& [panel, state] : states) panels[static_cast<size_t>(panel)] = state;
        });
    }
    std::vector<int> serverPanels(int card) {
        std::vector<int> out;
        mine([&](loopback::Account& a) { out = a.bingoPanels[card]; });
        return out;
    }

    // Opens the card scene as the world map's event icon does and waits for the check's answer.
    BingoEventScene* openCard() {
        changeScene(kCardScene, SceneManager::GO_TO);
        BingoEventScene* scene = currentAs<BingoEventScene>();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        EXPECT_TRUE(waitUntil([scene] { return scene->getIsChecked(); }));
        return scene;
    }
    // Steps until the stamp sequence is over.
    bool settle(BingoEventScene* scene) {
        return waitUntil([scene] { return scene->getSequenceState() == BingoEventScene::kIdle; });
    }

    WorldProbe* world_ = nullptr;
};

}  // namespace bingotest
