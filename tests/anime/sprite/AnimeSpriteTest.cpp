/*
 * Checks how an animated sprite steers the player it holds, by running one in a live scene and
 * reading the player's frame, name and playing state after whole frame steps. The fixture writes a
 * small animation package to disk, registers it under a key and starts a scene. A test then builds
 * a sprite from a record holding that key and the animation names, and moves time on through the
 * driver. The expected frames come from the lengths and user data in that package, so changing
 * either one shifts the numbers in the tests.
 */
#include "anime/AnimeSprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "anime/AnimTestPackage.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"

using animtest::AnimationSpec;
using animtest::projectJson;
using Strings = std::vector<std::string>;

namespace {

// Animation indexes of the sample record. All run at 60 fps: each 1/60 s frame advances one frame, so
// k frames after a play starts the player stands on frame k.
constexpr int kIdle = 0, kWalk = 1, kOnce = 2, kLoop = 3, kTrig = 4, kEmpty = 5, kWalkAgain = 6;
// The position in this list is the animation index, so the order has to match the constants above.
// Slot 5 is in range but has no name, and slots 1 and 6 share a name, which separates comparing by
// name from comparing by index.
const Strings kNames = {"pack/idle", "pack/walk", "pack/once", "pack/loop", "pack/trig", "", "pack/walk"};

// Gives each test its own package, scene and driver. Sprites are made by the tests themselves,
// because the record has to be complete before it is set.
class AnimeSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each animation is a name, a frame count and its user data as frame, integer and string:
        // "pack/loop" carries 12 with "loop" on frame 15. Both skins have the same cell names, so
        // a wrong cell map shows up only in the map half of a cell reference.
        package_.write(
            "res/ssbp/sample.ssbp",
            projectJson({"ray_01", "body", "button_01"},
                        R"("ui_button": ["b0", "b1", "b2"], "skin_a": ["body_0", "body_1", "body_2"],)"
                        R"( "skin_b": ["body_0", "body_1", "body_2"])",
                        {{"pack/idle", 12, {}},
                         {"pack/walk", 12, {}},
                         {"pack/once", 6, {}},
                         {"pack/loop", 20, {{15, 12, "loop"}}},
                         {"pack/trig",
                          10,
                          {{2, 3, "trigger"}, {4, 16, "trigger"}, {5, 17, "trigger"}, {6, -1, "trigger"}}}}));
        // The key that comes back is the file name without folder and extension, and sampleRecord
        // must use the same one or the sprite would not find this data.
        ASSERT_EQ(ss::ResourceManager::getInstance()->addData("res/ssbp/sample.ssbp"), "sample");
        scene_ = engine::Scene::create();
        driver_.runScene(scene_);
        driver_.step();
    }

    // The part lists stay empty here; the cell swap test fills in those that its case needs. The
    // count follows the names, so 7 is the first index past the end.
    static anime_data sampleRecord() {
        anime_data data;
        data.dataKey = "sample";
        data.animeNames = kNames;
        data.animeCount = static_cast<int>(kNames.size());
        return data;
    }

    // The scene keeps the sprite alive and the returned pointer owns nothing, so it must not be
    // used once the sprite has been removed from the scene and released.
    AnimeSprite* makeSprite(anime_data data = sampleRecord()) {
        AnimeSprite* sprite = AnimeSprite::create();
        sprite->setData(std::move(data));
        scene_->addChild(sprite);
        return sprite;
    }

    engine::testing::Driver driver_;
    animtest::TempPackage package_;
    engine::Scene* scene_ = nullptr;
};

int frameOf(const AnimeSprite* sprite) {
    return sprite->getPlayer()->getFrameNo();
}
// This is what the player is running, which can differ from the sprite's selected name after
// setAnimeFrame with an index.
std::string playing(const AnimeSprite* sprite) {
    return sprite->getPlayer()->getPlayAnimeName();
}

TEST_F(AnimeSpriteTest, ANewSpritePlaysItsFirstAnimationEndlessly) {
    AnimeSprite* sprite = makeSprite();
    EXPECT_EQ(sprite->getPlayer()->getParent(), sprite);
    EXPECT_EQ(playing(sprite), "pack/idle");
    EXPECT_EQ(sprite->getAnimeName(), "pack/idle");
    EXPECT_EQ(sprite->getAnimeIndex(), kIdle);
    EXPECT_EQ(sprite->getLoopFrame(), -1);
    driver_.step(30);  // past two passes of 12 frames
    EXPECT_TRUE(sprite->getPlayer()->isPlaying());
    // Two passes use up 24 of the 30 steps, leaving 30 - 24 = 6.
    EXPECT_EQ(frameOf(sprite), 6);
}

TEST_F(AnimeSpriteTest, SetAnimeRestartsOnlyForAnotherAnimation) {
    AnimeSprite* sprite = makeSprite();
    driver_.step(3);

    // By name: a new animation starts at frame 0; asking again keeps it running.
    EXPECT_TRUE(sprite->setAnime(kWalk));
    EXPECT_EQ(playing(sprite), "pack/walk");
    EXPECT_EQ(frameOf(sprite), 0);
    driver_.step(4);
    EXPECT_TRUE(sprite->setAnime(kWalk));
    EXPECT_TRUE(sprite->setAnime(kWalk));
    EXPECT_EQ(frameOf(sprite), 4);
    // Another index with the same name is no new animation for this form, but it is selected.
    EXPECT_TRUE(sprite->setAnime(kWalkAgain));
    EXPECT_EQ(frameOf(sprite), 4);
    EXPECT_EQ(sprite->getAnimeIndex(), kWalkAgain);

    // By index, with the flip: the index changed, so walk starts again, mirrored.
    EXPECT_TRUE(sprite->setAnime(kWalk, true));
    EXPECT_EQ(frameOf(sprite), 0);
    EXPECT_TRUE(sprite->getPlayer()->isFlippedX());
    driver_.step(2);
    // The index is already selected this time, so only the mirroring changes and the two frames
    // played are kept.
    EXPECT_TRUE(sprite->setAnime(kWalk, false));
    EXPECT_EQ(frameOf(sprite), 2);
    EXPECT_FALSE(sprite->getPlayer()->isFlippedX());

    // Indexes without a name change nothing.
    for (int bad : {kEmpty, 7, -1}) {
        // 5 is in range but nameless, 7 equals the number of names and -1 lies below the range.
        // The flip is passed as true, so the unmirrored player checked after the loop proves that
        // a refused call leaves even the flip alone.
        EXPECT_FALSE(sprite->setAnime(bad)) << bad;
        EXPECT_FALSE(sprite->setAnime(bad, true)) << bad;
        EXPECT_FALSE(sprite->setAnime(bad, 1, true)) << bad;
        EXPECT_FALSE(sprite->setAnime(bad, 1, true, 4)) << bad;
    }
    EXPECT_EQ(sprite->getAnimeIndex(), kWalk);
    EXPECT_EQ(playing(sprite), "pack/walk");
    EXPECT_EQ(frameOf(sprite), 2);
    EXPECT_FALSE(sprite->getPlayer()->isFlippedX());
}

TEST_F(AnimeSpriteTest, SetAnimeWithALoopCountRewindsTheSelectedAnimation) {
    AnimeSprite* sprite = makeSprite();

    // Running endlessly, the same index rewinds to frame 0 and keeps playing as it was.
    ASSERT_TRUE(sprite->setAnime(kOnce, 0, false));
    driver_.step(3);
    ASSERT_TRUE(sprite->setAnime(kOnce, 1, false));
    EXPECT_EQ(frameOf(sprite), 0);
    EXPECT_TRUE(sprite->getPlayer()->isPlaying());
    // The animation has 6 frames, so 14 steps go past two passes. Still playing means that the
    // count of 1 in the second call did not replace the endless play.
    driver_.step(14);
    EXPECT_TRUE(sprite->getPlayer()->isPlaying());

    // After a one-time play has ended, the same call only rewinds the stopped player.
    ASSERT_TRUE(sprite->setAnime(kWalk, 0, false));
    ASSERT_TRUE(sprite->setAnime(kOnce, 1, false));
    // Five steps reach the last frame, 5, and the sixth ends the play while the player stays on
    // that frame.
    driver_.step(6);
    ASSERT_FALSE(sprite->getPlayer()->isPlaying());
    EXPECT_EQ(frameOf(sprite), 5);
    ASSERT_TRUE(sprite->setAnime(kOnce, 1, false));
    driver_.step(3);
    EXPECT_FALSE(sprite->getPlayer()->isPlaying());
    EXPECT_EQ(frameOf(sprite), 0);
    // Playing it once more takes setAnimeFrame (or another index first).
    sprite->setAnimeFrame(kOnce, 0);
    driver_.step(2);
    EXPECT_TRUE(sprite->getPlayer()->isPlaying());
    EXPECT_EQ(frameOf(sprite), 2);
}

TEST_F(AnimeSpriteTest, SetAnimeWithARangeStartsOnADrawnFrameWithoutRewinding) {
    AnimeSprite* sprite = makeSprite();
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        engine::Random::seedForTests(seed);
        const int expected = static_cast<int>(engine::Random::arc4randomUniform(10));
        // Seeding again with the same value makes setAnime draw the number just read into
        // expected. This holds only while nothing else draws from the source in between.
        engine::Random::seedForTests(seed);
        ASSERT_TRUE(
            sprite->setAnime(kIdle, 0, false));  // another index first, so that the next call restarts
        ASSERT_TRUE(sprite->setAnime(kLoop, 0, false, 10));
        EXPECT_EQ(frameOf(sprite), expected) << seed;
    }
    // The draw is at most 9, so two more steps reach 11 at the latest and stay clear of the loop
    // data on frame 15.
    const int frame = frameOf(sprite);
    driver_.step(2);
    ASSERT_TRUE(sprite->setAnime(kLoop, 0, true, 10));
    EXPECT_EQ(frameOf(sprite), frame + 2);
    EXPECT_TRUE(sprite->getPlayer()->isFlippedX());
    // The random source is shared by the whole process, so the fixed seed must not carry over into
    // later tests.
    engine::Random::resetSources();
}

TEST_F(AnimeSpriteTest, PlayEndRunsOnceAtTheEndOfAFinitePlay) {
    struct Case {
        int loops;
        int frames;  // stepped after the start
        int calls;
    };
    // A play of n loops over 6 frames ends on step 6n: 6 for one loop, 12 for two. Steps 5 and 11
    // are one short, 40 steps show that the call is not repeated, and 0 loops never end.
    const Case cases[] = {{1, 5, 0}, {1, 6, 1}, {1, 40, 1}, {2, 11, 0}, {2, 12, 1}, {0, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("loops " + std::to_string(c.loops) + " after " + std::to_string(c.frames));
        AnimeSprite* sprite = makeSprite();
        std::vector<AnimeSprite*> calls;
        sprite->setPlayEndCallBack([&calls](AnimeSprite* s) { calls.push_back(s); });
        ASSERT_TRUE(sprite->setAnime(kOnce, c.loops, false));
        driver_.step(c.frames);
        // Comparing with a list of c.calls copies of the sprite checks the number of calls and the
        // argument of each one together.
        EXPECT_EQ(calls, std::vector<AnimeSprite*>(static_cast<size_t>(c.calls), sprite));
        // The callback refers to this pass's vector, so the sprite has to leave the scene before
        // the next pass steps the driver.
        sprite->removeFromParent();
    }

    // Each binding replaces the one before.
    AnimeSprite* sprite = makeSprite();
    int first = 0;
    int second = 0;
    sprite->setPlayEndCallBack([&first](AnimeSprite*) { ++first; });
    sprite->setPlayEndCallBack([&second](AnimeSprite*) { ++second; });
    ASSERT_TRUE(sprite->setAnime(kOnce, 1, false));
    driver_.step(6);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AnimeSpriteTest, LoopUserDataJumpsAtOnceAndAgainAtTheOwnersUpdate) {
    AnimeSprite* sprite = makeSprite();
    ASSERT_TRUE(sprite->setAnime(kLoop));
    driver_.step(15);  // enters frame 15, whose "loop" 12 jumps back at once
    EXPECT_EQ(frameOf(sprite), 12);
    // The jump target stays recorded after the player has jumped, until the sprite's own update
    // uses it up.
    EXPECT_EQ(sprite->getLoopFrame(), 12);
    driver_.step();
    EXPECT_EQ(frameOf(sprite), 13);
    // Driver steps do not do this: they move the player, while the pending jump waits for the
    // owner to call update. Here it takes frame 13 back to 12.
    sprite->update();
    EXPECT_EQ(frameOf(sprite), 12);
    EXPECT_EQ(sprite->getLoopFrame(), -1);
    driver_.step();
    sprite->update();  // nothing pending
    EXPECT_EQ(frameOf(sprite), 13);

    // A later setAnime drops the pending jump.
    driver_.step(2);  // frame 15 again
    // From frame 13 two steps enter frame 15, which jumps to 12 and records the target again.
    ASSERT_EQ(sprite->getLoopFrame(), 12);
    ASSERT_TRUE(sprite->setAnime(kWalk));
    EXPECT_EQ(sprite->getLoopFrame(), -1);
    driver_.step(3);
    sprite->update();
    EXPECT_EQ(frameOf(sprite), 3);
}

TEST_F(AnimeSpriteTest, TriggersRunTheirSlotsZeroToSixteen) {
    AnimeSprite* sprite = makeSprite();
    std::vector<std::string> calls;
    // Each entry joins the slot to the frame the player stands on during the call, so "3@2" means
    // slot 3 ran on frame 2.
    sprite->setTriggerCallBack(
        3, [&calls](AnimeSprite* s) { calls.push_back("3@" + std::to_string(frameOf(s))); });
    sprite->setTriggerCallBack(
        16, [&calls](AnimeSprite* s) { calls.push_back("16@" + std::to_string(frameOf(s))); });
    // Slots run from 0 to 16, so these are the nearest values outside on either side.
    for (int outside : {17, -1}) {
        sprite->setTriggerCallBack(outside, [&calls](AnimeSprite*) { calls.push_back("outside"); });
        EXPECT_FALSE(sprite->hasTriggerCallBack(outside));
        EXPECT_TRUE(driver_.hasLogLine("-- AnimeSprite::setTriggerCallBack: no trigger slot " +
                                       std::to_string(outside) + " --"));
    }
    EXPECT_TRUE(sprite->hasTriggerCallBack(16));

    ASSERT_TRUE(sprite->setAnime(kTrig, 1, false));
    driver_.step(10);
    EXPECT_EQ(calls, (Strings{"3@2", "16@4"}));
    // The animation's triggers 17 and -1 have no slot: logged and skipped.
    EXPECT_TRUE(driver_.hasLogLine("-- AnimeSprite \"sample\": trigger 17 has no slot --"));
    EXPECT_TRUE(driver_.hasLogLine("-- AnimeSprite \"sample\": trigger -1 has no slot --"));

    // An emptied slot does nothing.
    sprite->setTriggerCallBack(3, nullptr);
    // The one-time play has ended and its index is still selected, so setAnime would only rewind
    // it; this call plays it again.
    sprite->setAnimeFrame(kTrig, 0);
    driver_.step(10);
    // The first two entries come from the first play. The second play adds only slot 16, since
    // slot 3 is now empty.
    EXPECT_EQ(calls, (Strings{"3@2", "16@4", "16@4"}));
}

TEST_F(AnimeSpriteTest, FrameOperationsStayInsideTheAnimation) {
    AnimeSprite* sprite = makeSprite();  // idle: 12 frames
    // With a step of 0 the driver step after each case moves nothing, so the frame read is the one
    // the operation left.
    sprite->setAnimeStep(0.0f);
    EXPECT_EQ(sprite->getAnimeStep(), 0.0f);

    struct Case {
        const char* what;
        std::function<void()> run;
        int frame;
    };
    // The cases run in order on one sprite, each starting from the frame the last one left. Idle's
    // valid frames are 0 to 11, so 8 + 5 = 13 and 11 - 12 = -1 are ignored as a whole and not
    // clamped to the nearest end.
    const Case cases[] = {
        {"jump to the last frame", [&] { sprite->setAnimeFrame(11); }, 11},
        {"a jump to the frame count does nothing", [&] { sprite->setAnimeFrame(12); }, 11},
        {"a negative jump does nothing", [&] { sprite->setAnimeFrame(-1); }, 11},
        {"jump to frame 8", [&] { sprite->setAnimeFrame(8); }, 8},
        {"8 + 5 is past the end: nothing", [&] { sprite->addAnimeFrame(5); }, 8},
        {"8 + 3 is the last frame", [&] { sprite->addAnimeFrame(3); }, 11},
        {"back before frame 0: nothing", [&] { sprite->addAnimeFrame(-12); }, 11},
        {"a start beyond the loaded animation: nothing", [&] { sprite->setAnimeFrame(kOnce, 12); }, 11},
    };
    for (const Case& c : cases) {
        c.run();
        driver_.step();
        EXPECT_EQ(frameOf(sprite), c.frame) << c.what;
    }

    // setAnimeFrame(n, frame) plays n once from the frame, leaving the selection as it was.
    sprite->setAnimeFrame(kOnce, 3);
    EXPECT_EQ(playing(sprite), "pack/once");
    EXPECT_EQ(frameOf(sprite), 3);
    EXPECT_EQ(sprite->getAnimeIndex(), kIdle);
    EXPECT_EQ(sprite->getAnimeName(), "pack/idle");
    EXPECT_EQ(sprite->getAnimeStep(), 1.0f);  // a play starts at normal speed
    // Started on frame 3 of 6, the play passes frames 4 and 5 and ends on the third step.
    driver_.step(3);
    EXPECT_FALSE(sprite->getPlayer()->isPlaying());
}

TEST_F(AnimeSpriteTest, StopHidesAndPauseLastsUntilARestart) {
    AnimeSprite* sprite = makeSprite();
    sprite->stopAnime();
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_FALSE(sprite->getPlayer()->isPlaying());
    ASSERT_TRUE(sprite->setAnime(kWalk));
    EXPECT_TRUE(sprite->getPlayer()->isPlaying());
    EXPECT_FALSE(sprite->isVisible());  // the owner shows it

    sprite->setPause(true);
    driver_.step(3);
    EXPECT_EQ(frameOf(sprite), 0);
    ASSERT_TRUE(sprite->setAnime(kWalk));  // no restart: still paused
    EXPECT_TRUE(sprite->getPlayer()->isAnimePaused());
    ASSERT_TRUE(sprite->setAnime(kIdle));  // a restart plays unpaused
    EXPECT_FALSE(sprite->getPlayer()->isAnimePaused());
    driver_.step(2);
    EXPECT_EQ(frameOf(sprite), 2);
    sprite->setPause(true);
    sprite->setPause(false);
    // Pausing and resuming without a step in between loses nothing: the player goes on from frame
    // 2.
    driver_.step();
    EXPECT_EQ(frameOf(sprite), 3);

    // stopAnime hid the sprite earlier, so it is shown again here to tell a reset that hides from
    // one that only stops.
    sprite->setVisible(true);
    sprite->reset();
    EXPECT_FALSE(sprite->getPlayer()->isPlaying());
    EXPECT_TRUE(sprite->isVisible());  // reset only stops
}

// Each case fills the lists one kind of swap reads, makes the swap and looks at the part's cell in
// the player. A cell is named by a cell map and a cell within it, and the forms differ in which
// half is fixed per part and which is chosen by index.
TEST_F(AnimeSpriteTest, CellSwapsGiveAPartTheCellOfItsForm) {
    using Ref = ss::CellRef;
    struct Case {
        const char* what;
        std::function<void(anime_data&)> lists;
        std::function<void(AnimeSprite*)> swap;
        std::string part;
        Ref cell;  // empty: the part keeps the cell it had
    };
    const Case cases[] = {
        {"default form: entry 1",
         [](anime_data& d) {
             // In this form the three lists run in parallel: entry 1 names button_01, cell map
             // ui_button and cell b2.
             d.partNames = {"body", "button_01"};
             d.partSsce = {"skin_a", "ui_button"};
             d.partCell = {"body_1", "b2"};
         },
         [](AnimeSprite* s) { s->setChangeCell(1); },
         "button_01",
         {"ui_button", "b2"}},
        {"default form: entry 0",
         [](anime_data& d) {
             d.partNames = {"body", "button_01"};
             d.partSsce = {"skin_a", "ui_button"};
             d.partCell = {"body_1", "b2"};
         },
         [](AnimeSprite* s) { s->setChangeCell(0); },
         "body",
         {"skin_a", "body_1"}},
        {"button form: face 2",
         [](anime_data& d) {
             // All three entries name the same part, so the index picks a face of one button and
             // not a different part.
             d.partNames = {"button_01", "button_01", "button_01"};
             d.partSsce = {"ui_button", "ui_button", "ui_button"};
             d.partCell = {"b0", "b1", "b2"};
         },
         [](AnimeSprite* s) { s->setChangeCell(2); },
         "button_01",
         {"ui_button", "b2"}},
        {"cell choice",
         [](anime_data& d) {
             // The cell map is fixed per part and the cell is chosen: part 0 takes skin_a, and
             // choice 1 of its own list is body_2.
             d.partNames = {"body"};
             d.partSsce = {"skin_a"};
             d.cellLists = {{"body_0", "body_2"}};
         },
         [](AnimeSprite* s) { s->setPartsCell(0, 1); },
         "body",
         {"skin_a", "body_2"}},
        {"cell-map choice form",
         [](anime_data& d) {
             // The reverse of the case before: the cell stays body_1 and choice 1 of the part's
             // cell maps gives skin_b.
             d.partNames = {"body"};
             d.partCell = {"body_1"};
             d.ssceLists = {{"skin_a", "skin_b"}};
         },
         [](AnimeSprite* s) { s->setPartsSSCE(0, 1); },
         "body",
         {"skin_b", "body_1"}},
        {"choice form",
         [](anime_data& d) {
             // The arguments are part, cell map and cell, so (0, 1, 0) gives skin_b and body_0.
             d.partNames = {"body"};
             d.ssceLists = {{"skin_a", "skin_b"}};
             d.cellLists = {{"body_0", "body_2"}};
         },
         [](AnimeSprite* s) { s->setPartsCellSsce(0, 1, 0); },
         "body",
         {"skin_b", "body_0"}},
        {"choice form: cell map out of range",
         [](anime_data& d) {
             d.partNames = {"body"};
             d.ssceLists = {{"skin_a"}};
             d.cellLists = {{"body_0"}};
         },
         [](AnimeSprite* s) { s->setPartsCellSsce(0, 1, 0); },
         "body",
         {}},
        {"choice form: cell out of range",
         [](anime_data& d) {
             d.partNames = {"body"};
             d.ssceLists = {{"skin_a"}};
             d.cellLists = {{"body_0"}};
         },
         [](AnimeSprite* s) { s->setPartsCellSsce(0, 0, 1); },
         "body",
         {}},
        {"part out of range",
         [](anime_data& d) {
             // With one part, 1 is the first index past the end and -1 lies before the start; both
             // calls must leave the part alone.
             d.partNames = {"body"};
             d.partSsce = {"skin_a"};
             d.partCell = {"body_1"};
         },
         [](AnimeSprite* s) {
             s->setChangeCell(1);
             s->setChangeCell(-1);
         },
         "body",
         {}},
        {"a form without the lists read",
         [](anime_data& d) {
             // setPartsSSCE chooses from ssceLists and setPartsCell from cellLists. Both are empty
             // here, so neither call has anything to apply even though part 0 exists.
             d.partNames = {"body"};
             d.partSsce = {"skin_a"};
             d.partCell = {"body_1"};
         },
         [](AnimeSprite* s) {
             s->setPartsSSCE(0, 0);
             s->setPartsCell(0, 0);
         },
         "body",
         {}},
        {"no parts",
         [](anime_data&) {},
         [](AnimeSprite* s) {
             s->setChangeCell(0);
             s->setPartsCell(0, 0);
             s->setPartsSSCE(0, 0);
             s->setPartsCellSsce(0, 0, 0);
         },
         "body",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        anime_data data = sampleRecord();
        c.lists(data);
        // The record is passed as a copy, because its part count was compared with the sprite's
        // right after this.
        AnimeSprite* sprite = makeSprite(data);
        EXPECT_EQ(sprite->getPartCount(), static_cast<int>(data.partNames.size()));
        c.swap(sprite);
        EXPECT_EQ(sprite->getPlayer()->getPartCell(c.part), c.cell);
        sprite->removeFromParent();
    }
}

TEST_F(AnimeSpriteTest, APlayerThatOutlivesItsSpriteCallsNothing) {
    AnimeSprite* sprite = makeSprite();
    int calls = 0;
    sprite->setPlayEndCallBack([&calls](AnimeSprite*) { ++calls; });
    sprite->setTriggerCallBack(3, [&calls](AnimeSprite*) { ++calls; });
    // This reference has to be taken before the sprite is removed, as it is what keeps the player
    // alive afterwards.
    engine::RefPtr<ss::Player> player(sprite->getPlayer());
    sprite->removeFromParent();
    driver_.step();  // the sprite is gone; the player is held here and driven by hand
    player->play("pack/trig", 1, 0);
    // Twelve updates outlast the 10 frames, so the player passes the trigger for slot 3 on frame 2
    // and the end of the play. Both had callbacks bound through the sprite, and neither may run
    // now.
    for (int i = 0; i < 12; ++i) player->update(1.0f / 60.0f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(calls, 0);
}

}  // namespace
