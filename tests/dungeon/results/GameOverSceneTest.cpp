// The game-over screen: the dungeon's music stopped and the jingle played, the game-over animation with
// the avatar and the guardian on it, and a tap at any time marking the run lost and going on to the
// result screen once.
#include "dungeon/results/ResultTestSupport.h"

namespace resulttest {
namespace {

// Takes a run to the game-over scene with giveUp() and checks what the scene shows, plays and does
// on a tap. The tests set the shared record and parameters before giveUp(), since the scene is
// built from them, and clear the sound log first where they count sounds. The change to the result
// scene is then followed by polling the current scene id and by the fixture's count of created
// scenes.
class GameOverSceneTest : public ResultTest {};

TEST_F(GameOverSceneTest, ItStopsTheDungeonsMusicPlaysTheJingleAndShowsTheFiguresOnTheAnimation) {
    // Music has to be playing first, or the -1 below would not show that the scene stopped it.
    Kob_SoundManager::PlayMusic(5);
    clearSounds();
    // The selected unit picks the entry of guardianUnits: unit 1 has category 3, which must appear
    // as "piku_3" on the head part below.
    record()->selectedUnit = 1;
    param().guardianUnits[1].avatarCategoryId = 3;
    GameOverScene* over = giveUp({0, 30, 0, {}, {}, {}});
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(Kob_SoundManager::MusicNowPlaying, -1);
    EXPECT_EQ(playCount(GameOverScene::kGameOverSound), 1);
    AnimeSprite* anime = over->getGameOverSprite();
    ASSERT_NE(anime, nullptr);
    EXPECT_EQ(anime->getAnimeIndex(), 1);
    EXPECT_EQ(over->getAvatarSprite()->getAnimeIndex(), GameOverScene::kAvatarPose);
    EXPECT_EQ(over->getGuardianSprite()->getAnimeIndex(), GameOverScene::kGuardianPose);
    // The figures hang on the animation's parts.
    for (engine::Node* figure : {static_cast<engine::Node*>(over->getAvatarSprite()),
                                 static_cast<engine::Node*>(over->getGuardianSprite())}) {
        bool onAnime = false;
        // Climbs the whole parent chain, so a figure passes at whatever depth it hangs below the
        // animation.
        for (engine::Node* n = figure->getParent(); n; n = n->getParent()) onAnime = onAnime || n == anime;
        EXPECT_TRUE(onAnime);
    }
    EXPECT_EQ(over->getGuardianSprite()->getPlayer()->getPartCell("piku_head").map, "piku_3")
        << "the unit's armour";
}

TEST_F(GameOverSceneTest, ATapAtAnyTimeMarksTheRunLostAndChangesToTheResultOnce) {
    struct Case {
        const char* when;
        int framesBefore;
    };
    for (const Case c : {Case{"while the animation plays", 1}, Case{"after it", 200}}) {
        SCOPED_TRACE(c.when);
        // Reset in each pass, so the 1 checked later is set by this pass and not left from the one
        // before.
        record()->gameResultType = 0;
        GameOverScene* over = giveUp({0, 30, 0, {}, {}, {}});
        ASSERT_NE(over, nullptr);
        driver().step(c.framesBefore);
        EXPECT_EQ(currentId(), kGameOverScene) << "it waits for a tap";
        // The creation count carries over from one case to the next, so the check is made against
        // this starting value.
        const int made = created_[kResultScene];
        driver().tap(Vec2(100.0f, 200.0f));
        // A second tap straight after the first must not start another change: just one more
        // result scene may be created, and the stack must hold a single scene.
        driver().tap(Vec2(600.0f, 1200.0f));
        ASSERT_TRUE(waitUntil([] { return currentId() == kResultScene; }));
        EXPECT_EQ(record()->gameResultType, 1);
        EXPECT_EQ(created_[kResultScene], made + 1);
        EXPECT_EQ(SceneManager::getInstance()->sceneStack.size(), 1u) << "the result replaces it";
        // Lets outstanding work finish before the next pass starts another run.
        ASSERT_TRUE(waitIdle());
    }
}

TEST_F(GameOverSceneTest, TheGameOverSceneIsSceneNine) {
    engine::Scene* scene = SceneManager::switchScene(kGameOverScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildren().size(), 2u);
    EXPECT_NE(dynamic_cast<GameOverScene*>(scene->getChildren()[1]), nullptr);
    EXPECT_STREQ(SceneManager::getSceneClassName(kGameOverScene), "GameOverScene");
}

}  // namespace
}  // namespace resulttest
