// The world animal's actions (idle, walks that stay near home, the reaction to the guardian) and the bush.
#include "anime/AnimeSprite.h"
#include "world/parts/WorldAnimal.h"
#include "world/parts/WorldBush.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

// Animations come in groups of 16 per animal, so this one starts at 48 and its idle, offset 6, is
// animation 54.
constexpr int kAnimalId = 3;
// One unit square and far off the world, so it covers no animal.
const engine::Rect kNowhere(-9999, -9999, 1, 1);
const engine::Rect kEverywhere(-99999, -99999, 199999, 199999);

class AnimalBushTest : public WorldTest {
protected:
    // The sprite has to exist before sounds are bound to its triggers, hence instant() ahead of
    // initSound(). A walkSeconds of 0 gives an animal that stays on its block.
    WorldAnimal* animal(int block, int home, int walkSeconds, const VariantList& sounds = {}) {
        auto* a = engine::createAutoreleased<WorldAnimal>();
        a->initialize(VariantMap{{"id", kAnimalId}, {"move_duration", walkSeconds}}, block, home);
        a->instant();
        a->initSound(sounds, static_cast<int>(sounds.size()));
        world_->addChild(a);
        return a;
    }
    // The action the animal's animation shows: offsets 6 idle, 8 and 9 walks, 10 the reaction.
    static int offset(const WorldAnimal* a) { return a->getSprite()->getAnimeIndex() - kAnimalId * 16; }
    // Frames of update then engine step; returns the offsets of each action started, in order.
    std::vector<int> run(WorldAnimal* a, int frames, const engine::Rect& guardian = kNowhere) {
        // An action counts as started when its id goes from -1 to another value within one update.
        // One already running when the call begins is therefore left out of the result.
        std::vector<int> started;
        for (int i = 0; i < frames; ++i) {
            const int before = a->getStartedAction();
            a->update(kFrame, guardian);
            if (a->getStartedAction() != -1 && before == -1) started.push_back(offset(a));
            driver_.step();
        }
        return started;
    }
};

TEST_F(AnimalBushTest, AnAnimalThatCannotWalkOnlyIdles) {
    WorldAnimal* a = animal(10, 10, 0);
    const std::vector<int> started = run(a, 600);
    // Without a minimum count the loop below would pass on an empty list.
    ASSERT_GE(started.size(), 10u);
    for (int o : started) EXPECT_EQ(o, 6);
    EXPECT_EQ(a->getBlock(), 10);
}

// Home is block 10. From 7, three blocks to the left, the first walk must be offset 9, to the
// right; from 13 it must be offset 8, to the left.
TEST_F(AnimalBushTest, WalksBackTowardsHomeFromMoreThanTwoBlocksAway) {
    const struct {
        int block;
        int offset;
        int after;
    } cases[] = {{7, 9, 8}, {13, 8, 12}};
    for (const auto& c : cases) {
        // Several seeds, so that a direction picked by chance would be unlikely to pass.
        for (uint64_t seed : {1u, 2u, 3u}) {
            engine::Random::seedForTests(seed);
            WorldAnimal* a = animal(c.block, 10, 1);
            const std::vector<int> started = run(a, 200);
            // Idles may come before the first walk, so they are skipped.
            const auto walk =
                std::find_if(started.begin(), started.end(), [](int o) { return o == 8 || o == 9; });
            ASSERT_NE(walk, started.end()) << "seed " << seed;
            EXPECT_EQ(*walk, c.offset) << "from block " << c.block << ", seed " << seed;
            // Takes the animal out of the world before the next seed adds another.
            a->removeFromParent();
        }
    }
}

TEST_F(AnimalBushTest, WandersBothWaysWithinTwoBlocksOfHome) {
    WorldAnimal* a = animal(10, 10, 1);
    int left = 0, right = 0;
    for (int o : run(a, 6000)) {
        left += o == 8;
        right += o == 9;
        EXPECT_GE(a->getBlock(), 7);
        EXPECT_LE(a->getBlock(), 13);
    }
    // A run this long must show several walks each way, since close to home neither direction is
    // forced.
    EXPECT_GT(left, 3);
    EXPECT_GT(right, 3);
}

TEST_F(AnimalBushTest, ReactsOnceUnderTheGuardianAfterItsCurrentActionThenAgainAfterTheNext) {
    WorldAnimal* a = animal(10, 10, 1);
    // A single frame is enough to start the first action, which the guardian then interrupts or
    // not.
    run(a, 1);
    ASSERT_EQ(offset(a), 6) << "the first action is an idle";
    // The guardian comes over it while the idle runs: nothing changes until it ends.
    run(a, 10, kEverywhere);
    EXPECT_EQ(offset(a), 6);
    EXPECT_FALSE(a->hasReacted());
    // The idle is still running here, so run() leaves it out and entry 0 is the first action after
    // it.
    const std::vector<int> started = run(a, 400, kEverywhere);
    // Also guards the indexing below.
    ASSERT_GE(started.size(), 4u);
    EXPECT_EQ(started[0], 10) << "the reaction once the idle ended";
    EXPECT_NE(started[1], 10) << "then an idle or a walk";
    EXPECT_EQ(started[2], 10) << "then the reaction again, still covered";
}

TEST_F(AnimalBushTest, BindsTheAnimalsSoundsToItsTriggersSkippingMinusOne) {
    // The place in the list is the trigger number: 61 goes to trigger 0, 65 to trigger 2, and -1
    // leaves trigger 1 unbound.
    WorldAnimal* a = animal(10, 10, 1, intList({61, -1, 65}));
    EXPECT_TRUE(a->getSprite()->hasTriggerCallBack(0));
    EXPECT_FALSE(a->getSprite()->hasTriggerCallBack(1));
    EXPECT_TRUE(a->getSprite()->hasTriggerCallBack(2));
    WorldAnimal* b = animal(10, 10, 1, intList({61}));
    // The count of 4 exceeds the single entry, so binding must stop at the end of the list.
    b->initSound(intList({61}), 4);
    EXPECT_TRUE(b->getSprite()->hasTriggerCallBack(0));
    EXPECT_FALSE(b->getSprite()->hasTriggerCallBack(1)) << "a count past the list binds nothing more";
}

TEST_F(AnimalBushTest, ABushPlaysTheAnimationItIsGiven) {
    auto* bush = engine::createAutoreleased<WorldBush>();
    ASSERT_TRUE(bush->instant());
    world_->addChild(bush);
    EXPECT_EQ(bush->getSprite()->getAnimeIndex(), 9);
    bush->setAnime(13);
    // Moves the animation on from its start, so that a restart by the second setAnime(13) would
    // show in the frame number.
    driver_.step(10);
    const int frame = bush->getSprite()->getPlayer()->getFrameNo();
    bush->setAnime(13);
    EXPECT_EQ(bush->getSprite()->getPlayer()->getFrameNo(), frame) << "the same animation is not restarted";
    bush->setAnime(14);
    EXPECT_EQ(bush->getSprite()->getAnimeIndex(), 14);
}

}  // namespace
}  // namespace worldtest
