/*
 * Launches GameApplication on a test driver and checks what can be observed from outside: the
 * design resolution, the order in which services start, the scene that runs, and the reactions to
 * backgrounding and to URLs. Evidence comes from the platform fakes' journal, the log, the audio
 * journal and the state of singletons such as SceneManager and GameManager. Those outlive a single
 * launch, so tests clear a record before the action they measure. Launching steps no frame by
 * itself, so a test that looks at the running scene steps the driver first.
 */
#include "Util/GameApplication.h"

#include "Util/GLViewUtil.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "dungeon/GameManager.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scene.h"
#include "util/support/FrameTestSupport.h"

using engine::Size;
using engine::testing::Driver;

namespace {

// Tests may launch several times or not at all, so endGame() also runs where no application has
// been started.
class GameApplicationTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        useClosedGameServer();
        // The background test compares this list as a whole, so an entry left by an earlier test
        // would make it fail.
        GameManager::getInstance()->pauseRequests.clear();
    }

    void TearDown() override {
        endGame();
        FrameTest::TearDown();
    }

    // Returns what the driver's launch gives back; callers assert it is not null before going on.
    // The default frame has the design's own shape, 750 x 1334.
    GameApplication* launch(Size frame = {750.0f, 1334.0f}) {
        Driver::Options options;
        options.frameSize = frame;
        return driver(options).launch<GameApplication>();
    }

    static SceneManager* scenes() { return SceneManager::getInstance(); }
    static engine::GLView* view() { return engine::Director::getInstance()->getOpenGLView(); }
};

TEST_F(GameApplicationTest, LaunchFitsTheDesignWidthToEveryScreenShape) {
    struct Case {
        Size frame;
        float height;
    };
    // The width stays 750 and the height follows the frame: 1920 * 750 / 1080 = 1333.33, 1440 *
    // 750 / 720 = 1500, 2048 * 750 / 1536 = 1000. Keep the 750 x 1334 row last, because the exact
    // check after the loop reads the view that the last launch left.
    const Case cases[] = {
        {{1080.0f, 1920.0f}, 1333.3334f},
        {{720.0f, 1440.0f}, 1500.0f},
        {{1536.0f, 2048.0f}, 1000.0f},
        {{750.0f, 1334.0f}, 1334.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        // Ends the game of the previous row, so each frame size goes through a complete launch of
        // its own.
        endGame();
        ASSERT_NE(launch(c.frame), nullptr);
        Size design = view()->getDesignResolutionSize();
        EXPECT_EQ(design.width, 750.0f);
        EXPECT_NEAR(design.height, c.height, 0.001f);
        // NO_BORDER fills the screen and crops when the shapes differ. Here both scales agree, for
        // example 1080 / 750 = 1.44 and 1920 / 1333.33 = 1.44, so there is nothing to crop.
        EXPECT_EQ(view()->getResolutionPolicy(), engine::ResolutionPolicy::NO_BORDER);
        // Nothing of the design area is cut off: the visible area is the whole design.
        EXPECT_NEAR(view()->getVisibleSize().height, c.height, 0.01f);
    }
    // The exact case is exact, not merely near.
    EXPECT_EQ(view()->getDesignResolutionSize().height, 1334.0f);
}

TEST_F(GameApplicationTest, EachFitTypeKeepsOneSideAndTheOtherFollowsTheScreen) {
    // Before any design resolution is set the visible size is the screen's frame.
    struct Case {
        Size frame;
        Size keepWidth;   // calcFit..., type 0
        Size keepHeight;  // calcFit..., type 1
        Size chosen;      // getFit..., type 0
    };
    // Keeping the height gives 1080 * 1334 / 1920 = 750.375 and 720 * 1334 / 1440 = 667. With type
    // 0 the chosen size is the candidate that falls below 750 x 1334 on neither side, which is why
    // 667 x 1334 gives way to 750 x 1500.
    const Case cases[] = {
        // Wider than the design's aspect: getFit... keeps the height.
        {{1080.0f, 1920.0f}, {750.0f, 1333.3334f}, {750.375f, 1334.0f}, {750.375f, 1334.0f}},
        // Taller: it keeps the width.
        {{720.0f, 1440.0f}, {750.0f, 1500.0f}, {667.0f, 1334.0f}, {750.0f, 1500.0f}},
        {{750.0f, 1334.0f}, {750.0f, 1334.0f}, {750.0f, 1334.0f}, {750.0f, 1334.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        // Drops the previous row's driver before the next one is built with another frame.
        driver_.reset();
        Driver::Options options;
        options.frameSize = c.frame;
        // Runs a bare scene instead of GameApplication, whose launch would set a design resolution
        // and so change the visible size these functions start from.
        driver(options).runScene(engine::Scene::create());
        const std::pair<Size, Size> results[] = {
            {GLViewUtil::calcFitDesignResolutionSize(750, 1334, GLViewUtil::FIT_WIDTH, 1.0f), c.keepWidth},
            {GLViewUtil::calcFitDesignResolutionSize(750, 1334, GLViewUtil::FIT_HEIGHT, 1.0f), c.keepHeight},
            {GLViewUtil::getFitDesignResolutionSize(750, 1334, GLViewUtil::FIT_WIDTH, 1.0f), c.chosen},
            // With fit type 1 the width-keeping size comes back.
            {GLViewUtil::getFitDesignResolutionSize(750, 1334, GLViewUtil::FIT_HEIGHT, 1.0f), c.keepWidth},
        };
        for (const auto& [got, expected] : results) {
            EXPECT_NEAR(got.width, expected.width, 0.001f);
            EXPECT_NEAR(got.height, expected.height, 0.001f);
        }
    }
    // The scale applies to the kept side and to the derived one alike (the last screen is 750 x 1334).
    Size scaled = GLViewUtil::calcFitDesignResolutionSize(375, 667, GLViewUtil::FIT_WIDTH, 2.0f);
    // The kept side is 375 * 2 = 750, and the derived one is 750 * 1334 / 750 = 1334.
    EXPECT_EQ(scaled.width, 750.0f);
    EXPECT_NEAR(scaled.height, 1334.0f, 0.001f);
}

TEST_F(GameApplicationTest, LaunchBringsTheServicesUpInOrderAndRunsTheSplashScene) {
    ASSERT_NE(launch(), nullptr);

    // The platform sessions first, in the launch order, each reaching its piece.
    const std::vector<std::string> firstCalls = {
        "share.init",    "facebook.init", "host.QIROSetPushServerUrlInJava",
        "games.init",    "ads.init",      "ads.cache",
        "purchase.init", "broadcast.init"};
    const std::vector<std::string> calls = fakes_.journal().calls();
    // Holds the position of the last call matched. std::find gives the first occurrence, so later
    // repeats of a call do not disturb the order check.
    size_t previous = 0;
    for (const std::string& call : firstCalls) {
        auto it = std::find(calls.begin(), calls.end(), call);
        ASSERT_NE(it, calls.end()) << call << " never reached its platform piece";
        size_t at = static_cast<size_t>(it - calls.begin());
        // Not a strict comparison, because the first call may sit at index 0, which is also the
        // starting value. The names differ, so two of them cannot share a position.
        EXPECT_GE(at, previous) << call << " came before the step it follows";
        previous = at;
    }
    EXPECT_EQ(fakes_.journal().find("ads", "cache").at(0).args, std::vector<std::string>{"gameover"});
    EXPECT_EQ(fakes_.journal().count("purchase", "init"), 1u);

    // Then the loaders, the scene manager last.
    const char* markers[] = {"-- PreLoadSounds -- ", "-- Anime Manager Init -- ", "-- Ui Manager Init -- ",
                             "-- String Manager Init -- ", "-- Scene Manager Init -- "};
    // Starts below every valid index, so a marker on the very first log line still passes the
    // strict comparison.
    int last = -1;
    for (const char* marker : markers) {
        int at = logIndex(marker);
        ASSERT_GE(at, 0) << "no \"" << marker << "\"";
        EXPECT_GT(at, last) << "\"" << marker << "\" out of order";
        last = at;
    }

    engine::Director* director = engine::Director::getInstance();
    EXPECT_EQ(director->getProjection(), engine::Director::Projection::_2D);
    EXPECT_FALSE(director->isDepthTest());
    EXPECT_FALSE(director->isDisplayStats());
    // One sixtieth of a second as a float, that is 60 frames a second.
    EXPECT_EQ(director->getAnimationInterval(), 0.016666668f);
    EXPECT_EQ(Kob_SoundManager::GetVolumeMusic(), 0.5f);
    EXPECT_EQ(Kob_SoundManager::GetVolumeSound(), 0.5f);
    EXPECT_EQ(engine::GLView::getGLContextAttrs().depthBits, 24);
    EXPECT_EQ(engine::GLView::getGLContextAttrs().stencilBits, 8);

    driver_->step();
    EXPECT_EQ(scenes()->currentSceneId, 1);
    ASSERT_NE(driver_->getScene(), nullptr);
    const auto& children = driver_->getScene()->getChildren();
    // Guards the index below: the splash layer is expected as the second child, not the first.
    ASSERT_GE(children.size(), 2u);
    EXPECT_EQ(children[1]->getDescription(), "SplashScene");
}

TEST_F(GameApplicationTest, TheSessionsHooksReachTheSceneManagerAndTheMusic) {
    ASSERT_NE(launch(), nullptr);
    SessionHooks& hooks = SessionHooks::getInstance();
    hooks.changeScene(3, SceneManager::REPLACE);
    // No frame is stepped in between, so the id has to change within the hook call itself.
    EXPECT_EQ(scenes()->currentSceneId, 3);

    Kob_SoundManager::PlayMusic(1);
    // Cleared after the music starts, so the journal holds just the pause and the resume, and the
    // count of 2 is exact.
    engine::AudioEngine::getInstance()->clearJournal();
    hooks.pauseMusic();
    hooks.resumeMusic();
    ASSERT_EQ(audioCalls().size(), 2u);
    EXPECT_EQ(audioCalls()[0].op, engine::AudioEngine::Op::PAUSE_MUSIC);
    EXPECT_EQ(audioCalls()[1].op, engine::AudioEngine::Op::RESUME_MUSIC);

    // Replies and tables through the game's own readers.
    EXPECT_EQ(hooks.convertToValueMap("{\"a\":[1,{\"b\":\"c\"}]}").at("a").asVariantList().size(), 2u);
    EXPECT_FALSE(hooks.loadCsv("csv/localAccessUrlTable.csv").empty());
}

TEST_F(GameApplicationTest, BackgroundPausesTheRunOnlyInTheDungeon) {
    ASSERT_NE(launch(), nullptr);
    engine::Director* director = engine::Director::getInstance();

    // Still in the first scene: the frames stop, but no pause request reaches GameManager.
    driver_->enterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(GameManager::getInstance()->pauseRequests.empty());
    driver_->enterForeground();
    EXPECT_TRUE(director->isAnimating());

    scenes()->changeScene(7, SceneManager::REPLACE);
    driver_->enterBackground();
    EXPECT_FALSE(director->isAnimating());
    // Exactly one request, and it asks for a pause. Scene id 7 is the dungeon here.
    EXPECT_EQ(GameManager::getInstance()->pauseRequests, std::vector<bool>{true});
    // Coming back only restarts the frames; the run stays paused until the player resumes it.
    driver_->enterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(GameManager::getInstance()->pauseRequests, std::vector<bool>{true});
}

TEST_F(GameApplicationTest, OpenUrlReturnsToTheTitleOnLoginAndOpensOnlyWebAddresses) {
    GameApplication* app = launch();
    ASSERT_NE(app, nullptr);
    scenes()->changeScene(5, SceneManager::REPLACE);
    scenes()->changeScene(10, SceneManager::GO_TO);
    // Two entries on the stack make the later return to the title visible: the id goes from 10 to
    // 2 and the depth from 2 to 1.
    ASSERT_EQ(scenes()->sceneStack.size(), 2u);

    struct Case {
        const char* url;
        bool opened;
    };
    // The first three rows pin the login match to the exact lower-case word, without prefix or
    // suffix. The middle rows show that "http" anywhere in the text is enough to open it, while an
    // ftp address or an empty string opens nothing.
    const Case cases[] = {
        {"Login", false},
        {"login2", false},
        {" login", false},
        {"https://www.example.jp/terms", true},
        {"see http in the middle", true},
        {"ftp://example.jp", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        engine::UrlOpener::getInstance()->clear();
        // True comes back even when nothing was opened, so the result does not tell whether a
        // browser was asked for; the opener's list does.
        EXPECT_TRUE(app->openURL(c.url));
        EXPECT_EQ(engine::UrlOpener::getInstance()->getOpenedUrls(),
                  c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        // None of these rows may change the scene. The real "login" has to come after the loop,
        // since it leaves scene 10.
        EXPECT_EQ(scenes()->currentSceneId, 10);
    }

    engine::UrlOpener::getInstance()->clear();
    EXPECT_TRUE(app->openURL("login"));
    EXPECT_EQ(scenes()->currentSceneId, 2);
    EXPECT_EQ(scenes()->sceneStack.size(), 1u);
    EXPECT_TRUE(engine::UrlOpener::getInstance()->getOpenedUrls().empty());
    // The id has already changed; the frame lets the title scene become the running one before its
    // layer is read.
    driver_->step();
    EXPECT_EQ(driver_->getScene()->getChildren().at(1)->getDescription(), "TitleScene");
}

}  // namespace
