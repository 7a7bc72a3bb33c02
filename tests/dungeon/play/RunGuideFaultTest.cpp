// A guide's report (SetWordTutorial) spoilt once by the loopback server during a dungeon run (refused,
// HTTP 500, an undecodable reply, a time-out), one row per fault, its answer in before the guide's
// closing plays a frame as on the host's clock. Mid-run (an item's guide): the alert comes up over the
// run and stands on top, the board and the HUD behind it take no taps, the run holds still under it and
// keeps what it has (the pickaxe, the gold found, the floor), and its button leads on: a refusal back to
// the run through its pause menu, and on to the goal; a failed exchange to the title. At the goal (a
// stage-clear guide): nothing comes up on the dungeon's screen as it fades; the win is taken and shown,
// and an alert stands on the result screen. Either way the guide is reported once and not shown again
// in the run. Everything is touched as a finger would.
#include <chrono>
#include <set>
#include <thread>
#include <utility>

#include "dungeon/avatar/Weapon.h"
#include "dungeon/continue/PauseLayer.h"
#include "dungeon/play/RunContinueFixture.h"
#include "dungeon/support/CommandFaults.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/scene/TransitionScene.h"
#include "engine/system/HttpClient.h"
#include "net/ServerCommunication.h"
#include "startup/FirstActionLayer.h"
#include "ui/DialogLayer.h"

namespace runtest {
namespace {

using dungeontest::CommandFault;

// The first pick-up of a treasure box (item 11, tile 5) opens guide 2.
constexpr int kBoxTile = 5;
constexpr int kBoxGuide = 2;

// What a run holds that a failed report must leave alone.
struct Held {
    int column = 0, row = 0, pickaxe = 0, gold = 0;
    std::vector<std::pair<int, int>> chips;  // each cell's chip id and life
    bool operator==(const Held& o) const {
        return column == o.column && row == o.row && pickaxe == o.pickaxe && gold == o.gold &&
               chips == o.chips;
    }
};

class RunGuideFaultTest : public RunContinueTest, public ::testing::WithParamInterface<CommandFault> {
protected:
    void SetUp() override {
        // The server knows the run's stages, so it takes the quest's result.
        serverAssets_.write(
            "master/stage_detail.json",
            R"([{"id": 0, "floor": 1, "stamina": [0]}, {"id": 1, "floor": 4, "stamina": [0]}])");
        RunContinueTest::SetUp();
        // Stage 0 with one floor, stage 1 with four.
        installStages({1, 4});
        putLayer<WorldProbe>(MultiResolutionLayer::kTitleSceneReturn);
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id)
            TutorialManager::getInstance()->setIsFirstAction(id, true);
    }

    std::vector<DialogLayer*> alerts() {
        std::vector<DialogLayer*> out;
        for (engine::Node* node : driver().findAllByType("DialogLayer"))
            out.push_back(static_cast<DialogLayer*>(node));
        return out;
    }
    static Held held() {
        Held h;
        h.column = avatar()->column;
        h.row = avatar()->row;
        h.pickaxe = avatar()->getWeapon() ? avatar()->getWeapon()->life : -1;
        h.gold = record()->gameGold;
        for (const MapChip* chip : MapMaker::getInstance()->getMapData())
            h.chips.emplace_back(chip ? chip->id : -1, chip ? chip->life : -1);
        return h;
    }
    std::set<int> serverGuides() {
        std::set<int> ids;
        account([&ids](loopback::Account& a) { ids = a.wordTutorials; });
        return ids;
    }
    // As the host's clock does: no frame runs while the report is out, so its answer is in before the
    // guide's closing has played a frame (a reply that comes late comes after it).
    static void holdForTheAnswer() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((engine::HttpClient::exchangesOut() > 0 ||
                ServerCommunication::getInstance()->getDownLoadQueNum() > 0) &&
               std::chrono::steady_clock::now() < deadline) {
            if (engine::MainThreadQueue::getInstance().drain() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    static bool sceneStands() {
        return dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene()) ==
               nullptr;
    }

    // Row 0 road, a treasure box below the start (3, 0), the goal below the box, blocks around.
    static std::vector<int> boxFloor() {
        std::vector<int> gids = floortest::filled(1, kRoad);
        for (int row = 1; row <= 4; ++row) {
            std::vector<int> ground = floortest::filled(1, kBlock);
            if (row == 1) ground[3] = kBoxTile;
            if (row == 2) ground[3] = kGoal;
            gids.insert(gids.end(), ground.begin(), ground.end());
        }
        return gids;
    }

    // Digs the box below the start until its guide opens.
    void digToTheGuide() {
        TutorialManager::getInstance()->setIsFirstAction(kBoxGuide, false);
        enter(boxFloor(), 3, 0, 20);
        startPlay();
        record()->gameGold = 40;
        for (int swing = 0; swing < 3 && game()->getGameState() != GameManager::StateGuide; ++swing) {
            if (!driver().whyUnreachable(MapMaker::getInstance()->mapChips[7 + 3]).empty()) break;
            tapChip(3, 1);
            runUntilState(GameManager::StateGuide, 300);
        }
        ASSERT_EQ(game()->getGameState(), GameManager::StateGuide);
    }
};

TEST_P(RunGuideFaultTest, AGuidesFailedReportMidRunStandsOverAStillRunAndLeadsOn) {
    const CommandFault kind = GetParam();
    dungeontest::ReadWaitGuard wait(kind);
    digToTheGuide();
    if (HasFatalFailure()) return;
    FirstActionLayer* guide = game()->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    server_->clearRequests();
    fault(dungeontest::faultText("SetWordTutorial", kind));
    driver().step(30);
    tapButton(guide->getLayout(), 0);
    if (kind != CommandFault::TimeOut) holdForTheAnswer();
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(kBoxGuide)) << "done at the tap";
    driver().clearLog();

    // The alert comes up over the run and stays there.
    ASSERT_TRUE(waitUntil([this] { return !alerts().empty(); })) << "no alert for the failed report";
    ASSERT_TRUE(waitIdle());
    driver().step(60);
    std::vector<DialogLayer*> up = alerts();
    ASSERT_EQ(up.size(), 1u);
    ASSERT_FALSE(up[0]->getButtons().empty());
    EXPECT_EQ(driver().whyUnreachable(button(up[0]->getButtons().at(0))), "") << "the alert is on top";
    EXPECT_EQ(currentId(), 7) << "the run's screen stays under the alert";

    // Behind it the run holds still, and a finger on the board or the HUD changes nothing.
    EXPECT_NE(game()->getGameState(), GameManager::StatePlaying) << "the run goes on under the alert";
    const Held before = held();
    server_->clearRequests();
    tapCovered(MapMaker::getInstance()->mapChips[7 * 2 + 3]);
    tapCovered(MapMaker::getInstance()->mapChips[7 * 1 + 4]);
    tapCoveredButton(hud()->getControlBar(), 0);
    driver().step(120);
    EXPECT_TRUE(held() == before) << "the run changed under the alert";
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(countOf("SetWordTutorial"), 0);

    up = alerts();
    ASSERT_EQ(up.size(), 1u);
    tapButton(up[0]->getButtons().at(0));
    if (kind != CommandFault::Refused) {
        // A failed exchange: the alert's only way on is the title.
        ASSERT_TRUE(waitUntil([] { return currentId() == MultiResolutionLayer::kTitleSceneReturn; }));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(countOf("SetWordTutorial"), 0) << "not reported again";
        // The server took the report only where it ran the command before the answer went astray;
        // the device takes the server's flags at its next login.
        EXPECT_EQ(serverGuides().count(kBoxGuide), kind == CommandFault::TimeOut ? 1u : 0u);
        return;
    }

    // Refused: back on the run, which is held in its pause menu until the finger closes it.
    ASSERT_TRUE(waitUntil([this] { return alerts().empty(); }));
    EXPECT_EQ(currentId(), 7);
    EXPECT_TRUE(held() == before) << "the refusal took something of the run";
    EXPECT_EQ(game()->getGameState(), GameManager::StatePaused);
    const std::vector<engine::Node*> pauses = driver().findAllByType("PauseLayer");
    ASSERT_EQ(pauses.size(), 1u) << "the pause menu the failure opened";
    driver().step(30);
    tapButton(static_cast<PauseLayer*>(pauses.front())->getCommandButtons().at(PauseLayer::CLOSE));
    ASSERT_TRUE(runUntilState(GameManager::StatePlaying, 300)) << "state " << game()->getGameState();
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("PauseLayer").empty(); }));
    // The run goes on to its goal, with no guide again and no second report.
    ASSERT_TRUE(waitUntil([] { return !avatar()->isMoving && !avatar()->isDigPending; }));
    tapChip(3, 2);
    EXPECT_TRUE(waitUntil([] { return currentId() == GameManager::kResultScene; }))
        << "state " << game()->getGameState();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("SetWordTutorial"), 0);
    EXPECT_EQ(logCount("-- show First Action --"), 0);
    EXPECT_EQ(countOf("GetQuestResult"), 1);
    EXPECT_TRUE(alerts().empty()) << driver().dumpScene();
    EXPECT_TRUE(serverGuides().count(kBoxGuide) == 0) << "the server refused it";
}

// The first win of stage 1's first floor: its guide comes at the goal, and its report is spoilt.
TEST_P(RunGuideFaultTest, AStageClearGuidesFailedReportKeepsTheWinAndLeadsOn) {
    const CommandFault kind = GetParam();
    dungeontest::ReadWaitGuard wait(kind);
    StageManager::getInstance()->selectStage = 1;
    StageManager::getInstance()->selectFloor = 0;
    // The server's quest is the floor played: a result is paid only for the stage and floor started.
    account([](loopback::Account& a) {
        a.questStage = 1;
        a.questFloor = 0;
    });
    TutorialManager::getInstance()->setStep(9);
    TutorialManager::getInstance()->setIsFirstAction(TutorialManager::kStageClearGuide, false);
    enter(goalFloor(), 3, 0, 20);
    startPlay();
    record()->gameGold = 40;
    tapChip(3, 1);
    ASSERT_TRUE(runUntilState(GameManager::StateGuide, 1500)) << "state " << game()->getGameState();
    FirstActionLayer* guide = game()->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(waitIdle());
    server_->clearRequests();
    fault(dungeontest::faultText("SetWordTutorial", kind));
    driver().step(30);
    tapButton(guide->getLayout(), 0);
    if (kind != CommandFault::TimeOut) holdForTheAnswer();
    driver().clearLog();

    // The run goes on to its result, which is taken and shown; the failure's alert stands on that
    // screen, which stays, not on the dungeon's as it fades away.
    bool alertOnTheRun = false;
    ASSERT_TRUE(waitUntil([this, &alertOnTheRun] {
        if (currentId() == 7 && !alerts().empty()) alertOnTheRun = true;
        return currentId() == GameManager::kResultScene;
    })) << "state "
        << game()->getGameState();
    EXPECT_FALSE(alertOnTheRun) << "an alert on the dungeon's screen, which goes";
    auto* result = currentAs<GameResultScene>();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil(sceneStands));
    if (kind == CommandFault::Http500 || kind == CommandFault::Garbage) {
        // The failed exchange's status goes with the settlement's own exchange sent after it: no alert.
        driver().step(60);
        EXPECT_TRUE(alerts().empty());
        EXPECT_TRUE(waitUntil([result] { return result->getSetupCount() > 0; })) << "the win is shown";
    } else {
        ASSERT_TRUE(waitUntil([this] { return !alerts().empty(); })) << "the alert on the result screen";
        driver().step(60);
        std::vector<DialogLayer*> up = alerts();
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(driver().whyUnreachable(button(up[0]->getButtons().at(0))), "") << "the alert is on top";
        if (kind == CommandFault::Refused) {
            EXPECT_TRUE(waitUntil([result] { return result->getSetupCount() > 0; })) << "the win is shown";
        }
        tapButton(up[0]->getButtons().at(0));
        if (kind == CommandFault::TimeOut) {
            ASSERT_TRUE(waitUntil([] { return currentId() == MultiResolutionLayer::kTitleSceneReturn; }));
        } else {
            ASSERT_TRUE(waitUntil([this] { return alerts().empty(); }));
            EXPECT_EQ(currentId(), GameManager::kResultScene) << "the result stays";
        }
        ASSERT_TRUE(waitIdle());
    }
    EXPECT_EQ(countOf("GetQuestResult"), 1);
    EXPECT_EQ(countOf("SetWordTutorial"), 1) << "reported once";
    EXPECT_EQ(logCount("-- show First Action --"), 0) << "not shown again";
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(TutorialManager::kStageClearGuide));
    EXPECT_EQ(serverGuides().count(TutorialManager::kStageClearGuide),
              kind == CommandFault::TimeOut ? 1u : 0u);
    // The floor's win is the server's as well.
    account([](loopback::Account& a) {
        EXPECT_EQ(a.lastPlayStage, 1);
        EXPECT_EQ(a.lastPlayFloor, 0);
        EXPECT_EQ(a.questStage, loopback::Account::kNoQuest) << "the quest was settled";
    });
}

// A finger that taps the guide while it is still opening (a player digging fast): the guide closes, play
// goes on and the guide is reported once, with no second tap needed.
TEST_F(RunGuideFaultTest, AGuideTappedWhileItOpensClosesAtThatTapAndIsReportedOnce) {
    digToTheGuide();
    if (HasFatalFailure()) return;
    FirstActionLayer* guide = game()->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    server_->clearRequests();
    driver().step(2);
    tapButton(guide->getLayout(), 0);
    EXPECT_TRUE(runUntilState(GameManager::StatePlaying, 300)) << "state " << game()->getGameState();
    EXPECT_EQ(game()->getFirstActionLayer(), nullptr);
    EXPECT_TRUE(driver().findAllByType("FirstActionLayer").empty());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("SetWordTutorial"), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, RunGuideFaultTest, ::testing::ValuesIn(dungeontest::kCommandFaults),
                         [](const ::testing::TestParamInfo<CommandFault>& info) {
                             return std::string(dungeontest::faultName(info.param));
                         });

}  // namespace
}  // namespace runtest
