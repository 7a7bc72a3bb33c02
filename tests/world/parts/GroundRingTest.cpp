// The ground ring: sliding at the walking and carrying speeds, snapping back by one block with the anchor
// groups rotated, jumps by whole blocks, and emptying the part anchors.
#include "anime/AnimeSprite.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

class GroundRingTest : public WorldTest {
protected:
    // Initialises the manager again, so a test case starts with unrotated orders and blocks at
    // their starting places.
    AnimeGround* ring() {
        GroundManager::getInstance()->init(world_);
        return GroundManager::getInstance()->getGround();
    }
    static float blockX(AnimeGround* g, int position) {
        return g->getBlockSprite(position)->getPlayer()->getPositionX();
    }
    // Reads either of two tables that undo each other: position to block, or block to position for
    // the anchor groups.
    static std::vector<int> orders(AnimeGround* g, bool groups) {
        std::vector<int> order;
        for (int i = 0; i < 7; ++i) order.push_back(groups ? g->getGroupOrder(i) : g->getBlockOrder(i));
        return order;
    }
    // Frames of the scene's order: update, then this frame's move; counts the snaps.
    static int walk(AnimeGround* g, int frames, int mode, bool left, float& moved) {
        // A snap is recognised by a changed block order, since the order rotates only then. The
        // caller sets moved to zero, as distance is added to it across calls.
        int snaps = 0;
        for (int i = 0; i < frames; ++i) {
            const float before = g->getFirstBlockX();
            g->update(kFrame, mode);
            moved += g->getFirstBlockX() - before;
            const std::vector<int> was = orders(g, false);
            left ? g->moveToLeft() : g->moveToRight();
            snaps += orders(g, false) != was;
        }
        return snaps;
    }
};

// One second on foot covers 700 px. The first snap comes after half a block, 240 px, and the next
// would need 720 px, so exactly one is expected. Carried, 200 px falls short of the first.
TEST_F(GroundRingTest, SlidesAtWalkingOrCarryingSpeedAndSnapsBackEveryBlock) {
    const struct {
        const char* what;
        int mode;
        bool left;
        float distance;
        int snaps;
    } cases[] = {
        {"on foot, walking left", 0, true, 700.0f, 1},
        {"on foot, walking right", 0, false, -700.0f, 1},
        {"carried, walking left", 1, true, 200.0f, 0},
    };
    for (const auto& c : cases) {
        AnimeGround* g = ring();
        float moved = 0.0f;
        // The first frame's update applies no speed yet; one more frame completes the second.
        const int snaps = walk(g, 61, c.mode, c.left, moved);
        // A snap drops the last frame's overshoot past the limit, at most one frame's slide.
        EXPECT_NEAR(moved + (c.left ? 480.0f : -480.0f) * snaps, c.distance, 700.0f / 60.0f) << c.what;
        EXPECT_EQ(snaps, c.snaps) << c.what;
    }
}

TEST_F(GroundRingTest, SnapsToWholeBlocksWhateverTheOvershoot) {
    AnimeGround* g = ring();
    float moved = 0.0f;
    // Runs single frames until the first snap. At 700/60 px a frame the 240 px limit is passed on
    // the 21st slide, at 245 px, and the extra 5 px must not survive in the positions checked
    // below.
    while (walk(g, 1, 0, true, moved) == 0) {
    }
    // Block positions count from the screen centre and anchor positions from its left edge, so the
    // two differ by half the width, cut to a whole pixel.
    const float half = std::trunc(visible_.width * 0.5f);
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(blockX(g, i), -1680.0f + 480.0f * i) << "block " << i;
        EXPECT_FLOAT_EQ(g->getAnchorNode(g->getGroupOrder(i), 5)->getPositionX(),
                        half - 1680.0f + 480.0f * i);
    }
    // Blocks and groups rotate in opposite directions, which keeps one table the inverse of the
    // other.
    EXPECT_EQ(orders(g, false), (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(orders(g, true), (std::vector<int>{6, 0, 1, 2, 3, 4, 5}));
}

TEST_F(GroundRingTest, JumpsByWholeBlocksAndSevenJumpsRestoreTheOrders) {
    const struct {
        bool left;
        std::vector<int> blocks;
        std::vector<int> groups;
    } cases[] = {{true, {1, 2, 3, 4, 5, 6, 0}, {6, 0, 1, 2, 3, 4, 5}},
                 {false, {6, 0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 0}}};
    for (const auto& c : cases) {
        AnimeGround* g = ring();
        // Goes through the manager, not the ring, so the forwarding is covered as well.
        auto jump = [&] {
            c.left ? GroundManager::getInstance()->Left() : GroundManager::getInstance()->Right();
        };
        jump();
        EXPECT_EQ(orders(g, false), c.blocks);
        EXPECT_EQ(orders(g, true), c.groups);
        for (int i = 0; i < 7; ++i) {
            // A jump from rest leaves the blocks at the resting places, -1440 to 1440, and only
            // the orders change.
            EXPECT_FLOAT_EQ(blockX(g, i), -1440.0f + 480.0f * i);
            for (int k = 0; k < 7; ++k)
                EXPECT_EQ(g->getGroupOrder(g->getBlockOrder(k)), k) << "orders are inverse";
        }
        // Starts at 1 because one jump is already done; six more make a full turn of seven.
        for (int i = 1; i < 7; ++i) jump();
        EXPECT_EQ(orders(g, false), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(orders(g, true), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    }
}

TEST_F(GroundRingTest, StopsAtTheNextUpdateAndMovesAgainOnTheNextMove) {
    AnimeGround* g = ring();
    float moved = 0.0f;
    walk(g, 5, 0, true, moved);
    g->stop();
    // Read after stop() but before the update, so the comparison would catch any slide that update
    // still applied.
    const float x = blockX(g, 0);
    g->update(kFrame, 0);
    EXPECT_FLOAT_EQ(blockX(g, 0), x);
    g->moveToLeft();
    // moveToLeft() only sets the speed; the slide of 700/60, about 11.7 px, happens in this
    // update.
    g->update(kFrame, 0);
    EXPECT_NEAR(blockX(g, 0) - x, 700.0f / 60.0f, 0.01f);
}

TEST_F(GroundRingTest, EmptiesThePartAnchorsAndKeepsThemInPlace) {
    AnimeGround* g = ring();
    const size_t rows = g->getNullParts().size();
    ASSERT_EQ(rows, 16u);
    const engine::Vec2 at = g->getPartAnchor(2, 7)->getPosition();
    // An anchor sits at its table row's position, raised by 3125.
    EXPECT_EQ(at, engine::Vec2(g->getNullParts()[7].posX, g->getNullParts()[7].posY + 3125.0f));
    // Puts a child under the same part in all seven groups, so that emptying just one group would
    // fail.
    for (int k = 0; k < 7; ++k) g->getPartAnchor(k, 3)->addChild(engine::Node::create());
    GroundManager::getInstance()->nullPartsDestroy();
    GroundManager::getInstance()->createNullParts();
    for (int k = 0; k < 7; ++k) EXPECT_EQ(g->getPartAnchor(k, 3)->getChildrenCount(), 0u);
    EXPECT_EQ(g->getPartAnchor(2, 7)->getPosition(), at);
    // Sixteen rows become 32, so code that walks the whole table must not take its size for the
    // number of anchors.
    EXPECT_EQ(g->getNullParts().size(), 2 * rows) << "the table is read again and appended";
}

TEST_F(GroundRingTest, GivesTheBlockMarksAtTheBlocksLeftEdges) {
    AnimeGround* g = ring();
    // No move has been asked for, so this update slides nothing and the marks are those of the
    // resting ring.
    g->update(kFrame, 0);
    // Physical position 3 lies under the screen centre: its left edge is half a block left of it.
    EXPECT_NEAR(g->getBlockMarkPosition(3).x, visible_.width * 0.5f - 240.0f, 0.01f);
    EXPECT_NEAR(g->getBlockMarkPosition(4).x - g->getBlockMarkPosition(3).x, 480.0f, 0.01f);
}

}  // namespace
}  // namespace worldtest
