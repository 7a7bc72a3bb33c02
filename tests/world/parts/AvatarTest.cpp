// The world avatar: counting blocks as their edges slide through the sensor band, wrapping over the open
// world, its walking and standing animations and its footsteps.
#include "anime/AnimeSprite.h"
#include "world/parts/WorldVuzo.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

class AvatarTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        WorldCharaManager::getInstance()->init();
        rebuild();
    }
    // A fresh ring and avatar in the world layer, as a world map set-up makes them.
    void rebuild() {
        GroundManager::getInstance()->init(world_);
        WorldCharaManager::getInstance()->instant(world_);
        vuzo_ = WorldCharaManager::getInstance()->getVuzo();
        ground_ = GroundManager::getInstance()->getGround();
    }
    // Puts the avatar on a block as the world map does at set-up.
    void placeAt(int block) {
        const int d = block - vuzo_->block;
        for (int i = 0; i < std::abs(d); ++i) d < 0 ? ground_->Left() : ground_->Right();
        vuzo_->ringSlot = block % 7;
        vuzo_->block = block;
    }
    // One frame of the world map's order while walking (carrying mode 0).
    void step(bool left, int openBlocks) {
        WorldCharaManager::getInstance()->update(kFrame, 0);
        ground_->update(kFrame, 0);
        if (left) {
            const engine::Vec2 mark = ground_->getBlockMarkPosition(ground_->getBlockOrder(vuzo_->ringSlot));
            WorldCharaManager::getInstance()->moveToGroundLeft(mark, openBlocks);
            ground_->moveToLeft();
        } else {
            const engine::Vec2 mark =
                ground_->getBlockMarkPosition(ground_->getBlockOrder((vuzo_->ringSlot + 1) % 7));
            WorldCharaManager::getInstance()->moveToGroundRight(mark, openBlocks);
            ground_->moveToRight();
        }
        driver_.step();
    }
    WorldVuzo* vuzo_ = nullptr;
    AnimeGround* ground_ = nullptr;
};

TEST_F(AvatarTest, CountsOneBlockPerBoundaryAndWrapsOverTheOpenWorld) {
    const struct {
        const char* what;
        int from;
        bool left;
        int block;
        int slot;
    } cases[] = {
        {"left from block 0 of 14", 0, true, 13, 6},
        {"right from block 13 of 14", 13, false, 0, 0},
        {"left from block 10", 10, true, 9, 2},
    };
    for (const auto& c : cases) {
        rebuild();
        placeAt(c.from);
        int frames = 0;
        while (vuzo_->block == c.from && frames < 120) {
            step(c.left, 14);
            ++frames;
        }
        EXPECT_EQ(vuzo_->block, c.block) << c.what;
        EXPECT_EQ(vuzo_->ringSlot, c.slot) << c.what;
        EXPECT_EQ(vuzo_->ringSlot, vuzo_->block % 7) << c.what;
        // The first edge is half a block away: 240 px at 700 px/s.
        EXPECT_NEAR(frames, 22, 2) << c.what;
    }
}

TEST_F(AvatarTest, CountsEachBoundaryOnceOverALongWalk) {
    placeAt(10);
    // 180 frames: 179 of them move, 2088 px; edges at 240, 720, 1200 and 1680 px.
    for (int i = 0; i < 180; ++i) step(true, 70);
    EXPECT_EQ(vuzo_->block, 6);
    EXPECT_EQ(vuzo_->ringSlot, 6);
}

TEST_F(AvatarTest, WalksStandsAndStepsWithFootsteps) {
    AnimeSprite* sprite = vuzo_->getSprite();
    EXPECT_EQ(sprite->getAnimeIndex(), 1) << "standing";
    step(true, 14);
    EXPECT_EQ(vuzo_->getRequestedAnime(), 2);
    step(true, 14);
    EXPECT_EQ(sprite->getAnimeIndex(), 2);
    EXPECT_FALSE(sprite->getPlayer()->isFlippedX());
    for (int i = 0; i < 30; ++i) step(true, 14);
    EXPECT_GE(playCount(77) + playCount(78), 2) << "the walk's footstep triggers play sounds 77 or 78";
    step(false, 14);
    step(false, 14);
    EXPECT_EQ(sprite->getAnimeIndex(), 3);
    EXPECT_TRUE(sprite->getPlayer()->isFlippedX());
    WorldCharaManager::getInstance()->moveToGroundStop();
    WorldCharaManager::getInstance()->update(kFrame, 0);
    EXPECT_EQ(sprite->getAnimeIndex(), 1);
    EXPECT_FALSE(vuzo_->isWalking());
}

TEST_F(AvatarTest, HidesWhileCarriedAndKeepsItsAnimation) {
    AnimeSprite* sprite = vuzo_->getSprite();
    step(true, 14);
    step(true, 14);
    WorldCharaManager::getInstance()->update(kFrame, 1);
    EXPECT_FALSE(sprite->getPlayer()->isVisible());
    EXPECT_FALSE(vuzo_->isFree());
    WorldCharaManager::getInstance()->moveToGroundStop();
    EXPECT_EQ(vuzo_->getRequestedAnime(), 2) << "a stop while carried changes nothing";
    WorldCharaManager::getInstance()->moveToGroundRight(engine::Vec2(-5000, 0), 14);
    EXPECT_EQ(vuzo_->getRequestedAnime(), 2) << "a move while carried only counts blocks";
    WorldCharaManager::getInstance()->update(kFrame, 0);
    EXPECT_TRUE(sprite->getPlayer()->isVisible());
    EXPECT_EQ(sprite->getAnimeIndex(), 2);
}

}  // namespace
}  // namespace worldtest
