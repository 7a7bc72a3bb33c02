// The splash and opening scenes from the application's launch: the stored volumes, the one-second logo
// that taps do not shorten, and the opening that gives way to the title once, at its end or at a tap.
#include "anime/AnimeSprite.h"
#include "startup/OpeningScene.h"
#include "startup/support/StartupTestSupport.h"

namespace {

using startuptest::StartupTest;

// Launches inside each test and not in a shared SetUp, because the volume test has to write its
// settings before the application starts.
class SplashOpeningTest : public StartupTest {
protected:
    // Counts the log lines that match the title's init line exactly, each match adding 1. The log
    // is not cleared between scene changes, so the number is a running total for the test.
    int titleBuilds() const {
        int n = 0;
        for (const std::string& line : driver_->getLogLines()) n += line == "-- TitleScene init --";
        return n;
    }
};

TEST_F(SplashOpeningTest, TheSplashAppliesTheStoredVolumesAndMutes) {
    struct Case {
        const char* name;
        std::function<void(engine::UserDefault*)> store;
        float music;
        float sound;
    };
    // A stored step is a tenth of the volume, so 3 gives 0.3 and 10 gives 1.0. A mute wins over
    // its step: music at 8 still plays at 0. Steps beyond the range are held at its ends, 40 at
    // 1.0 and -3 at 0.0, and with nothing stored both volumes are 0.5.
    const Case cases[] = {
        {"nothing stored", [](engine::UserDefault*) {}, 0.5f, 0.5f},
        {"music muted",
         [](engine::UserDefault* s) {
             s->setBoolForKey("isMuteBgm", true);
             s->setIntegerForKey("volumeBgm", 8);
             s->setIntegerForKey("volumeSound", 3);
         },
         0.0f, 0.3f},
        {"sound muted",
         [](engine::UserDefault* s) {
             s->setIntegerForKey("volumeBgm", 10);
             s->setBoolForKey("isMuteSound", true);
         },
         1.0f, 0.0f},
        {"steps out of range",
         [](engine::UserDefault* s) {
             s->setIntegerForKey("volumeBgm", 40);
             s->setIntegerForKey("volumeSound", -3);
         },
         1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters. The old run ends and its settings object goes before the file is
        // deleted. Asking for the path creates a new object, which is destroyed too, so the case
        // writes into settings read after the deletion.
        shutDown();
        engine::UserDefault::destroyInstance();
        std::filesystem::remove(engine::UserDefault::getInstance()->getFilePath());
        engine::UserDefault::destroyInstance();
        c.store(engine::UserDefault::getInstance());
        launch();
        EXPECT_EQ(currentId(), 1);
        EXPECT_NEAR(Kob_SoundManager::GetVolumeMusic(), c.music, 1e-6);
        EXPECT_NEAR(Kob_SoundManager::GetVolumeSound(), c.sound, 1e-6);
    }
}

TEST_F(SplashOpeningTest, TapsOnTheSplashChangeNothingAndTheOpeningComesAfterOneSecond) {
    launch();
    ASSERT_NE(PlayerManager::getInstance()->player, nullptr) << "the splash made the player record";
    // Five taps spread over 25 frames must leave scene 1 in place. The time check below then shows
    // that the taps did not bring the opening forward.
    for (int i = 0; i < 5; ++i) {
        tapScreen();
        driver_->step(5);
    }
    EXPECT_EQ(currentId(), 1);
    ASSERT_TRUE(waitUntil([] { return currentId() == 3; }));
    EXPECT_NEAR(driver_->getTime(), 1.0, 0.05);
}

TEST_F(SplashOpeningTest, TheOpeningGivesWayToTheTitleOnceAtItsEndOrAtTheFirstOfTwoQuickTaps) {
    launch();
    ASSERT_TRUE(waitForScene(3));
    // Both taps go out before the test waits for the title, so the second may reach an opening
    // that is already leaving.
    driver_->tap(engine::Vec2(100.0f, 100.0f));
    driver_->tap(engine::Vec2(600.0f, 900.0f));
    ASSERT_TRUE(waitForScene(2));
    // Gives a second title request time to show up in the log before the count is taken.
    driver_->step(60);
    EXPECT_EQ(titleBuilds(), 1) << "two taps ask for the title once";

    // Untouched, the opening plays to its end and the title follows.
    SceneManager::getInstance()->changeScene(3, SceneManager::REPLACE);
    ASSERT_TRUE(waitForScene(3));
    auto* opening = dynamic_cast<OpeningScene*>(current());
    ASSERT_NE(opening, nullptr);
    EXPECT_TRUE(opening->getCanSkip());
    EXPECT_EQ(opening->getOpeningAnime()->getAnimeIndex(), 1);
    ASSERT_TRUE(waitForScene(2));
    // The total includes the title reached by tapping, so this second run adds exactly one.
    EXPECT_EQ(titleBuilds(), 2);
}

TEST_F(SplashOpeningTest, TheTitlesIdleReturnPlaysTheOpeningAgainFromAClearedAnimationRegistry) {
    launch();
    // No taps are sent in this test: the opening runs out, the title follows, and the title
    // returns to the opening by itself.
    ASSERT_TRUE(waitForScene(3));
    ASSERT_TRUE(waitForScene(2));
    ASSERT_TRUE(waitForScene(3)) << "ten idle seconds on the title";
    auto* opening = dynamic_cast<OpeningScene*>(current());
    ASSERT_NE(opening, nullptr);
    // The title's sprites were given back: every registered sprite stands in the opening's tree.
    const auto& sprites = AnimeManager::getInstance()->getSpriteList();
    // Finding the opening's own sprite first proves that the list is not empty. An empty list
    // would let the loop below pass without checking anything.
    EXPECT_NE(std::find(sprites.begin(), sprites.end(), opening->getOpeningAnime()), sprites.end());
    // Climbs from each sprite through its parents until it meets the opening or runs out. A sprite
    // outside this tree ends at null, which differs from the opening and fails.
    for (AnimeSprite* sprite : sprites) {
        const engine::Node* node = sprite;
        while (node && node != opening) node = node->getParent();
        EXPECT_EQ(node, opening) << "a sprite of an earlier scene is still registered";
    }
}

}  // namespace
