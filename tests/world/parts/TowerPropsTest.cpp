// Towers and signboards: standing, building and smoking, each animation ending by itself.
#include "anime/AnimeSprite.h"
#include "world/parts/WorldSignboard.h"
#include "world/parts/WorldTower.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

// Drives a tower and a signboard frame by frame through the animations they play on request, and
// checks that each falls back to its standing animation without a further call. The parts are put
// under the fixture's world layer, an action is started, and the driver is stepped first to a
// point inside the animation or straight past its end.
class TowerPropsTest : public WorldTest {};

TEST_F(TowerPropsTest, ATowerBuildsOnceAndStandsAgain) {
    const struct {
        std::vector<int> animes;
        int standing;
        // A list with no second animation has nothing to switch to: {46} keeps showing 46 while
        // building, and an empty list stays at index 0.
        int duringBuild;
    } cases[] = {{{45, 59}, 45, 59}, {{46}, 46, 46}, {{}, 0, 0}};
    for (const auto& c : cases) {
        auto* tower = engine::createAutoreleased<WorldTower>();
        ASSERT_TRUE(tower->instant(c.animes));
        world_->addChild(tower);
        EXPECT_EQ(tower->getSprite()->getAnimeIndex(), c.standing);
        tower->actionBuilding();
        EXPECT_EQ(tower->getSprite()->getAnimeIndex(), c.duringBuild) << c.animes.size() << " animations";
        driver_.step(20);
        EXPECT_EQ(tower->getSprite()->getAnimeIndex(), c.duringBuild);
        // Frame 20 is still inside the building play; 20 + 15 = 35 frames are past its end.
        driver_.step(15);
        EXPECT_EQ(tower->getSprite()->getAnimeIndex(), c.standing)
            << "standing again after the building play";
    }
}

TEST_F(TowerPropsTest, TheSignboardsSmokeGoesWhenItsAnimationEnds) {
    auto* board = engine::createAutoreleased<WorldSignboard>();
    ASSERT_TRUE(board->instant());
    world_->addChild(board);
    AnimeSprite* sprite = board->getSprite();
    EXPECT_EQ(sprite->getAnimeIndex(), 27);
    // Counted before the smoke exists, so the last check shows a leftover smoke sprite as a higher
    // number.
    const size_t registered = AnimeManager::getInstance()->getSpriteList().size();
    board->actionMove();
    board->actionSmoke();
    engine::Node* smokePart = sprite->getPlayer()->getPartSprite("smoke");
    ASSERT_NE(smokePart, nullptr);
    EXPECT_EQ(smokePart->getChildrenCount(), 1u);
    EXPECT_EQ(board->getChildrenCount(), 2u) << "the sprite and the smoke over it";
    EXPECT_EQ(sprite->getAnimeIndex(), 28);
    driver_.step(35);
    EXPECT_EQ(smokePart->getChildrenCount(), 0u);
    EXPECT_EQ(board->getChildrenCount(), 1u);
    EXPECT_EQ(sprite->getAnimeIndex(), 27);
    EXPECT_EQ(AnimeManager::getInstance()->getSpriteList().size(), registered) << "smoke sprites given back";
}

}  // namespace
}  // namespace worldtest
