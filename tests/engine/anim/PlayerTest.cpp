/*
 * Plays animations from a small fixture project and checks which frame, user data, callbacks and
 * part poses a player shows after a given number of updates. The fixture loads the project into a
 * resource manager, puts players into a running scene and moves them only by driver steps of 1/60
 * s. From there, play picks an animation and start frame, and each update advances by fps times
 * frame time times step, raising the data of the frames it passes and finally play-end. The first
 * tests settle this arithmetic, the middle ones what callbacks may do to the player during an
 * update, and the last ones parts, cells and changes of project.
 */
#include "engine/anim/Player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/ResourceManager.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"
#include "support/Sentinel.h"

using ss::Player;

namespace {

// The fixture project "sample" (tests/fixtures/anim/res/ssbp/sample.ssbp):
//   "sample/walk": 10 frames at 30 fps, user data at frame 0 (trigger 7) and frame 4 (trigger 1, then 99);
//   "sample/once": 4 frames at 60 fps (one frame per 1/60 s update), user data at frame 3 (trigger 5);
//   "other/hold": 1 frame. Parts root, body (under root), item (under body), button_01, effect.
class PlayerTest : public ::testing::Test {
protected:
    // The package root comes first because the project path is relative to it. If loading fails,
    // the fatal assertion in SetUp keeps the test body from running at all.
    void SetUp() override {
        engine::FileUtils::getInstance()->setPackageRoot(std::string(TARVESSA_FIXTURES_DIR) + "/anim");
        ASSERT_EQ(resources_.addData("res/ssbp/sample.ssbp"), "sample");
        scene_ = engine::Scene::create();
        driver_.runScene(scene_);
        driver_.step();
    }

    // Without a parent the player goes straight into the scene. The tree owns it, so the returned
    // pointer is good only until the player or a node above it is removed.
    Player* addPlayer(engine::Node* parent = nullptr) {
        Player* player = Player::create(&resources_);
        player->setData("sample");
        (parent ? parent : scene_)->addChild(player);
        return player;
    }

    // Records every user datum as "integer" or "integer:text".
    void record(Player* player) {
        // Two records on one frame become two entries, so the list shows their order as well as
        // their number. Text is added only where the record has it, as in "7:trigger" against a
        // bare "99".
        player->setUserDataCallback([this](Player*, const ss::UserData& data) {
            raised_.push_back(std::to_string(data.integer) + (data.hasText ? ":" + data.text : ""));
        });
    }

    ss::ResourceManager resources_;  // outlives the driver, which destroys the scene
    engine::testing::Driver driver_;
    engine::Scene* scene_ = nullptr;
    std::vector<std::string> raised_;
};

using Strings = std::vector<std::string>;

using testsupport::Sentinel;

TEST_F(PlayerTest, FramesAdvanceByFpsTimesFrameTimeTimesStep) {
    struct Case {
        float step;
        int start;
        int updates;
        int frame;
    };
    // sample/walk: 30 fps, so one update of 1/60 s is half a frame at step 1.
    const Case cases[] = {
        {1.0f, 0, 6, 3},  {1.0f, 0, 21, 0},                                     // wraps after frame 9
        {0.5f, 0, 8, 2},  {3.0f, 0, 5, 7},  {8.0f, 0, 3, 2}, {0.0f, 2, 10, 2},  // holds
        {-1.0f, 5, 4, 3}, {-1.0f, 1, 6, 8},  // backwards, wrapping below frame 0
    };
    for (const Case& c : cases) {
        Player* player = addPlayer();
        player->play("sample/walk", 0, c.start);
        // The speed is set after play because play puts it back to 1. Examples for the table: step
        // 3 for 5 updates gives 5 * 1.5 = 7.5, shown as frame 7. Step -1 from frame 1 for 6
        // updates gives 1 - 3 = -2, which wraps to 8 in a 10-frame animation.
        player->setStep(c.step);
        driver_.step(c.updates);
        EXPECT_EQ(player->getFrameNo(), c.frame)
            << "step " << c.step << " from " << c.start << ", " << c.updates << " updates";
        EXPECT_TRUE(player->isPlaying());
        player->removeFromParent();
    }
}

TEST_F(PlayerTest, UserDataIsRaisedOncePerPassAlsoWhenAnUpdateSkipsOverIt) {
    struct Case {
        const char* what;
        float step;
        int start;
        int updates;
        Strings raised;
    };
    // The update counts stop just short of the next record. At step 1, 39 updates cover 19.5
    // frames, two passes without a third frame 0. Backwards, 20 updates lead from 5 through 0 and
    // 9 down to 5 again, before frame 4 comes round.
    const Case cases[] = {
        // 4 frames per update: frames 0 and 1-4 | 5-8 | 9,0,1,2 | 3-6 | 7,8,9,0
        {"step 8", 8.0f, 0, 5, {"7:trigger", "1:trigger", "99", "7:trigger", "1:trigger", "99", "7:trigger"}},
        {"step 1, two passes", 1.0f, 0, 39, {"7:trigger", "1:trigger", "99", "7:trigger", "1:trigger", "99"}},
        // From frame 5 backwards: 4 after two updates, 0 after ten, then 9, 8, ...
        {"backwards", -1.0f, 5, 20, {"1:trigger", "99", "7:trigger"}},
        {"held on a frame", 0.0f, 4, 30, {"1:trigger", "99"}},
    };
    for (const Case& c : cases) {
        raised_.clear();
        Player* player = addPlayer();
        record(player);
        player->play("sample/walk", 0, c.start);
        player->setStep(c.step);
        // The start frame's data waits for the first update, so a caller can still set the speed
        // or a callback after play without missing it.
        EXPECT_TRUE(raised_.empty()) << c.what << ": raised from inside play()";
        driver_.step(c.updates);
        EXPECT_EQ(raised_, c.raised) << c.what;
        player->removeFromParent();
    }
}

TEST_F(PlayerTest, APlayWithLoopsRaisesPlayEndOnceAndStaysOnItsLastFrame) {
    for (int loops : {1, 2, 3}) {
        raised_.clear();
        Player* player = addPlayer();
        record(player);
        int ends = 0;
        player->setPlayEndCallback([&ends](Player*) { ++ends; });
        player->play("sample/once", loops, 0);
        // One update is one frame here, so after 4 * loops - 1 updates the last frame has just
        // come up. Play-end belongs to the update that would go past it: the 4th for one loop, the
        // 8th for two.
        driver_.step(4 * loops - 1);
        EXPECT_EQ(ends, 0) << loops << " loops: ended early";
        EXPECT_TRUE(player->isPlaying());
        driver_.step(1);
        EXPECT_EQ(ends, 1) << loops << " loops";
        EXPECT_FALSE(player->isPlaying());
        driver_.step(30);
        EXPECT_EQ(ends, 1) << loops << " loops: play-end raised again";
        // At the end the player holds frame 3 rather than wrapping to 0, and the 30 further
        // updates raise neither data nor play-end again.
        EXPECT_EQ(player->getFrameNo(), 3) << loops << " loops";
        EXPECT_EQ(raised_, Strings(loops, "5:trigger")) << loops << " loops";
        player->removeFromParent();
    }
}

TEST_F(PlayerTest, EndlessPlaysNeverEndAndBackwardOneShotsEndOnFrameZero) {
    Player* endless = addPlayer();
    Player* backwards = addPlayer();
    int endlessEnds = 0;
    int backwardEnds = 0;
    endless->setPlayEndCallback([&](Player*) { ++endlessEnds; });
    backwards->setPlayEndCallback([&](Player*) { ++backwardEnds; });
    endless->play("sample/once", 0, 0);
    // Going back from frame 2 takes two updates to reach 0, and the third, which would go below
    // it, raises play-end. Frame 0 thus gets its full time, just as the last frame does when
    // playing forwards.
    backwards->play("sample/once", 1, 2);
    backwards->setStep(-1.0f);
    driver_.step(2);
    EXPECT_EQ(backwards->getFrameNo(), 0);
    EXPECT_EQ(backwardEnds, 0);
    driver_.step(1);
    EXPECT_EQ(backwardEnds, 1);
    EXPECT_EQ(backwards->getFrameNo(), 0);
    // The endless player has by now run 43 updates of a 4-frame animation, more than ten passes,
    // with a loop count of 0 standing for no end.
    driver_.step(40);
    EXPECT_EQ(endlessEnds, 0);
    EXPECT_TRUE(endless->isPlaying());
}

TEST_F(PlayerTest, PlayResetsSpeedAndPauseAndStopHoldsWithoutPlayEnd) {
    Player* player = addPlayer();
    int ends = 0;
    player->setPlayEndCallback([&ends](Player*) { ++ends; });
    player->play("sample/walk", 1, 0);
    player->setStep(3.0f);
    player->animePause();
    // While paused the speed of 3 is kept but not applied. After resuming, two updates of 1.5
    // frames each give frame 3, so no paused time is made up for.
    driver_.step(5);
    EXPECT_EQ(player->getFrameNo(), 0) << "paused";
    player->animeResume();
    driver_.step(2);
    EXPECT_EQ(player->getFrameNo(), 3);

    // A new play starts from normal conditions: the speed of 3 set above must not carry over to
    // it.
    player->play("sample/walk", 1, 0);
    EXPECT_FLOAT_EQ(player->getStep(), 1.0f);
    EXPECT_FALSE(player->isAnimePaused());
    EXPECT_EQ(player->getMaxFrame(), 10);
    EXPECT_EQ(player->getPlayAnimeName(), "sample/walk");

    player->stop();
    // Forty updates are twice what the single loop of 10 frames would need, so if stop merely
    // delayed the end, play-end would show up here.
    driver_.step(40);
    EXPECT_EQ(player->getFrameNo(), 0);
    EXPECT_EQ(ends, 0);

    // A stopped player moves by setFrameNo but does not play on; frames outside the animation are ignored.
    player->setFrameNo(6);
    // Valid frames run from 0 to 9, so 10 is the first one past the end. Neither this call nor the
    // one with -1 may clamp or wrap, and the player stays on 6.
    player->setFrameNo(10);
    player->setFrameNo(-1);
    driver_.step(4);
    EXPECT_EQ(player->getFrameNo(), 6);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(PlayerTest, AJumpFromAUserDataCallbackLandsWithoutRaisingItsTargetAndFinishesTheFrame) {
    Player* player = addPlayer();
    player->setUserDataCallback([this](Player* p, const ss::UserData& data) {
        raised_.push_back(std::to_string(data.integer) + "@" + std::to_string(p->getFrameNo()));
        // The jump happens in the middle of an update, between the two records of frame 4. The
        // second record is therefore still raised, but getFrameNo already answers 2, which gives
        // "99@2".
        if (data.integer == 1) p->setFrameNo(2);  // a "loop" back to frame 2
    });
    player->play("sample/walk", 0, 0);
    player->setStep(8.0f);  // would pass frame 4 and go on to 8 in one update
    driver_.step(1);
    // Frame 4's second record still runs; the jump ends the advance on frame 2.
    EXPECT_EQ(raised_, (Strings{"7@0", "1@4", "99@2"}));
    EXPECT_EQ(player->getFrameNo(), 2);
    driver_.step(1);  // frames 3 to 6: frame 4 again
    // The second update starts at 2 and meets frame 4 again, adding two more entries to the three
    // before and jumping back once more.
    EXPECT_EQ(raised_.size(), 5u);
    EXPECT_EQ(player->getFrameNo(), 2);
}

TEST_F(PlayerTest, ACallbackMayRemoveOrReleaseItsPlayerOrItsParent) {
    enum class Victim { player, parent };
    struct Case {
        const char* what;
        Victim victim;
        bool fromPlayEnd;
    };
    const Case cases[] = {
        {"user data removes the player", Victim::player, false},
        {"user data removes the parent", Victim::parent, false},
        {"play-end removes the player", Victim::player, true},
        {"play-end removes the parent", Victim::parent, true},
    };
    for (const Case& c : cases) {
        raised_.clear();
        engine::Node* holder = engine::Node::create();
        scene_->addChild(holder);
        Player* player = addPlayer(holder);
        bool destroyed = false;
        // The sentinel hangs on a part and sets the flag when it is destroyed, so the flag shows
        // that the player and its parts were really freed and not merely detached.
        player->addPartsChild("item", Sentinel::create(&destroyed));
        driver_.step();  // the autorelease pool lets go: only the tree owns the player now
        // The callbacks hold this lambda by copy, and the player that owns those callbacks may be
        // destroyed from inside one. The player therefore has to survive until the callback has
        // returned and then do nothing more with its play.
        auto remove = [&c, holder](Player* p) {
            if (c.victim == Victim::player) {
                p->removeFromParent();
            } else {
                holder->removeFromParent();
            }
        };
        player->setUserDataCallback([this, remove, &c](Player* p, const ss::UserData& data) {
            raised_.push_back(std::to_string(data.integer));
            if (!c.fromPlayEnd && data.integer == 1) remove(p);
        });
        if (c.fromPlayEnd) player->setPlayEndCallback([remove](Player* p) { remove(p); });
        player->play(c.fromPlayEnd ? "sample/once" : "sample/walk", 1, 0);
        // Eight times normal speed makes one update run over several frames, so the removal comes
        // while there are still frames or a play-end left to handle in that same update.
        player->setStep(8.0f);
        driver_.step(10);
        EXPECT_TRUE(destroyed) << c.what << ": the player should be gone with its parts";
        // Removing the player during frame 4's first record stops the rest of that frame and the play.
        EXPECT_EQ(raised_, c.fromPlayEnd ? Strings{"5"} : (Strings{"7", "1"})) << c.what;
        // The holder may be used only when the player was the one removed. In the other cases it
        // has already left the tree and may no longer exist.
        if (c.victim == Victim::player) {
            EXPECT_EQ(holder->getChildrenCount(), 0u) << c.what;
            holder->removeFromParent();
        }
        EXPECT_EQ(scene_->getChildrenCount(), 1u) << c.what << ": only the camera should be left";
    }
}

TEST_F(PlayerTest, PartsFollowTheirAnimatedPoseAndCarryAttachedNodes) {
    Player* player = addPlayer();
    player->setPosition(100.0f, 200.0f);
    ASSERT_EQ(player->getPartCount(), 5);
    EXPECT_EQ(player->getPartName(2), "item");
    EXPECT_EQ(player->getPartIndex("button_01"), 3);
    engine::Node* body = player->getPartSprite("body");
    engine::Node* item = player->getPartSprite("item", -1);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(item, nullptr);
    // A part can be found by name or, with an empty name, by index. An unknown name gives nullptr
    // instead of some default part.
    EXPECT_EQ(player->getPartSprite("", 2), item);
    EXPECT_EQ(player->getPartSprite("nothing"), nullptr);
    EXPECT_EQ(item->getParent(), body) << "parts nest as the part tree";
    EXPECT_EQ(body->getName(), "body");

    engine::Node* badge = engine::Node::create();
    ASSERT_TRUE(player->addPartsChild("item", badge));
    EXPECT_FALSE(player->addPartsChild("nothing", engine::Node::create()));

    player->play("sample/walk", 0, 0);
    driver_.step(1);  // frame 0: item hidden and transparent
    EXPECT_FALSE(badge->isVisibleInTree());
    EXPECT_EQ(badge->getDisplayedOpacity(), 0);

    // Together with the update before, these are six updates at half a frame each, which lands
    // exactly on frame 3.
    driver_.step(5);  // frame 3
    ASSERT_EQ(player->getFrameNo(), 3);
    EXPECT_FLOAT_EQ(body->getPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(body->getPositionY(), -15.0f);
    EXPECT_FLOAT_EQ(body->getRotation(), 30.0f);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(item->getScaleY(), 1.5f);
    EXPECT_TRUE(badge->isVisibleInTree());
    EXPECT_EQ(item->getOpacity(), 153);
    EXPECT_EQ(badge->getDisplayedOpacity(), 153) << "a part's opacity reaches what hangs on it";
    // The badge sits at item's origin: body at (30, -15) turned 30 degrees clockwise, item at (10, 20) in it.
    engine::Vec2 world = badge->convertToWorldSpace(engine::Vec2::ZERO);
    // Turning (10, 20) by 30 degrees clockwise gives x = 10 * 0.866 + 20 * 0.5 = 18.660 and y = 20
    // * 0.866 - 10 * 0.5 = 12.321. The body's offset and the player's position are added to that.
    EXPECT_NEAR(world.x, 100.0f + 30.0f + 18.660f, 0.01f);
    EXPECT_NEAR(world.y, 200.0f - 15.0f + 12.321f, 0.01f);

    player->setAlpha(0);
    EXPECT_EQ(badge->getDisplayedOpacity(), 0) << "the player's alpha reaches the parts' children";
    player->setAlpha(255);
    player->setColor(255, 0, 128);
    EXPECT_EQ(badge->getDisplayedColor(), engine::Color3B(255, 0, 128));

    player->setFlippedX(true);
    // Flipping mirrors the pose at once, without an update: x and rotation change sign while y
    // stays. The attached badge must land on the mirrored spot as well, so the item's own offset
    // has to be mirrored too.
    EXPECT_FLOAT_EQ(body->getPositionX(), -30.0f);
    EXPECT_FLOAT_EQ(body->getRotation(), -30.0f);
    world = badge->convertToWorldSpace(engine::Vec2::ZERO);
    EXPECT_NEAR(world.x, 100.0f - 30.0f - 18.660f, 0.01f) << "the mirrored tree";
    EXPECT_NEAR(world.y, 200.0f - 15.0f + 12.321f, 0.01f);

    player->setGlobalZOrder(10.0f);
    EXPECT_FLOAT_EQ(item->getGlobalZOrder(), 10.0f);

    // Body carries the item as a sub-part but no attached node, so the call must leave its
    // children alone. Clearing every child would tear the part tree apart.
    player->removePartsChild("body");
    EXPECT_EQ(item->getParent(), body) << "sub-parts are not attached nodes";
    player->removePartsChild("item");
    EXPECT_EQ(item->getChildrenCount(), 0u);
}

TEST_F(PlayerTest, PartCellsFollowCellKeysUntilChangedAndTheChangeIsReported) {
    Player* player = addPlayer();
    EXPECT_EQ(player->getPartCell("button_01"), (ss::CellRef{"ui_button", "button_red"}));
    player->play("sample/walk", 0, 0);
    EXPECT_EQ(player->getPartCell("body").cell, "face_a");
    // The cell follows the jump straight away, with no update driven in between.
    player->setFrameNo(5);
    EXPECT_EQ(player->getPartCell("body").cell, "face_b") << "cell key at frame 5";

    struct Case {
        const char* part;
        const char* map;
        const char* cell;
        bool accepted;
        const char* shown;
    };
    // The rows build on one another: a refused change must leave the button on the cell the last
    // accepted row gave it, which is why button_green is repeated. The last row sets the body to
    // face_a against the face_b its key shows at this frame.
    const Case cases[] = {
        {"button_01", "ui_button", "button_blue", true, "button_blue"},
        {"button_01", "ui_button", "2", true, "button_green"},  // by index
        {"button_01", "ui_button", "button_none", false, "button_green"},
        {"button_01", "face", "button_red", false, "button_green"},
        {"button_01", "no_map", "button_red", false, "button_green"},
        {"no_part", "ui_button", "button_red", false, ""},
        {"body", "face", "face_a", true, "face_a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(player->setPartCell(c.part, c.map, c.cell), c.accepted)
            << c.part << " " << c.map << " " << c.cell;
        EXPECT_EQ(player->getPartCell(c.part).cell, c.shown) << c.part << " " << c.map << " " << c.cell;
    }
    // A change holds over the cell keys and over a new play.
    player->setFrameNo(7);
    player->play("other/hold", 0, 0);
    EXPECT_EQ(player->getPartCell("body").cell, "face_a");
    EXPECT_EQ(player->getPartCell("button_01").cell, "button_green");
    // Empty map and cell give the part back to its animation.
    player->play("sample/walk", 0, 9);
    // The play starts at frame 9, behind the cell key at 5, so the body must return to face_b. Had
    // it started before that key, the animation would show face_a as well and the test could not
    // tell the two apart.
    EXPECT_TRUE(player->setPartCell("body", "", ""));
    EXPECT_EQ(player->getPartCell("body").cell, "face_b");
}

TEST_F(PlayerTest, SetDataAgainKeepsTheSameProjectAndRebuildsForAnother) {
    ASSERT_EQ(resources_.addData("res/ssbp/single.ssbp"), "single");
    Player* player = addPlayer();
    engine::Node* body = player->getPartSprite("body");
    engine::Node* badge = engine::Node::create();
    player->addPartsChild("body", badge);
    player->play("sample/walk", 0, 0);
    driver_.step(4);

    // Setting the project already in use must change nothing: the same part nodes, the attached
    // badge, and the play at frame 2, reached by four updates of half a frame.
    player->setData("sample");
    EXPECT_EQ(player->getPartSprite("body"), body);
    EXPECT_EQ(badge->getParent(), body);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->getFrameNo(), 2);

    // Another project replaces the part nodes, so the body and badge pointers taken above are not
    // used from here on. There is no current animation either, and the frame count stays 0 until
    // the next play.
    player->setData("single");
    EXPECT_EQ(player->getPartCount(), 1);
    EXPECT_EQ(player->getPartSprite("body"), nullptr);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->getMaxFrame(), 0);
    player->play("single/idle", 0, 0);
    EXPECT_EQ(player->getMaxFrame(), 2);
    EXPECT_EQ(player->getPartSprite("solo")->getParent(), player);
}

TEST_F(PlayerTest, AMissingProjectGivesAnEmptyPlayerAndOneLogLine) {
    // Drops whatever was logged before, because the test compares the complete list of lines.
    driver_.clearLog();
    Player* player = Player::create(&resources_);
    scene_->addChild(player);
    int ends = 0;
    player->setPlayEndCallback([&ends](Player*) { ++ends; });
    // The failing pair of calls is repeated because game code may ask again and again. Six calls
    // may leave only one line in the log, and play-end must not come although a single loop was
    // asked for.
    for (int i = 0; i < 3; ++i) {
        player->setData("nowhere");
        player->play("nowhere/anim", 1, 0);
    }
    driver_.step(20);
    EXPECT_EQ(player->getMaxFrame(), 0);
    EXPECT_EQ(player->getPartCount(), 0);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(driver_.getLogLines(), Strings{"ss::Player: no project loaded under \"nowhere\""});

    // An animation the project lacks logs and leaves the player as it was.
    player->setData("sample");
    // The same player recovers once it is given a project that is loaded. No update runs after
    // this play, so frame 3 below is the start frame, left untouched by the refused play.
    player->play("sample/walk", 0, 3);
    driver_.clearLog();
    player->play("sample/none", 0, 0);
    EXPECT_EQ(player->getPlayAnimeName(), "sample/walk");
    EXPECT_EQ(player->getFrameNo(), 3);
    EXPECT_EQ(driver_.getLogLines(), Strings{"ss::Player: no animation \"sample/none\" in \"sample\""});
}

}  // namespace
