// The world's parts built, as the world map builds them, from the loopback server's GetUserWorld reply.
#include "anime/AnimeSprite.h"
#include "ui/support/UiTestSupport.h"
#include "world/parts/WorldAnimal.h"
#include "world/parts/WorldPlant.h"
#include "world/parts/WorldSignboard.h"
#include "world/parts/WorldTower.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

// Sends a prepared account's world through the whole path from server to screen: the request, the
// merge into the player record, then ground, towns, plants and animals. The tests set the account
// first, call fetchAndBuild once, and then run frames around a chosen block, because the parts
// shown on the world layer follow that block's town. World blocks are numbered straight through,
// seven to a town, so block 3 is the middle of town 1 and block 10 the middle of town 2.
class WorldFromServerTest : public uitest::UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        MasterDataManager* master = MasterDataManager::getInstance();
        for (const MasterFile& m : kMasterFiles) master->setMasterData(m.table, JsonConvert(m.file));
        StageManager::getInstance()->init();
        // Singletons outlive a single test, so they are reset here and again in TearDown;
        // otherwise parts of one test would reach the next.
        resetWorldSingletons();
        launch();
        world_ = engine::Layer::create();
        driver().getScene()->addChild(world_);
        createAccount();
    }
    void TearDown() override {
        resetWorldSingletons();
        UiServerTest::TearDown();
    }
    static VariantList JsonConvert(const char* file) {
        return JsonConverter::getInstance()->loadLocalJsonDataVV(file);
    }

    // Asks for the player's world and builds the parts from the merged record, as the world map does.
    PartsManager* fetchAndBuild() {
        ServerApiCalls* api = ServerApiCalls::getInstance();
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void and
        // this one returns the parts.
        EXPECT_TRUE(api->serverApi_GetUserWorld(0));
        EXPECT_TRUE(waitIdle());
        EXPECT_TRUE(api->isResultReady) << "GetUserWorld answered " << api->apiResultCode;
        // Merges the reply into the player record; read before this, the lists below would still
        // be the old ones.
        PlayerManager::getInstance()->serverDataUpdate();
        Player::PlayerParam& p = PlayerManager::getInstance()->player->playerParam;
        // Both lists are copied out, so nothing the calls below do to the record can change what
        // is put on the ground.
        const VariantList plants = p.world_plant_info;
        const VariantList animals = p.world_animal_info;
        GroundManager::getInstance()->init(world_);
        PartsManager* parts = PartsManager::getInstance();
        parts->init(GroundManager::getInstance()->getGround());
        PlayerManager::getInstance()->updateWorldMap();
        // At least one town opens, even when the record counts none.
        parts->stageOpen(std::max(1, p.openTownCount));
        parts->putoutPlantsFromPlayerManager(plants);
        parts->putoutAnimalsFromPlayerManager(animals);
        return parts;
    }
    void frames(PartsManager* parts, int block, int n = 1) {
        for (int i = 0; i < n; ++i) {
            parts->update(kFrame, block, engine::Rect(-9999, -9999, 1, 1));
            driver().step();
        }
    }
    // Sorted, so the order in which nodes are found does not matter; duplicates stay, as two
    // plants on block 0 give 0 twice.
    std::vector<int> tags(const std::string& type) const {
        std::vector<int> out;
        for (engine::Node* node : driver_->findAllByType(type, world_)) out.push_back(node->getTag());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A plain pointer that holds no reference; the driver's scene has the layer as its child.
    engine::Layer* world_ = nullptr;
};

// The block counts from 0 to 6 within the plant's own town, and next is the number of seconds
// left.
loopback::WorldPlant serverPlant(int id, int stage, int block, int position, int plantId, int growth,
                                 int next, std::vector<int> fruit) {
    loopback::WorldPlant w;
    w.id = id;
    w.stage = stage;
    w.block = block;
    w.position = position;
    w.plantId = plantId;
    w.growth = growth;
    w.next = next;
    w.fruit = std::move(fruit);
    return w;
}

TEST_F(WorldFromServerTest, BuildsTheTownsOfTheRepliedWorld) {
    // Town 1 cleared (stage 1 has 4 floors), so towns 1 and 2 are open.
    account([](loopback::Account& a) {
        a.clearStage = 1;
        // Floors count from 0, so 3 is the last of the four.
        a.clearFloor = 3;
        a.worldPlants = {serverPlant(901, 1, 0, 0, 2, 2, 0, {4, 2}), serverPlant(902, 1, 0, 1, 3, 0, 30, {}),
                         serverPlant(903, 1, 3, 0, 1, 3, 0, {}), serverPlant(904, 2, 6, 2, 4, 1, 0, {1}),
                         serverPlant(905, 3, 0, 0, 1, 0, 0, {})};
        a.worldAnimals = {{911, 1, 2, 3}, {912, 2, 5, 1}, {913, 3, 6, 2}};
    });
    PartsManager* parts = fetchAndBuild();
    // Two open towns of seven blocks each.
    EXPECT_EQ(parts->_worldBlock, 14);
    EXPECT_EQ(parts->getPlants(1).size(), 3u);
    EXPECT_EQ(parts->getPlants(2).size(), 1u);
    EXPECT_TRUE(parts->getPlants(3).empty()) << "town 3 is not open";
    EXPECT_EQ(parts->getAnimals(1).size(), 3u);
    EXPECT_TRUE(parts->getAnimals(3).empty());
    // One bush for each block with plants, not for each plant: blocks 0 and 3 hold three plants
    // between them.
    ASSERT_EQ(parts->getBushes(1).size(), 2u);
    EXPECT_EQ(parts->getBushes(1)[0].bushNo, 1) << "two plants on an outer block";

    frames(parts, 3, 3);
    EXPECT_EQ(tags("WorldPlant"), (std::vector<int>{0, 0, 3}));
    EXPECT_EQ(tags("WorldAnimal"), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(tags("WorldBush"), (std::vector<int>{0, 3}));
    EXPECT_EQ(tags("WorldHole"), std::vector<int>{3});
    auto* tower = dynamic_cast<WorldTower*>(parts->getPartSprite(3, 11));
    auto* board = dynamic_cast<WorldSignboard*>(parts->getPartSprite(3, 8));
    ASSERT_TRUE(tower && board);
    EXPECT_TRUE(tower->isVisible()) << "town 1 is cleared: its tower stands";
    EXPECT_FALSE(board->isVisible());
    EXPECT_FALSE(parts->getPartSprite(3, 9)->isVisible());

    // The ripe plant bears the fruit kinds the server named.
    auto* ripe = dynamic_cast<WorldPlant*>(parts->getPartSprite(0, 0));
    ASSERT_NE(ripe, nullptr);
    EXPECT_TRUE(ripe->isRipe());
    ASSERT_EQ(ripe->getFruitSprites().size(), 2u);
    const std::vector<int>& starts = parts->getFruitAnimeStarts();
    // Fruit kinds count from 1 and the starts from 0, so the kinds 4 and 2 of plant 901 are found
    // at 3 and 1.
    EXPECT_EQ(ripe->getFruitSprites()[0]->getAnimeIndex(), starts[3]);
    EXPECT_EQ(ripe->getFruitSprites()[1]->getAnimeIndex(), starts[1]);

    // Moving to block 10 swaps the shown town. Tags are world blocks: plant 904 on block 6 of town
    // 2 gets 7 + 6 = 13.
    frames(parts, 10, 2);
    EXPECT_EQ(tags("WorldPlant"), (std::vector<int>{13}));
    EXPECT_EQ(tags("WorldAnimal"), (std::vector<int>{10}));
    // Looked up again instead of reusing the pointers from town 1. The block passed here is the
    // one within the town, so it is 3 for both towns.
    tower = dynamic_cast<WorldTower*>(parts->getPartSprite(3, 11));
    board = dynamic_cast<WorldSignboard*>(parts->getPartSprite(3, 8));
    ASSERT_TRUE(tower && board);
    EXPECT_FALSE(tower->isVisible()) << "town 2 is not cleared";
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(parts->getPartSprite(3, 9)->isVisible());
}

TEST_F(WorldFromServerTest, GrowsAPlantFromTheSecondsTheServerReports) {
    // Plant 3: a flower of the fixture (world type 0), half picture 6 x 5 + 1, ripening 2400 s.
    account([](loopback::Account& a) { a.worldPlants = {serverPlant(901, 1, 0, 0, 3, 1, 20, {5, 5})}; });
    PartsManager* parts = fetchAndBuild();
    ASSERT_EQ(parts->getUserPlants(1).size(), 1u);
    EXPECT_FLOAT_EQ(parts->getUserPlants(1)[0].next, 20.0f);
    frames(parts, 3, 2);
    auto* plant = dynamic_cast<WorldPlant*>(parts->getPartSprite(0, 0));
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->getPlantSprite()->getAnimeIndex(), 31) << "stage 1 starts on the half picture";
    // At 60 frames a second this is 19 s, just short of the 20 s; the 70 frames after it bring the
    // total to about 20.2 s. The 2400 s of the table would leave the plant unripe in both checks.
    frames(parts, 3, 19 * 60);
    EXPECT_FALSE(plant->isRipe());
    frames(parts, 3, 70);
    EXPECT_TRUE(plant->isRipe()) << "ripe when the 20 s the server reported are over";
    EXPECT_EQ(plant->getFruitSprites().size(), 2u);
}

}  // namespace
}  // namespace worldtest
