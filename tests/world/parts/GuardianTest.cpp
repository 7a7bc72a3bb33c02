// The world guardian: drifting with the scrolling ground and walking back, the ride requests with their
// refusals and callbacks, the big jump's chain, its poses, figures and stomps.
#include "anime/AnimeSprite.h"
#include "world/parts/WorldGuardian.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

// Holds one guardian made anew for each test, and drives it through its manager as the world map
// would. Ride requests answer by callback some frames later, so the tests log the callbacks and
// run frames until the log or the state changes.
class GuardianTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A failure here ends SetUp, and the test body is then not run with a null guardian.
        ASSERT_TRUE(WorldGuardianManager::getInstance()->instant(world_));
        guardian_ = WorldGuardianManager::getInstance()->getGuardian();
        centre_ = visible_.width * 0.5f;
    }
    // One frame in the world map's order: the guardian's update, then the scroll command, then the engine.
    void frame(int scroll = 0) {
        // The update comes before the scroll command, so a command shows its effect on the
        // following frame. Only the sign of scroll matters: negative is left, positive is right,
        // zero stops.
        WorldGuardianManager::getInstance()->update(kFrame, view_);
        if (scroll < 0) WorldGuardianManager::getInstance()->moveToGroundLeft();
        if (scroll > 0) WorldGuardianManager::getInstance()->moveToGroundRight();
        if (scroll == 0) WorldGuardianManager::getInstance()->moveToGroundStop();
        driver_.step();
    }
    void frames(int n, int scroll = 0) {
        for (int i = 0; i < n; ++i) frame(scroll);
    }
    // Runs frames until the condition holds; false after `limit` frames.
    template <class F>
    bool until(F condition, int limit = 600) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more after the last.
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            frame(99);
        }
        return condition();
    }
    // The log is captured by reference and must outlive the callback; the name is copied.
    WorldGuardian::Callback counter(std::vector<std::string>& log, const std::string& name) {
        return [&log, name](engine::Ref*) { log.push_back(name); };
    }
    // Gets the avatar aboard: move to the centre, then catch.
    void board() {
        std::vector<std::string> log;
        // The catch is requested from inside the centring callback, so the guardian is free and in
        // place by the time it is asked to pick the avatar up.
        WorldGuardianManager::getInstance()->moveToCenter(
            [this](engine::Ref*) { WorldGuardianManager::getInstance()->vuzoCatch(nullptr); });
        ASSERT_TRUE(until([this] { return guardian_->getActionState() == WorldGuardian::kCarrying; }));
    }

    WorldGuardian* guardian_ = nullptr;
    float centre_ = 0.0f;
    // A tiny view far from the world, so stomps stay out of sight unless a test widens it.
    engine::Rect view_ = engine::Rect(-9999, -9999, 1, 1);
};

TEST_F(GuardianTest, DriftsWithTheGroundAndWalksBackToTheCentre) {
    EXPECT_FLOAT_EQ(guardian_->getX(), centre_ - 300.0f);
    // The first command is given after this frame's update, so drifting begins with the loop
    // below.
    frame(-1);
    bool startedBack = false;
    for (int i = 0; i < 240; ++i) {
        frame(-1);
        if (!startedBack && guardian_->isReturning()) {
            startedBack = true;
            EXPECT_GE(guardian_->getX(), centre_ + 300.0f) << "walks back from 300 px right of the centre";
            // Allows two frames of scrolling past the 300 px mark, about 23.3 px, since the turn
            // is noticed by an update and seen after it.
            EXPECT_LT(guardian_->getX(), centre_ + 300.0f + 2 * 700.0f / 60.0f + 0.01f)
                << "on the first such frame";
        }
    }
    EXPECT_TRUE(startedBack);
    EXPECT_TRUE(guardian_->isWalking());
    const float x = guardian_->getX();
    EXPECT_NEAR(x, centre_ + 1200.0f, 15.0f) << "its own 700 px/s cancels the scroll beyond 1200 px";
    // Half a second more of scrolling must leave it in place, which shows a balance and not a
    // moment in passing.
    frames(30, -1);
    EXPECT_NEAR(guardian_->getX(), x, 15.0f);
    // The avatar stops: back at 700 px/s, then 200 px/s, stopping within 300 px of the centre.
    ASSERT_TRUE(until([this] { return !guardian_->isReturning(); }, 900));
    EXPECT_LE(guardian_->getX(), centre_ + 300.0f);
    EXPECT_GT(guardian_->getX(), centre_ + 280.0f);
    ASSERT_TRUE(until([this] { return guardian_->getCurrentState() == WorldGuardian::kStandAlone; }));
    EXPECT_FALSE(guardian_->isWalking());
}

// The range that counts as close is uneven: 15 px to the right and 9 px to the left are set at
// once, while 20 and -10 are already walked.
TEST_F(GuardianTest, MovesToTheCentreAtOnceWhenCloseElseInOneSecond) {
    const struct {
        float offset;
        bool atOnce;
    } cases[] = {{15.0f, true}, {-9.0f, true}, {20.0f, false}, {-10.0f, false}, {-300.0f, false}};
    for (const auto& c : cases) {
        // Makes a new guardian for each case, so the pointer has to be fetched again.
        WorldGuardianManager::getInstance()->instant(world_);
        guardian_ = WorldGuardianManager::getInstance()->getGuardian();
        guardian_->getSprite()->getPlayer()->setPositionX(centre_ + c.offset);
        int calls = 0;
        WorldGuardianManager::getInstance()->moveToCenter([&calls](engine::Ref*) { ++calls; });
        EXPECT_EQ(calls, c.atOnce ? 1 : 0) << "offset " << c.offset;
        if (!c.atOnce) {
            EXPECT_EQ(guardian_->getActionState(), WorldGuardian::kToCentre);
            // 55 frames stay under the second the move takes and 65 go past it, which brackets the
            // callback without depending on the exact frame.
            frames(55);
            EXPECT_EQ(calls, 0) << "offset " << c.offset << ": the move takes a second";
            frames(10);
            EXPECT_EQ(calls, 1) << "offset " << c.offset;
        }
        // Holds for the immediate cases too: a guardian 15 px off is put exactly on the centre.
        EXPECT_FLOAT_EQ(guardian_->getX(), centre_) << "offset " << c.offset;
        EXPECT_EQ(guardian_->getActionState(), WorldGuardian::kFree);
        frames(10);
        EXPECT_EQ(calls, 1) << "called back once";
    }
}

TEST_F(GuardianTest, PicksTheAvatarUpAndPutsItDownCallingBackOnceEach) {
    std::vector<std::string> log;
    // Placing it on the centre by hand leaves the centring move out, so only the pick-up is timed.
    guardian_->getSprite()->getPlayer()->setPositionX(centre_);
    WorldGuardianManager::getInstance()->vuzoCatch(counter(log, "catch"));
    EXPECT_TRUE(log.empty()) << "no call back from inside the request";
    // The state is busy at once, although the callback comes much later; that is what keeps a
    // second request out.
    EXPECT_EQ(guardian_->getActionState(), WorldGuardian::kBusy);
    frame();
    EXPECT_EQ(guardian_->getCarryingFlag(), 1);
    EXPECT_TRUE(guardian_->getWalker()->getPlayer()->isVisible()) << "the avatar walks up";
    ASSERT_TRUE(until([this] { return guardian_->getCurrentState() == WorldGuardian::kPickUp; }, 90));
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(until([&log] { return !log.empty(); }, 90));
    EXPECT_EQ(log, std::vector<std::string>{"catch"});
    EXPECT_TRUE(guardian_->isRiderAboard());
    EXPECT_EQ(guardian_->getActionState(), WorldGuardian::kCarrying);
    EXPECT_TRUE(guardian_->getFigure(1)->isVisible()) << "the rider on the neck";
    EXPECT_FALSE(guardian_->getFigure(0)->isVisible());
    EXPECT_FALSE(guardian_->getWalker()->getPlayer()->isVisible());

    // Asked for while carrying, the one state from which this test expects a release to be
    // accepted.
    WorldGuardianManager::getInstance()->vuzoRelease(counter(log, "release"));
    EXPECT_EQ(log.size(), 1u);
    ASSERT_TRUE(until([&log] { return log.size() == 2; }, 180));
    EXPECT_EQ(log.back(), "release");
    EXPECT_FALSE(guardian_->isRiderAboard());
    EXPECT_EQ(guardian_->getActionState(), WorldGuardian::kFree);
    // The action state is free as soon as the callback runs, but the pose and the carrying flag
    // are given a few frames to follow.
    frames(5);
    EXPECT_EQ(guardian_->getCurrentState(), WorldGuardian::kStandAlone);
    EXPECT_EQ(guardian_->getCarryingFlag(), 0);
    // Another second of frames would expose a callback that was kept and run again.
    frames(60);
    EXPECT_EQ(log.size(), 2u) << "each callback ran once";
}

// A refused request must drop its callback, not store it, so each pair is followed by 90 frames in
// which a late call would show up in the log.
TEST_F(GuardianTest, RefusesRequestsOutOfTurnWithoutCallingBack) {
    std::vector<std::string> log;
    WorldGuardianManager::getInstance()->vuzoRelease(counter(log, "release at state 0"));
    WorldGuardianManager::getInstance()->towerMoveEnd(counter(log, "arrive without leaving"));
    frames(90);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(guardian_->getActionState(), WorldGuardian::kFree);
    board();
    WorldGuardianManager::getInstance()->vuzoCatch(counter(log, "catch with the rider aboard"));
    WorldGuardianManager::getInstance()->moveToCenter(counter(log, "centre while carrying"));
    frames(90);
    // The message is built only when the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(guardian_->getActionState(), WorldGuardian::kCarrying);
}

// Each request is made from the callback of the one before. This works only if the guardian has
// reached its next state before it calls back; otherwise the nested request would be refused and
// the log would stay short.
TEST_F(GuardianTest, RunsTheBigJumpChainInOrder) {
    board();
    std::vector<std::string> log;
    WorldGuardianManager* manager = WorldGuardianManager::getInstance();
    manager->towerMoveStart([&](engine::Ref*) {
        log.push_back("left");
        EXPECT_FALSE(guardian_->getSprite()->getPlayer()->isVisible()) << "gone for the jump";
        manager->towerMoveEnd([&](engine::Ref*) {
            log.push_back("arrived");
            manager->vuzoRelease([&](engine::Ref*) { log.push_back("released"); });
        });
    });
    // Nothing may be called back inside towerMoveStart itself.
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(until([&log] { return log.size() == 3; }, 400));
    EXPECT_EQ(log, (std::vector<std::string>{"left", "arrived", "released"}));
    EXPECT_TRUE(guardian_->getSprite()->getPlayer()->isVisible());
    EXPECT_EQ(guardian_->getActionState(), WorldGuardian::kFree);
    EXPECT_FALSE(guardian_->isTowerHidden());
}

TEST_F(GuardianTest, WalksWithTheRiderAndTurnsTheFigureOnTheNeck) {
    board();
    // Two frames are the least that can show a result: the first gives the command after its
    // update, and the second one's update acts on it.
    frames(2, -1);
    EXPECT_EQ(guardian_->getCurrentState(), WorldGuardian::kWalkLeft);
    EXPECT_EQ(guardian_->getFigure(1)->getAnimeIndex(), 8);
    EXPECT_TRUE(guardian_->isWalking());
    frames(2, 1);
    EXPECT_EQ(guardian_->getCurrentState(), WorldGuardian::kWalkRight);
    EXPECT_EQ(guardian_->getFigure(1)->getAnimeIndex(), 7);
    frames(2, 0);
    EXPECT_EQ(guardian_->getCurrentState(), WorldGuardian::kStandRider);
    EXPECT_EQ(guardian_->getFigure(1)->getAnimeIndex(), 7) << "stopping keeps the figure's animation";
    EXPECT_FALSE(guardian_->isWalking());
}

TEST_F(GuardianTest, StompsOnlyInTheAvatarsView) {
    const struct {
        const char* what;
        bool inView;
    } cases[] = {{"out of view", false}, {"in view", true}};
    for (const auto& c : cases) {
        // Clears the sounds of the previous case, which would otherwise be added to this one's
        // stomps.
        engine::AudioEngine::getInstance()->reset();
        WorldGuardianManager::getInstance()->instant(world_);
        guardian_ = WorldGuardianManager::getInstance()->getGuardian();
        view_ = c.inView ? engine::Rect(-2000, -2000, 5000, 5000) : engine::Rect(-9999, -9999, 1, 1);
        board();
        // Taken after boarding and before the walk, so it is the place the world must return to
        // after shaking.
        const engine::Vec2 rest = world_->getPosition();
        int shaking = 0;
        for (int i = 0; i < 60; ++i) {
            frame(-1);
            // A shake runs as an action on the world node, so frames with a running action are
            // counted as shaking.
            shaking += world_->getNumberOfRunningActions() > 0;
        }
        // A stomp may play any of these three sounds, so only their sum tells whether there was
        // one.
        const int stomps = playCount(42) + playCount(43) + playCount(44);
        EXPECT_EQ(stomps > 0, c.inView) << c.what << ": " << stomps << " stomps";
        EXPECT_EQ(shaking > 0, c.inView) << c.what;
        // Stops the walk and gives the last shake time to finish before the exact comparison of
        // positions.
        frames(30);
        EXPECT_EQ(world_->getPosition(), rest) << c.what << ": the shake ends where it started";
    }
}

}  // namespace
}  // namespace worldtest
