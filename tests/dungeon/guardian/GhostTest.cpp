// The run's ghosts on a test floor: placement from the map's "enemy" objects, the idle spawn, the state
// cycle up to the explosion on the avatar, binds, the fog's colours and the ghosts that leave play.
#include "GuardianFixture.h"

#include "dungeon/guardian/AnimeGhost.h"

namespace guardiantest {
namespace {

constexpr int kRows = 9;

// ghostFloor prepares the map, the avatar and the ghosts in the order they depend on each other.
// Tests then advance time with play or playUntil and read the ghosts' members directly. Time is
// counted in frames, 60 to the second.
class GhostTest : public GuardianTest {
protected:
    // Builds a road row over ground rows with ghosts on the listed (column, row) cells of the "enemy"
    // group, written as the map editor places them (x from the right edge, y from the top), and sets the
    // avatar on (column, row).
    MapMaker* ghostFloor(const std::vector<std::pair<int, int>>& cells, int column, int row,
                         std::vector<std::string> rawObjects = {}) {
        std::string group = " <objectgroup id=\"5\" name=\"enemy\">\n";
        int id = 1;
        for (const auto& [c, r] : cells) {
            // A cell is 128 points wide and 64 reaches its centre: column 6 becomes x 64 and
            // column 0 becomes x 832.
            const int x = 64 + 128 * (7 - 1 - c);
            const int y = 64 + 128 * r;
            // The cells are appended after the raw objects a test passes in, so raw objects come
            // first in the group.
            rawObjects.push_back("x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"");
        }
        for (const std::string& attributes : rawObjects)
            group += "  <object id=\"" + std::to_string(id++) + "\" " + attributes + "/>\n";
        group += " </objectgroup>\n";
        std::string tmx = floorTmx(kRows, topRow(filled(1, kRoad), kRows - 1), {}, avatarTiles());
        const std::string empty = " <objectgroup id=\"5\" name=\"enemy\"/>\n";
        // The text must match the empty group of the generated map exactly. If it is not found,
        // replace throws std::out_of_range and the test stops here.
        tmx.replace(tmx.find(empty), empty.size(), group);

        engine::FileUtils::getInstance()->addSearchPath(TARVESSA_ASSETS_DIR);
        FloorPackage::useAnimations();
        EffectManager::getInstance()->init(mapLayer, uiLayer, 0.0f);
        for (int table : {CharacterManager::kMoveSpeedTable, CharacterManager::kAnimationTypeTable,
                          CharacterManager::kActionTypeTable})
            FloorPackage::setMaster(table, moveTables(table, 0.2f));
        world = std::make_unique<b2World>(b2Vec2(0, -9.8f));
        package.writeFloor("ghosts", tmx);
        maker = FloorPackage::build("ghosts", world.get());
        maker->parentAdd(mapLayer);
        characters()->init();
        characters()->gameInit(world.get());
        characters()->initStartPickel(20);
        characters()->parentAdd(mapLayer);
        stand(column, row);
        // The avatar gets 20 frames on the floor before there are any ghosts, so these frames use
        // up none of a ghost's wait.
        frame(20);
        // Cleared before the ghosts' init and not after it, so that messages about objects that
        // could not be placed can still be counted.
        log.clear();
        ghosts()->init();
        ghosts()->parentAdd(mapLayer);
        return maker;
    }
    static GhostManager* ghosts() { return GhostManager::getInstance(); }
    // at() throws on an index with no ghost, so a missing spawn ends the test instead of reading
    // past the list.
    static AnimeGhost* ghost(size_t n) { return static_cast<AnimeGhost*>(ghosts()->ghosts.at(n).get()); }
    // Frames of the run while playing: the avatar's frame, then the ghosts'.
    void play(int count = 1, bool scrolled = true) {
        for (int i = 0; i < count; ++i) {
            frame();
            ghosts()->update(mapLayer, scrolled);
        }
    }
    // The condition is tested after each frame, so the result is at least 1 even if it already
    // held before the call. Running out of frames records a failure but lets the test go on with
    // the limit as its result.
    int playUntil(const std::function<bool()>& condition, int limit = 900) {
        for (int i = 1; i <= limit; ++i) {
            play();
            if (condition()) return i;
        }
        ADD_FAILURE() << "the condition did not come within " << limit << " frames";
        return limit;
    }
    int life() const { return weapon()->life; }
};

TEST_F(GhostTest, MapObjectsPlaceWaitingGhostsOnTheirChips) {
    // x = 64 names the rightmost column; an object off the floor places nothing.
    ghostFloor({{6, 2}, {0, 5}, {4, 1}}, 3, 0, {"x=\"-1000\" y=\"64\""});
    ASSERT_EQ(ghosts()->ghosts.size(), 3u);
    const int cells[] = {2 * 7 + 6, 5 * 7 + 0, 1 * 7 + 4};
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(ghost(n)->getPosition(), maker->getTargetMapChipPoint(cells[n])) << n;
        EXPECT_EQ(ghost(n)->state, Ghost::StatePlaced) << n;
        EXPECT_FALSE(ghost(n)->isActive) << n;
        EXPECT_FALSE(ghost(n)->isVisible()) << n;
        EXPECT_EQ(ghost(n)->homingMode, Ghost::HomingWalk) << n;
        EXPECT_FLOAT_EQ(ghost(n)->homingTime, 3.0f);
        EXPECT_FLOAT_EQ(ghost(n)->waitTime, 3.0f);
        EXPECT_EQ(ghost(n)->damage, 5);
        EXPECT_EQ(ghost(n)->getParent(), mapLayer);
        EXPECT_EQ(ghost(n)->getLocalZOrder(), GhostManager::kGhostZ);
        EXPECT_EQ(ghost(n)->idleAnime, 8) << "kind 0's idle animation";
    }
    // Measured from the right edge of a floor 896 points wide, x -1000 lies 1896 points from the
    // left, and 1896 / 128 gives column 14, well past the last column, 6.
    EXPECT_EQ(log.count("-- GhostManager: no chip at (14, 0) for a ghost --"), 1);

    // The next run's init lets these go and starts its counters over.
    ghosts()->popLevel = 3;
    // Both counters are set to values other than zero so that the reset by init can be seen.
    ghosts()->idleFrames = 50;
    ghosts()->init();
    EXPECT_EQ(ghosts()->ghosts.size(), 3u) << "the same floor places them again";
    EXPECT_EQ(ghosts()->popLevel, 0);
    EXPECT_EQ(ghosts()->idleFrames, 0);
}

// A placed ghost beside the avatar: it waits 4 s, chases, latches on, explodes 2.5 s later for 5 points
// and vanishes 2 s after that, for good.
TEST_F(GhostTest, TheStateCycleEndsInAnExplosionOnTheAvatar) {
    ghostFloor({{5, 0}}, 3, 0);
    // Sounds are looked up later by number, so earlier ones are dropped here and cannot stand in
    // for the latch or the explosion.
    engine::AudioEngine::getInstance()->clearJournal();
    AnimeGhost* g = ghost(0);
    play();
    EXPECT_TRUE(g->isActive);
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(g->state, Ghost::StateWaiting);

    const int waited = playUntil([g] { return g->state == Ghost::StateHoming; });
    // Four seconds are 240 frames. The margin of 2 allows for a timer's end showing in the state a
    // frame or so later.
    EXPECT_NEAR(waited, 240, 2);
    play();
    EXPECT_EQ(g->bodySprite->getAnimeIndex(), 1) << "kind 0's move animation";
    EXPECT_EQ(g->lampSprite->getAnimeIndex(), 7);
    EXPECT_TRUE(g->isMoving);

    playUntil([g] { return g->state == Ghost::StateAttaching; });
    EXPECT_EQ(g->bodySprite->getAnimeIndex(), 2) << "the attach animation";
    const std::vector<int> latch = FloorPackage::sounds();
    EXPECT_NE(std::find(latch.begin(), latch.end(), 67), latch.end()) << "the latch sound";
    const int attaching = playUntil([g] { return g->state == Ghost::StateAttached; });
    EXPECT_NEAR(attaching, 12, 2);
    // Latching on costs nothing by itself. The 5 points go when the fuse of 150 frames ends,
    // taking life from 20 to 15.
    EXPECT_EQ(life(), 20);

    const int fuse = playUntil([g] { return g->state == Ghost::StateGone; });
    EXPECT_NEAR(fuse, 150, 2);
    EXPECT_EQ(life(), 15);
    const std::vector<int> boom = FloorPackage::sounds();
    EXPECT_NE(std::find(boom.begin(), boom.end(), 66), boom.end()) << "the explosion";
    play(2);
    EXPECT_FALSE(g->isActive);
    EXPECT_EQ(g->bodySprite->getAnimeIndex(), 4) << "the vanish animation";
    EXPECT_TRUE(g->isVisible());
    play(120);
    EXPECT_FALSE(g->isVisible());
    // Another two seconds show that the ghost neither returns nor explodes a second time.
    play(120);
    EXPECT_FALSE(g->isVisible()) << "a gone ghost does not come back into play";
    EXPECT_FALSE(g->isActive);
    EXPECT_EQ(life(), 15) << "it exploded once";
}

TEST_F(GhostTest, AStillCameraSpawnsADashingGhostEveryTwoSeconds) {
    struct Case {
        int avatarColumn;
        float x;
    };
    // The visible width is 750: the ghost comes on the side away from the avatar, 256 above the centre.
    for (const Case& c : {Case{1, 375.0f + 512}, Case{5, 375.0f - 512}}) {
        // The start points are x 887 and x -137, both outside the visible 0 to 750, so the ghost
        // comes in from beyond the edge.
        ghostFloor({}, c.avatarColumn, 0);
        play(120, false);
        EXPECT_TRUE(ghosts()->ghosts.empty()) << c.avatarColumn;
        // The 120 still frames must have passed first, so the ghost appears on the 121st.
        play(1, false);
        ASSERT_EQ(ghosts()->ghosts.size(), 1u) << c.avatarColumn;
        EXPECT_EQ(ghost(0)->getPosition(), engine::Vec2(c.x, 667.0f + 256)) << c.avatarColumn;
        EXPECT_EQ(ghost(0)->homingMode, Ghost::HomingDash);
        EXPECT_FLOAT_EQ(ghost(0)->dashDelay, 2.0f);
        EXPECT_FLOAT_EQ(ghost(0)->homingTime, 4.5f);
        EXPECT_EQ(ghost(0)->idleAnime, 10) << "kind 1's idle animation";
        EXPECT_EQ(ghost(0)->getParent(), mapLayer);
        EXPECT_EQ(ghosts()->popLevel, 1);
        // The second ghost is due 120 frames after the first, on still frame 241, and not after
        // another 121.
        play(119, false);
        EXPECT_EQ(ghosts()->ghosts.size(), 1u);
        play(1, false);
        EXPECT_EQ(ghosts()->ghosts.size(), 2u) << "another 120 still frames";
        EXPECT_EQ(ghosts()->popLevel, 2);

        // One frame of scrolling starts the count over.
        play(100, false);
        // Scrolling clears the spawn level along with the frame count. The ghosts already there
        // stay, and the next one again needs the full 121 still frames.
        play(1, true);
        EXPECT_EQ(ghosts()->idleFrames, 0);
        EXPECT_EQ(ghosts()->popLevel, 0);
        play(120, false);
        EXPECT_EQ(ghosts()->ghosts.size(), 2u);
        play(1, false);
        EXPECT_EQ(ghosts()->ghosts.size(), 3u);
        ghosts()->resetForTesting();
    }
}

TEST_F(GhostTest, AScrollingCameraNeverSpawns) {
    ghostFloor({}, 1, 0);
    // Far more than the 121 frames after which a still camera would have brought the first ghost.
    play(600, true);
    EXPECT_TRUE(ghosts()->ghosts.empty());
}

TEST_F(GhostTest, AReservedGhostJoinsAtTheNextUpdateAlreadyChasing) {
    ghostFloor({}, 1, 0);
    // The ghost is returned at once but waits in the reserved list until the next update. Its
    // start uses the given height, 500 + 256, but not the given x: it stands 384 right of the
    // centre, at 759, just outside the view.
    Ghost* g = ghosts()->setReserveGhost(engine::Vec2(300, 500), GhostManager::KindCalled);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(ghosts()->ghosts.empty());
    EXPECT_EQ(g->getPosition(), engine::Vec2(375 + 384, 500 + 256));
    EXPECT_EQ(g->target, avatar()->getPosition());
    EXPECT_FLOAT_EQ(g->dashDelay, 1.0f);
    EXPECT_FLOAT_EQ(g->waitTime, 0.0f);
    play();
    ASSERT_EQ(ghosts()->ghosts.size(), 1u);
    EXPECT_TRUE(ghosts()->reservedGhosts.empty());
    EXPECT_EQ(g->state, Ghost::StateHoming);
    EXPECT_EQ(g->getParent(), mapLayer);
    EXPECT_FLOAT_EQ(g->getGlobalZOrder(), -1500.0f);
    // The first update adds the ghost and sets it chasing. It takes this second one before it is
    // active and moving.
    play();
    EXPECT_TRUE(g->isActive);
    EXPECT_TRUE(g->isMoving) << "it skips the wait";
}

TEST_F(GhostTest, ABindCancelsTheExplosionAndTheGhostChasesAgain) {
    ghostFloor({{4, 0}}, 3, 0);
    AnimeGhost* g = ghost(0);
    playUntil([g] { return g->state == Ghost::StateAttached; });
    // Uses up 60 of the fuse's 150 frames. The bind lasts 120, longer than the 90 left, so a fuse
    // still running would go off during it.
    play(60);
    ghosts()->bindGhost(2.0f);
    // bindGhost just marks the ghost; the bind itself starts in the updates that follow.
    EXPECT_EQ(g->state, Ghost::StateBindRequested);
    play(2);
    EXPECT_EQ(g->state, Ghost::StateBound);
    EXPECT_TRUE(g->bindSprite->isVisible());
    EXPECT_EQ(log.count("-- BIND_START --"), 1);
    // The explosion was due 90 frames after the bind; the bind ends 2 s after it began.
    const int bound = 2 + playUntil([g] { return g->state != Ghost::StateBound; });
    EXPECT_NEAR(bound, 121, 2);
    EXPECT_EQ(life(), 20) << "the fuse was cut";
    EXPECT_EQ(log.count("-- BIND_END --"), 1);
    // The ghost has to reach the avatar again, and a new fuse then runs to its end.
    playUntil([g] { return g->state == Ghost::StateAttached; });
    playUntil([g] { return g->state == Ghost::StateGone; });
    EXPECT_EQ(life(), 15) << "attached again, it explodes";
    EXPECT_EQ(log.count("-- BIND_INVISIBLE --"), 1);
    EXPECT_FALSE(g->bindSprite->isVisible());
}

TEST_F(GhostTest, AShortBindStillHoldsTheLeadSecond) {
    ghostFloor({{6, 0}}, 3, 0);
    AnimeGhost* g = ghost(0);
    playUntil([g] { return g->state == Ghost::StateHoming; });
    ghosts()->bindGhost(0.5f);
    // This works because bindGhost changes the state at once. If the ghost were still homing here,
    // the first frame would already meet the condition.
    const int bound = playUntil([g] { return g->state == Ghost::StateHoming; });
    // Half a second would be 30 frames, but a bind holds for at least one second, so about 60 are
    // expected.
    EXPECT_NEAR(bound, 61, 2);
    EXPECT_TRUE(g->isMoving) << "it chases at once";
}

TEST_F(GhostTest, OnlyGhostsInPlayAreBound) {
    // Row 8's centre is 976 - 848 = 128 points up: in the band. A ghost moved far below stays out of play.
    ghostFloor({{6, 0}, {0, 8}}, 3, 0);
    // Row 8 alone would still count as in play, so the ghost is moved down before its first update
    // can activate it.
    ghost(1)->setPosition(ghost(1)->getPositionX(), -400);
    play();
    ASSERT_TRUE(ghost(0)->isActive);
    ASSERT_FALSE(ghost(1)->isActive);
    ghosts()->bindGhost(3.0f);
    EXPECT_EQ(ghost(0)->state, Ghost::StateBindRequested);
    // The ghost out of play keeps its placed state, so the bind passes it by.
    EXPECT_EQ(ghost(1)->state, Ghost::StatePlaced);
}

TEST_F(GhostTest, TheFogOverTheCellColoursTheGhost) {
    ghostFloor({{5, 3}}, 3, 0);
    AnimeGhost* g = ghost(0);
    struct Case {
        int level;
        engine::Color3B body, lamp;
    };
    // The hidden level comes twice, first and last, to show that a ghost darkens again after full
    // colour. The body goes black there while the lamp keeps half its brightness.
    const Case cases[] = {{MapFilter::LevelHidden, {0, 0, 0}, {128, 128, 128}},
                          {MapFilter::LevelDimmed, {64, 64, 64}, {255, 255, 255}},
                          {MapFilter::LevelReachable, {255, 255, 255}, {255, 255, 255}},
                          {MapFilter::LevelLit, {255, 255, 255}, {255, 255, 255}},
                          {MapFilter::LevelHidden, {0, 0, 0}, {128, 128, 128}}};
    for (const Case& c : cases) {
        maker->filterAt(3 * 7 + 5)->hyde(c.level);
        // The ghosts are updated without a frame of the run. Five updates are far fewer than the
        // wait takes, so the ghost is still over the cell whose fog is changed.
        ghosts()->update(mapLayer, true);
        EXPECT_EQ(g->bodySprite->getPlayer()->getColor(), c.body) << c.level;
        EXPECT_EQ(g->lampSprite->getPlayer()->getColor(), c.lamp) << c.level;
    }
}

TEST_F(GhostTest, AGhostAboveTheScreenLeavesPlayUnlessItHasLatchedOn) {
    ghostFloor({{6, 0}, {4, 0}}, 3, 0);
    AnimeGhost* chaser = ghost(0);
    AnimeGhost* rider = ghost(1);
    // The rider starts one column from the avatar and the chaser three, so there is a moment when
    // one has latched on and the other has not.
    playUntil([rider] { return rider->state == Ghost::StateAttached; });
    // Relies on the order of the state values: those up to StateHoming come before latching on. A
    // chaser already attached would make the rest meaningless.
    ASSERT_LE(chaser->state, Ghost::StateHoming);
    // The camera drops by 1000 points: both ghosts are above the top of the screen.
    mapLayer->setPositionY(1000);
    play();
    EXPECT_EQ(chaser->state, Ghost::StateGone);
    EXPECT_FALSE(chaser->isActive);
    EXPECT_FALSE(chaser->isVisible());
    EXPECT_EQ(rider->state, Ghost::StateAttached) << "a latched ghost rides on";
    EXPECT_EQ(rider->getPosition(), avatar()->getPosition());
    mapLayer->setPositionY(0);
}

TEST_F(GhostTest, AContinueEndsEveryGhostInPlay) {
    ghostFloor({{6, 0}, {0, 0}}, 3, 0);
    // Half a second in, both ghosts are still in their wait of four seconds, so a timer is pending
    // when they are ended.
    play(30);
    ghosts()->popLevel = 2;
    ghosts()->idleFrames = 70;
    ghosts()->killGhost(1);
    EXPECT_EQ(ghosts()->popLevel, 0);
    EXPECT_EQ(ghosts()->idleFrames, 0);
    for (size_t n = 0; n < 2; ++n) EXPECT_EQ(ghost(n)->state, Ghost::StateGone) << n;
    // Well beyond the 240 frames of the wait: a timer left running would have set the ghosts
    // chasing by now.
    play(600);
    for (size_t n = 0; n < 2; ++n) {
        EXPECT_FALSE(ghost(n)->isActive) << n;
        EXPECT_EQ(ghost(n)->state, Ghost::StateGone) << n << ": its wait was stopped";
    }
    EXPECT_EQ(life(), 20);
}

TEST_F(GhostTest, APausedMapHoldsTheGhosts) {
    ghostFloor({{6, 0}}, 3, 0);
    AnimeGhost* g = ghost(0);
    play();
    ASSERT_EQ(g->state, Ghost::StateWaiting);
    pausing->setPause(true);
    // 600 frames would outlast the wait of 240 if its timer ran on during the pause.
    frame(600);  // the run's frame stops calling the ghosts' update too
    EXPECT_EQ(g->state, Ghost::StateWaiting);
    pausing->setPause(false);
    // One frame of the 240 was played before the pause, so 239 remain: the wait resumes where it
    // stopped and does not start over.
    EXPECT_NEAR(playUntil([g] { return g->state == Ghost::StateHoming; }), 239, 2);
}

}  // namespace
}  // namespace guardiantest
