/*
 * Checks the effects played over a running scene: pooled magic and screen effects, one-shot
 * effects that remove themselves, and effects that move to a target. SetUp writes and loads a
 * catalogue and runs a scene with two layers. Tests that need the effect manager call its init
 * with those layers, start effects and step the driver until they end, so animation lengths in
 * frames decide when a check holds. init registers eight pool sprites with AnimeManager; a newly
 * made effect is therefore found at the back of its sprite list, and counts are compared with
 * those taken before.
 */
#include "anime/EffectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anime/AnimTestPackage.h"
#include "anime/AnimeEffect.h"
#include "anime/AnimeManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"

using animtest::AnimationSpec;
using animtest::ListRow;
using animtest::projectJson;
using engine::Vec2;
using Strings = std::vector<std::string>;

namespace {

// A catalogue of 86 rows in which only the effect manager's four projects are effects:
//   20 "fxui" and 82 "fxblock": animations 0 to 2 of 10 frames;
//   84 "fxmagic": animations 0 to 12, 40 frames each except 0 (8) and 4 (10), triggers 0, 1, 2 on
//      frames 1, 2, 3;
//   85 "fxscreen": animations 0 to 3; 3 has 30 frames with trigger 0 on frame 2 and trigger 1 on frame 5.
// All run at 60 fps: one animation frame per stepped frame.
class EffectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The global list is loaded first, so a row's index is its animation id. 86 rows are
        // needed for id 85 to exist; the rows not replaced below share one dummy project.
        std::vector<ListRow> rows(86, ListRow{"dummy"});
        rows[20] = {"fxui", "none", 1};
        rows[82] = {"fxblock", "none", 1};
        rows[84] = {"fxmagic", "none", 1};
        rows[85] = {"fxscreen", "none", 1};
        package_.write("csv/ssbpListGlobal.csv", animtest::listCsv(rows));
        addProject("dummy", {{"dummy/a", 10, {}}});
        addProject("fxui", {{"fxui/a0", 10, {}}, {"fxui/a1", 10, {}}, {"fxui/a2", 10, {}}});
        addProject("fxblock", {{"fxblock/a0", 10, {}}, {"fxblock/a1", 10, {}}, {"fxblock/a2", 10, {}}});
        std::vector<AnimationSpec> magic;
        // Thirteen animations reach far enough for magic 3, level 1, which is animation 11, and
        // leave magic 5, level 2, which is animation 18, outside. The entry {2, 1, "trigger"}
        // means trigger 1 on frame 2.
        for (int k = 0; k <= 12; ++k) {
            magic.push_back({"fxmagic/a" + std::to_string(k),
                             k == 0   ? 8
                             : k == 4 ? 10
                                      : 40,
                             {{1, 0, "trigger"}, {2, 1, "trigger"}, {3, 2, "trigger"}}});
        }
        addProject("fxmagic", magic);
        addProject("fxscreen", {{"fxscreen/a0", 10, {}},
                                {"fxscreen/a1", 20, {}},
                                {"fxscreen/a2", 20, {}},
                                {"fxscreen/a3", 30, {{2, 0, "trigger"}, {5, 1, "trigger"}}}});
        AnimeManager::getInstance()->init();

        scene_ = engine::Scene::create();
        gameLayer_ = engine::Layer::create();
        uiLayer_ = engine::Layer::create();
        scene_->addChild(gameLayer_);
        scene_->addChild(uiLayer_);
        driver_.runScene(scene_);
        driver_.step();
    }

    // Names go to the project and to the name list in the same order, so the number passed to an
    // effect is the index of its animation in this vector.
    void addProject(const std::string& file, const std::vector<AnimationSpec>& animations) {
        Strings names;
        for (const AnimationSpec& a : animations) names.push_back(a.name);
        package_.write("res/ssbp/" + file + ".ssbp", projectJson({"ray_01"}, "", animations));
        package_.write("res/csv/ssbpAnime/" + file + ".csv", animtest::nameList(names));
    }

    EffectManager* effects() { return EffectManager::getInstance(); }
    static std::string playing(const AnimeSprite* sprite) { return sprite->getPlayer()->getPlayAnimeName(); }

    // The sound effects played since the last clear, by file name.
    static Strings sounds() {
        Strings files;
        for (const auto& call : engine::AudioEngine::getInstance()->getJournal()) {
            // Keeps the text after the last slash. Without a slash rfind gives npos, and npos + 1
            // wraps to 0, so the whole path is kept.
            if (call.op == engine::AudioEngine::Op::PLAY_EFFECT)
                files.push_back(call.path.substr(call.path.rfind('/') + 1));
        }
        return files;
    }
    // Steps frames as the scene base does, with the per-frame reset of the sound limit.
    void stepFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Reset before the step, so that a sound triggered in this frame is not held back by
            // those of earlier frames.
            Kob_SoundManager::ResetSoundEffectsNum();
            driver_.step();
        }
    }

    engine::testing::Driver driver_;
    animtest::TempPackage package_;
    engine::Scene* scene_ = nullptr;
    engine::Layer* gameLayer_ = nullptr;
    engine::Layer* uiLayer_ = nullptr;
};

TEST_F(EffectManagerTest, InitBuildsBothPoolsHiddenOnTheRunsLayers) {
    effects()->init(gameLayer_, uiLayer_, 40.0f);
    EXPECT_TRUE(driver_.hasLogLine("-- EffectManager init --"));
    EXPECT_EQ(effects()->getUiOffsetY(), 40.0f);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const Vec2 centre(visible.width * 0.5f, visible.height * 0.5f);
    for (int k = 0; k < EffectManager::kPoolSize; ++k) {
        SCOPED_TRACE("pool sprite " + std::to_string(k));
        AnimeEffect* game = effects()->getGameEffect(k);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getParent(), gameLayer_);
        EXPECT_EQ(game->getLocalZOrder(), -1400);
        EXPECT_EQ(game->getGlobalZOrder(), -1400.0f);
        EXPECT_FALSE(game->isVisible());
        EXPECT_FALSE(game->isPlaying());
        EXPECT_EQ(game->getPosition(), centre);
        AnimeEffect* ui = effects()->getUiEffect(k);
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(ui->getParent(), uiLayer_);
        EXPECT_EQ(ui->getTag(), k);
        EXPECT_EQ(ui->getLocalZOrder(), -1100);
        EXPECT_EQ(ui->getPlayer()->getGlobalZOrder(), 10.0f);
        EXPECT_FALSE(ui->isVisible());
        EXPECT_EQ(ui->getPosition(), centre);
    }
    EXPECT_EQ(AnimeManager::getInstance()->getSpriteList().size(), 8u);

    // Every run gets fresh pools on its own layers.
    AnimeEffect* before = effects()->getGameEffect(0);
    // The second init gets a different game layer, so the parent check shows that the new pool
    // belongs to it. The old sprite is compared as an address and not dereferenced.
    engine::Layer* nextGame = engine::Layer::create();
    scene_->addChild(nextGame);
    effects()->init(nextGame, uiLayer_, 0.0f);
    EXPECT_NE(effects()->getGameEffect(0), before);
    EXPECT_EQ(effects()->getGameEffect(0)->getParent(), nextGame);
}

// Uses an effect sprite directly, without the effect manager. The first argument of set is the
// animation. With two arguments it plays once; a third argument of 0 makes it play on without end.
TEST_F(EffectManagerTest, AnEffectSpritePlaysOnceOrEndlessly) {
    auto* effect = dynamic_cast<AnimeEffect*>(AnimeManager::getInstance()->createAnime(82, 0));
    ASSERT_NE(effect, nullptr);
    scene_->addChild(effect);
    EXPECT_EQ(effect->getPartCount(), 0);
    EXPECT_EQ(playing(effect), "");  // nothing starts before set()

    // fxblock has animations 0 to 2, so 3 is the first past the end. Both forms of set must ignore
    // such a number.
    for (int bad : {3, -1}) {
        effect->set(bad, 0);
        effect->set(bad, 0, 0);
        EXPECT_FALSE(effect->isPlaying()) << bad;
    }
    // Hidden first, so the check below shows that set itself makes the sprite visible.
    effect->setVisible(false);
    effect->set(1, 0);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(playing(effect), "fxblock/a1");
    driver_.step(10);  // the end of its one play stops and hides it
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_FALSE(effect->isVisible());
    EXPECT_FALSE(effect->getPlayer()->isPlaying());

    effect->set(2, 0, 0);
    // 35 frames are three full passes of the 10-frame animation and half of a fourth, so a sprite
    // that stopped after one pass would fail here.
    driver_.step(35);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_TRUE(effect->isVisible());
    EXPECT_TRUE(effect->getPlayer()->isPlaying());
}

TEST_F(EffectManagerTest, AFifthMagicIsDroppedAndTheNextTakesTheFreedSprite) {
    effects()->init(gameLayer_, uiLayer_, 0.0f);
    // Magic animations 1, 2, 4 and 5; animation 4 (magic 1, level 0) is the short one, on sprite 2.
    const int magics[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // The expected animation number is magic * 3 + level + 1: magic 1, level 0 gives 4 and magic
    // 1, level 1 gives 5. The tile offset is added to the base point: 100 + 2 * 106 = 312 and 200
    // - 1 * 106 = 94.
    for (const auto& m : magics) effects()->setMagicEffect(m[0], m[1], Vec2(100, 200), Vec2(2, -1), nullptr);
    const Strings started = {"fxmagic/a1", "fxmagic/a2", "fxmagic/a4", "fxmagic/a5"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("pool sprite " + std::to_string(k));
        AnimeEffect* sprite = effects()->getGameEffect(k);
        EXPECT_TRUE(sprite->isPlaying());
        EXPECT_TRUE(sprite->isVisible());
        EXPECT_EQ(playing(sprite), started[static_cast<size_t>(k)]);
        EXPECT_EQ(sprite->getPosition(), Vec2(312, 94));  // 106 pixels per tile
    }
    effects()->setMagicEffect(2, 0, Vec2(0, 0), Vec2(0, 0), nullptr);  // all four busy: dropped
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(playing(effects()->getGameEffect(k)), started[static_cast<size_t>(k)]);

    // Ten frames end animation 4 on sprite 2. The other three run for 40 frames and stay busy, so
    // sprite 2 is the one free place, and magic 2, level 1 starts there as animation 2 * 3 + 1 + 1
    // = 8.
    driver_.step(10);
    AnimeEffect* freed = effects()->getGameEffect(2);
    EXPECT_FALSE(freed->isPlaying());
    EXPECT_FALSE(freed->isVisible());
    EXPECT_TRUE(driver_.hasLogLine("--MAGIC_EFFECT_END--"));
    effects()->setMagicEffect(2, 1, Vec2(0, 0), Vec2(0, 0), nullptr);
    EXPECT_EQ(playing(freed), "fxmagic/a8");
    EXPECT_TRUE(freed->isPlaying());
    for (int k : {0, 1, 3}) EXPECT_EQ(playing(effects()->getGameEffect(k)), started[static_cast<size_t>(k)]);
}

TEST_F(EffectManagerTest, MagicSoundsFollowTheMagicAndNotThePoolSpritesPast) {
    effects()->init(gameLayer_, uiLayer_, 0.0f);
    engine::AudioEngine::getInstance()->clearJournal();

    // Triggers 0, 1 and 2 on frames 1 to 3 play the three sounds of magic 3 in order. The full 40
    // frames are stepped so that the next magic gets sprite 0 again.
    effects()->setMagicEffect(3, 1, Vec2(0, 0), Vec2(0, 0), nullptr);
    EXPECT_EQ(playing(effects()->getGameEffect(0)), "fxmagic/a11");
    stepFrames(40);  // plays to its end and frees sprite 0
    EXPECT_EQ(sounds(), (Strings{"se_magic_mizore_1.wav", "se_magic_mizore_2.wav", "se_magic_mizore_3.wav"}));
    ASSERT_FALSE(effects()->getGameEffect(0)->isPlaying());

    // Magic 1 on the same sprite plays none of magic 3's sounds; magic 0 has two.
    engine::AudioEngine::getInstance()->clearJournal();
    effects()->setMagicEffect(1, 0, Vec2(0, 0), Vec2(0, 0), nullptr);
    EXPECT_EQ(playing(effects()->getGameEffect(0)), "fxmagic/a4");
    stepFrames(10);
    // Animation 4 carries the same three triggers, so a handler left over from magic 3 would be
    // heard here.
    EXPECT_EQ(sounds(), Strings{});
    effects()->setMagicEffect(0, 0, Vec2(0, 0), Vec2(0, 0), nullptr);
    stepFrames(5);
    EXPECT_EQ(sounds(), (Strings{"se_magic_kaen.wav", "se_magic_kaen_fire.wav"}));
}

TEST_F(EffectManagerTest, AMagicMissingFromTheProjectKeepsAnimationZero) {
    effects()->init(gameLayer_, uiLayer_, 0.0f);
    // 5 * 3 + 2 + 1 = 18 lies beyond the project's last animation, 12. The sprite plays animation
    // 0 instead, and the end of those 8 frames frees it; without an end its place in the pool
    // would stay taken.
    effects()->setMagicEffect(5, 2, Vec2(0, 0), Vec2(0, 0), nullptr);  // animation 18 does not exist
    AnimeEffect* sprite = effects()->getGameEffect(0);
    EXPECT_EQ(playing(sprite), "fxmagic/a0");
    EXPECT_TRUE(sprite->isPlaying());
    driver_.step(8);
    EXPECT_FALSE(sprite->isPlaying());
}

TEST_F(EffectManagerTest, AScreenEffectPlaysAfterItsDelayAndHidesAtItsEnd) {
    effects()->init(gameLayer_, uiLayer_, 0.0f);
    engine::AudioEngine::getInstance()->clearJournal();
    // The pool has places 0 to 3, so 4 and -1 must be ignored. The check of the other overlays
    // further down shows that neither call made one appear.
    effects()->setScreenEffect(4, 0.0f, 3, 1);
    effects()->setScreenEffect(-1, 0.0f, 3, 1);
    effects()->setScreenEffect(2, 0.25f, 3, 1);

    AnimeEffect* overlay = effects()->getUiEffect(2);
    // The delay of 0.25 seconds is 15 frames at 60 fps, so after 10 the overlay must still be
    // hidden.
    stepFrames(10);
    EXPECT_FALSE(overlay->isVisible());
    ASSERT_TRUE(driver_.runUntil([&] { return overlay->isVisible(); }, 30));
    EXPECT_EQ(playing(overlay), "fxscreen/a3");
    stepFrames(30);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->getPlayer()->isPlaying());
    EXPECT_EQ(sounds(), (Strings{"se_count_123.wav", "se_count_start.wav"}));
    for (int k : {0, 1, 3}) EXPECT_FALSE(effects()->getUiEffect(k)->isVisible()) << k;

    // The same overlay again starts from its beginning.
    effects()->setScreenEffect(2, 0.0f, 3, 1);
    ASSERT_TRUE(driver_.runUntil([&] { return overlay->isVisible(); }, 10));
    // The first play ran to its end, so frame 0 shows a restart and not a continuation.
    EXPECT_EQ(overlay->getPlayer()->getFrameNo(), 0);
    EXPECT_TRUE(overlay->getPlayer()->isPlaying());
}

TEST_F(EffectManagerTest, OneShotEffectsRemoveThemselvesAtTheirEnd) {
    effects()->init(gameLayer_, uiLayer_, 0.0f);
    engine::Layer* tapLayer = engine::Layer::create();
    scene_->addChild(tapLayer);
    AnimeManager* manager = AnimeManager::getInstance();
    // play is a function so that the effect starts inside the loop, after the sprite and child
    // counts have been taken.
    struct Case {
        const char* what;
        std::function<void()> play;
        engine::Node* layer;
        int localZ;
        float globalZ;
        std::string animation;
    };
    const Case cases[] = {
        {"block effect", [&] { effects()->setBlockEffect(1, Vec2(30, 40)); }, gameLayer_, -1400, -1000.0f,
         "fxblock/a1"},
        {"UI effect", [&] { effects()->setUiEffect(2, Vec2(30, 40)); }, uiLayer_, -1000, -1000.0f, "fxui/a2"},
        {"system effect", [&] { effects()->setSystemEffect(tapLayer, 0, Vec2(30, 40)); }, tapLayer, -1000,
         -1000.0f, "fxui/a0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t registered = manager->getSpriteList().size();
        const size_t children = c.layer->getChildren().size();
        c.play();
        ASSERT_EQ(c.layer->getChildren().size(), children + 1);
        auto* sprite = dynamic_cast<AnimeEffect*>(manager->getSpriteList().back());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getParent(), c.layer);
        EXPECT_EQ(sprite->getLocalZOrder(), c.localZ);
        EXPECT_EQ(sprite->getGlobalZOrder(), c.globalZ);
        EXPECT_EQ(sprite->getPosition(), Vec2(30, 40));
        EXPECT_TRUE(sprite->isVisible());
        EXPECT_EQ(playing(sprite), c.animation);
        // The animations have 10 frames. After 9 the sprite must still be there, and the tenth
        // step takes it out of both the layer and the registry, so the sprite pointer is not used
        // after that.
        driver_.step(9);
        EXPECT_EQ(c.layer->getChildren().size(), children + 1);
        driver_.step();
        EXPECT_EQ(c.layer->getChildren().size(), children);
        EXPECT_EQ(manager->getSpriteList().size(), registered);
    }

    // An effect the project lacks is given back at once instead of staying behind unseen.
    const size_t registered = manager->getSpriteList().size();
    effects()->setBlockEffect(7, Vec2(0, 0));
    effects()->setSystemEffect(tapLayer, -1, Vec2(0, 0));
    EXPECT_EQ(manager->getSpriteList().size(), registered);
    // The four children left are the game pool.
    EXPECT_EQ(gameLayer_->getChildren().size(), 4u);
    EXPECT_TRUE(tapLayer->getChildren().empty());
}

// The rotation is clockwise from straight up: a move to the right, (100, 0), gives 90 degrees, one
// to the left -90, and one straight down 180.
TEST_F(EffectManagerTest, AMovingBlockEffectTurnsAlongItsPathAndGoesBeforeItsAction) {
    effects()->init(gameLayer_, uiLayer_, 0.0f);
    AnimeManager* manager = AnimeManager::getInstance();
    struct Case {
        Vec2 to;
        float rotation;
    };
    const Case cases[] = {
        {Vec2(0, 100), 0.0f}, {Vec2(100, 0), 90.0f}, {Vec2(-100, 0), -90.0f}, {Vec2(0, -100), 180.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("to (" + std::to_string(c.to.x) + ", " + std::to_string(c.to.y) + ")");
        const size_t registered = manager->getSpriteList().size();
        // Declared ahead of the action, which captures it by reference and runs frames later, once
        // the assignment below has set it. If the action ran before that, the null test would
        // leave removedBeforeAction false.
        AnimeSprite* moving = nullptr;
        bool removedBeforeAction = false;
        int actions = 0;
        effects()->setMoveBlockEffect(1, Vec2(0, 0), c.to, 0.5f, engine::CallFunc::create([&] {
                                          ++actions;
                                          removedBeforeAction = moving && moving->getParent() == nullptr &&
                                                                manager->getSpriteList().size() == registered;
                                      }));
        moving = manager->getSpriteList().back();
        EXPECT_EQ(moving->getParent(), gameLayer_);
        EXPECT_EQ(moving->getLocalZOrder(), -1400);
        EXPECT_EQ(moving->getGlobalZOrder(), -1400.0f);
        EXPECT_NEAR(moving->getRotation(), c.rotation, 1e-3);
        EXPECT_TRUE(moving->isVisible());  // starting its play shows it
        EXPECT_EQ(moving->getPosition(), Vec2(0, 0));
        ASSERT_TRUE(driver_.runUntil([&] { return actions > 0; }, 60));
        EXPECT_EQ(actions, 1);
        EXPECT_TRUE(removedBeforeAction);
        driver_.step();
    }

    // Without an action it simply goes on arrival; the effect loops until then.
    effects()->setMoveBlockEffect(2, Vec2(0, 0), Vec2(10, 10), 0.5f, nullptr);
    AnimeSprite* moving = manager->getSpriteList().back();
    // 20 frames lie past one pass of 10 and before the arrival at about 30, half a second at 60
    // fps, so the animation must have begun again.
    driver_.step(20);  // past the 10-frame animation
    EXPECT_TRUE(moving->getPlayer()->isPlaying());
    ASSERT_TRUE(driver_.runUntil([&] { return gameLayer_->getChildren().size() == 4u; }, 60));
}

// Start and target are given in different spaces. The start is a map point and follows the layer's
// scroll: 300 - 200 = 100. The target is a UI point raised by the offset given to init: 500 + 40 =
// 540.
TEST_F(EffectManagerTest, AMovingUiEffectFliesFromTheMapToTheRaisedTarget) {
    effects()->init(gameLayer_, uiLayer_, 40.0f);
    gameLayer_->setPosition(0, -200);  // the map has scrolled
    AnimeManager* manager = AnimeManager::getInstance();
    Vec2 atAction;
    bool stillThere = false;
    // The action runs while the sprite is still on the UI layer and last in the registry, which is
    // why the lambda can fetch it from the list. The moving block effect is the reverse: it is
    // removed before its action.
    effects()->setMoveUiEffect(1, Vec2(10, 300), Vec2(50, 500), 0.25f, engine::CallFunc::create([&] {
                                   AnimeSprite* sprite = manager->getSpriteList().back();
                                   atAction = sprite->getPosition();
                                   stillThere = sprite->getParent() == uiLayer_;
                               }));
    AnimeSprite* sprite = manager->getSpriteList().back();
    EXPECT_EQ(sprite->getParent(), uiLayer_);
    EXPECT_EQ(sprite->getLocalZOrder(), -1000);
    EXPECT_EQ(sprite->getPosition(), Vec2(10, 100));  // the map point on the screen
    EXPECT_TRUE(sprite->isVisible());                 // starting its play shows it
    driver_.step(10);
    EXPECT_EQ(sprite->getPosition(), Vec2(10, 100));  // still waiting for its delay
    // Four children are the UI pool alone, so this waits until the flying sprite has been removed.
    ASSERT_TRUE(driver_.runUntil([&] { return uiLayer_->getChildren().size() == 4u; }, 120));
    EXPECT_TRUE(stillThere);
    EXPECT_NEAR(atAction.x, 50.0f, 1e-3);
    EXPECT_NEAR(atAction.y, 540.0f, 1e-3);
}

}  // namespace
