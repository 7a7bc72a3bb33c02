// The road's dungeon player: on small floors entered against the loopback server, its choices, tapped as a
// finger taps, dig to the goal around rocks, run out of pickaxe before a goal too deep for it, wear the
// pickaxe down without ever touching the goal when it is to lose, give up when nothing is left to dig, and
// stop at an alert over the run.
#include <map>
#include <string>
#include <vector>

#include "Util/StringManager.h"
#include "dungeon/play/RunFixture.h"
#include "host/RoadDigger.h"
#include "net/ServerApiCalls.h"
#include "ui/DialogLayer.h"

namespace runtest {
namespace {

using Turn = RoadDigger::Turn;
constexpr int kX = avatartest::kRock;  // no pickaxe breaks it

// Floors of seven columns, the start at (3, 0). Row 0 road; a rock under the start; a row of blocks; the goal
// at column 3 in a row of rocks; rocks below.
std::vector<int> detourFloor() {
    return {kRoad,  kRoad,  kRoad,  kRoad,  kRoad,  kRoad,  kRoad,   //
            kBlock, kBlock, kBlock, kX,     kBlock, kBlock, kBlock,  //
            kBlock, kBlock, kBlock, kBlock, kBlock, kBlock, kBlock,  //
            kX,     kX,     kX,     kGoal,  kX,     kX,     kX,      //
            kX,     kX,     kX,     kX,     kX,     kX,     kX};
}

// A fountain under the start, which the avatar uses but never walks into; the goal below it, blocks around.
std::vector<int> fountainFloor() {
    constexpr int kF = avatartest::kFountain;
    return {kRoad,  kRoad,  kRoad,  kRoad,  kRoad,  kRoad,  kRoad,   //
            kBlock, kBlock, kBlock, kF,     kBlock, kBlock, kBlock,  //
            kX,     kX,     kBlock, kBlock, kBlock, kX,     kX,      //
            kX,     kX,     kX,     kGoal,  kX,     kX,     kX,      //
            kX,     kX,     kX,     kX,     kX,     kX,     kX};
}

// The goal straight under the start, rocks everywhere else.
std::vector<int> bareGoalFloor() {
    return {kRoad, kRoad, kRoad, kRoad, kRoad, kRoad, kRoad,  //
            kX,    kX,    kX,    kGoal, kX,    kX,    kX,     //
            kX,    kX,    kX,    kX,    kX,    kX,    kX};
}

// The goal walled in by rocks, blocks beside the start.
std::vector<int> walledGoalFloor() {
    return {kBlock, kRoad, kRoad, kRoad, kRoad, kRoad, kBlock,  //
            kX,     kX,    kX,    kX,    kX,    kX,    kX,      //
            kX,     kX,    kX,    kGoal, kX,    kX,    kX,      //
            kX,     kX,    kX,    kX,    kX,    kX,    kX};
}

struct Case {
    const char* what;
    std::vector<int> floor;
    int life;
    bool toWin;
    Turn outcome;
    bool goalHit;
};

const Case kCases[] = {
    {"around the rock to the goal", detourFloor(), 10, true, Turn::WON, true},
    {"a pickaxe too short for the way down", detourFloor(), 2, true, Turn::LOST, false},
    {"around a fountain to the goal", fountainFloor(), 10, true, Turn::WON, true},
    {"to lose, the blocks but never the goal", detourFloor(), 4, false, Turn::LOST, false},
    {"to lose with only the goal to dig", bareGoalFloor(), 10, false, Turn::STUCK, false},
    {"a goal no pickaxe reaches", walledGoalFloor(), 10, true, Turn::STUCK, false},
};

class DiggerTest : public RunTest {
protected:
    // Taps each choice once it has stood reachable for ten frames, as the road does, until the run is
    // decided or the digger is stuck; WAIT when neither came within the frames.
    RoadDigger::Choice play(bool toWin, int frames = 3000) {
        int steady = 0;
        RoadDigger digger;
        for (int frame = 0; frame < frames; ++frame) {
            const RoadDigger::Choice choice = digger.next(nullptr, toWin, alertUp());
            if (choice.turn != Turn::WAIT && choice.turn != Turn::TAP) return choice;
            const bool reachable =
                choice.turn == Turn::TAP && (choice.open || driver().whyUnreachable(choice.node).empty());
            steady = reachable ? steady + 1 : 0;
            if (steady >= 10) {
                steady = 0;
                ++taps;
                digger.tapped(choice);
                if (choice.open)
                    driver().tap(engine::testing::Driver::centreOf(choice.node));
                else
                    tap(choice.node);
                continue;
            }
            driver().step(1);
        }
        return {};
    }
    // As the run fixture enters a floor, with rocks that hold the avatar up as the package's do.
    void enterSolid(const std::vector<int>& gids, int life) {
        std::map<int, floortest::Record> tiles = avatartest::avatarTiles();
        tiles[kGoal]["physicsBody"] = "1";
        tiles[kX]["physicsBody"] = "1";
        std::string tmx = floortest::floorTmx(static_cast<int>(gids.size() / 7), gids, {}, tiles);
        const std::string empty = "<objectgroup id=\"4\" name=\"characterPosition\"/>";
        const std::string start =
            "<objectgroup id=\"4\" name=\"characterPosition\">\n  <object id=\"9\" "
            "name=\"start\" x=\"384\" y=\"64\"/>\n </objectgroup>";
        tmx.replace(tmx.find(empty), empty.size(), start);
        enterFloor(tmx, life);
    }
    static int lifeAt(int column, int row) { return MapMaker::getInstance()->chipAt(7 * row + column)->life; }
    // An alert on the screen, as the road finds it.
    const DialogLayer* alertUp() {
        const std::vector<engine::Node*> alerts = driver().findAllByType("DialogLayer");
        return alerts.empty() ? nullptr : static_cast<const DialogLayer*>(alerts.front());
    }

    int taps = 0;
};

// One run per case: each on a fresh server, device and dungeon.
class RoadDiggerTest : public DiggerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RoadDiggerTest, ItsChoicesDecideTheRunTheWayAskedOrSayWhyNot) {
    const Case& c = GetParam();
    const int goalRow = static_cast<int>(c.floor.size() / 7) - 2;
    enterSolid(c.floor, c.life);
    ASSERT_FALSE(HasFatalFailure());
    const RoadDigger::Choice last = play(c.toWin);
    EXPECT_EQ(last.turn, c.outcome) << "the last choice: " << last.what << " after " << taps << " taps";
    EXPECT_EQ(lifeAt(3, goalRow) < 99, c.goalHit) << "the goal's life " << lifeAt(3, goalRow);
    if (c.outcome == Turn::LOST) {
        EXPECT_EQ(game()->getGameState(), GameManager::StateDead);
    }
    if (c.outcome == Turn::STUCK) {
        EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying);
        EXPECT_EQ(
            last.what,
            std::string(c.toWin ? "no route to the goal from " : "no block left to dig from ") + "cell 3,0");
    }
}

// A refused command's alert comes up over the run as it plays: the digger stops there, naming it, and
// taps nothing under it.
TEST_F(DiggerTest, AnAlertOverTheRunStopsItThereNamingTheAlert) {
    // The alert rows of the package the run added.
    StringManager::getInstance()->init();
    enterSolid(detourFloor(), 10);
    ASSERT_FALSE(HasFatalFailure());
    RoadDigger digger;
    ASSERT_EQ(digger.next(nullptr, true, alertUp()).turn, Turn::TAP) << "the floor, to start";
    startPlay();
    fault("GetPlayerStatus:result=35,times=1");
    ServerApiCalls::getInstance()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitUntil([this] { return alertUp() != nullptr; }));
    const int before = lifeAt(3, 1) + lifeAt(2, 1) + lifeAt(4, 1);
    const RoadDigger::Choice last = play(true, 300);
    EXPECT_EQ(last.turn, Turn::ALERT) << last.what;
    EXPECT_EQ(last.what, "an alert came up over the run: \"お知らせ\"");
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(lifeAt(3, 1) + lifeAt(2, 1) + lifeAt(4, 1), before);
}

// `dig start` stops once the run waits for its next tap: not before the first tap, not during the
// count-down, and with nothing dug, so a road can open the pause menu over a run under way.
TEST_F(DiggerTest, ReadyOnlyOnceTheRunIsUnderWayAndNothingIsDug) {
    enterSolid(detourFloor(), 10);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(RoadDigger::ready()) << "before the first tap";
    RoadDigger digger;
    const RoadDigger::Choice first = digger.next(nullptr, true, alertUp());
    ASSERT_EQ(first.turn, Turn::TAP);
    EXPECT_EQ(first.what, "the floor, to start");
    const int before = lifeAt(3, 1) + lifeAt(2, 1) + lifeAt(4, 1);
    tap(first.node);
    driver().step(1);
    EXPECT_FALSE(RoadDigger::ready()) << "in the count-down";
    ASSERT_TRUE(driver().runUntil([] { return RoadDigger::ready(); }, 600));
    EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying);
    EXPECT_EQ(lifeAt(3, 1) + lifeAt(2, 1) + lifeAt(4, 1), before);
}

INSTANTIATE_TEST_SUITE_P(Floors, RoadDiggerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace runtest
