// The commands that close a run against a loopback server that spoils exactly one of them (refused,
// refused as a quest already ended, HTTP 500, an undecodable reply, a time-out with the command run and
// its answer lost, or not run at all), one row per road, command and fault: a run won (the quest result
// and the tutorial step), a run given up on the continue offer (the declined continue and the give-up)
// and a continue bought with diamonds.
// After each row the device holds the diamonds, coins, stamina and experience the server holds, no result
// the server did not take is shown, the alert stands on the screen that stays, and a finger gets on. The
// tutorial step waits behind the quest result on the wire, so a settlement that times out fails while the
// step is still out, and the record is read back under the alert all the same.
#include "dungeon/play/RunContinueFixture.h"
#include "dungeon/support/CommandFaults.h"
#include "engine/scene/TransitionScene.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"

namespace runtest {
namespace {

using dungeontest::CommandFault;

struct ReportRow {
    bool won;  // the goal reached, else the run given up on the continue offer
    const char* command;
    const char* fault;  // the fault switch's text after "COMMAND:"; empty for one of the four kinds
    CommandFault kind;  // with a fault text: how the client meets it (TimeOut: it gives up after a second)
    const char* name;
};

class RunReportFaultTest : public RunContinueTest, public ::testing::WithParamInterface<ReportRow> {
protected:
    void SetUp() override {
        // The server knows the run's stage, so it takes the quest's result.
        serverAssets_.write(
            "master/stage_detail.json",
            R"([{"id": 0, "floor": 1, "stamina": [0]}, {"id": 1, "floor": 1, "stamina": [0]}])");
        RunContinueTest::SetUp();
        putLayer<WorldProbe>(GameResultScene::kWorldLoadScene);
        putLayer<WorldProbe>(GameResultScene::kTutorialScene);
        putLayer<WorldProbe>(MultiResolutionLayer::kTitleSceneReturn);
        setStones(9);
        setInfo({{"money", 300}, {"experience", 0}, {"stamina", 40}});
        account([](loopback::Account& a) {
            a.coin = 300;
            a.experience = 0;
            a.stamina = 40;
        });
    }

    std::vector<DialogLayer*> alerts() {
        std::vector<DialogLayer*> out;
        for (engine::Node* node : driver().findAllByType("DialogLayer"))
            out.push_back(static_cast<DialogLayer*>(node));
        return out;
    }
    void expectDeviceHoldsTheServersRecord() {
        account([](loopback::Account& a) {
            EXPECT_EQ(info()["free_stone"].asInt() + info()["payment_stone"].asInt(), a.stones())
                << "diamonds";
            EXPECT_EQ(info()["money"].asInt(), a.coin) << "coins";
            EXPECT_EQ(info()["stamina"].asInt(), a.stamina) << "stamina";
            EXPECT_EQ(info()["experience"].asInt(), a.experience) << "experience";
        });
    }
    // No scene change under way: the screen takes taps.
    static bool sceneStands() {
        return dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene()) ==
               nullptr;
    }
    static bool isLeavingScreen(int id) {
        return id == GameResultScene::kWorldLoadScene || id == GameResultScene::kTutorialScene ||
               id == MultiResolutionLayer::kTitleSceneReturn;
    }
    // The continue bought with diamonds in the run, its payment spoilt: the avatar lives exactly when the
    // server took the price, no alert ends the run over a failure the offer settled, and a finger gets on
    // (back into play, or the same road again, charging once).
    void paidContinue(const ReportRow& r) {
        constexpr int kStones = 9;
        constexpr int kPrice = 5;
        ContinueLayer* offer = die();
        ASSERT_NE(offer, nullptr);
        const int runScene = currentId();
        fault(*r.fault ? std::string(r.command) + ":" + r.fault : dungeontest::faultText(r.command, r.kind));
        tapButton(offer->getDiamondButton());
        settleAndTap(offer->getDiamondPopUp()->getButton(1));
        ASSERT_TRUE(waitUntil([offer] { return !offer->getIsWaitingReply(); }));
        ASSERT_TRUE(waitIdle());
        driver().step(30);
        int stones = 0;
        account([&stones](loopback::Account& a) { stones = a.stones(); });
        const bool paid = stones == kStones - kPrice;
        EXPECT_EQ(offer->getUseEndPopUp() != nullptr, paid) << "the continue comes with its payment";
        expectDeviceHoldsTheServersRecord();
        EXPECT_EQ(game()->getGameState(), GameManager::StateDead);
        const std::vector<DialogLayer*> shown = alerts();
        if (r.kind == CommandFault::Refused) {
            ASSERT_EQ(shown.size(), 1u) << "the refusal over the offer";
            settleAndTap(shown[0]->getButtons().at(0));
            driver().step(30);
        }
        EXPECT_TRUE(alerts().empty()) << "no alert ends the run over a settled failure";
        ASSERT_EQ(currentId(), runScene) << "the run goes on";
        server_->clearFaults();
        if (!paid) {
            tapButton(offer->getDiamondButton());
            settleAndTap(offer->getDiamondPopUp()->getButton(1));
            ASSERT_TRUE(waitUntil([offer] { return offer->getUseEndPopUp() != nullptr; }));
            ASSERT_TRUE(waitIdle());
        }
        account([&stones](loopback::Account& a) { stones = a.stones(); });
        EXPECT_EQ(stones, kStones - kPrice) << "one payment in all";
        expectDeviceHoldsTheServersRecord();
        settleAndTap(offer->getUseEndPopUp()->getButton(0));
        EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying) << "the avatar lives";
    }
};

TEST_P(RunReportFaultTest, NoResultTheServerDidNotTakeAndAFingerGetsOn) {
    const ReportRow& r = GetParam();
    const bool exchangeFails = r.kind != CommandFault::Refused;
    dungeontest::ReadWaitGuard wait(r.kind);
    if (std::string(r.command) == "UseStone") {
        paidContinue(r);
        return;
    }
    if (r.won) {
        enter(goalFloor(), 3, 0, 20);
        startPlay();
        record()->gameGold = 40;
        fault(*r.fault ? std::string(r.command) + ":" + r.fault : dungeontest::faultText(r.command, r.kind));
        tapChip(3, 1);
        ASSERT_TRUE(waitUntil([] { return currentId() == GameManager::kResultScene; }));
    } else {
        ContinueLayer* offer = die();
        ASSERT_NE(offer, nullptr);
        record()->gameGold = 40;
        fault(*r.fault ? std::string(r.command) + ":" + r.fault : dungeontest::faultText(r.command, r.kind));
        tapButton(offer->getGiveUpButton());
        settleAndTap(offer->getEndCheckDialog()->getButtons().at(1));
        ASSERT_TRUE(waitUntil([] { return currentId() == GameManager::kGameOverScene; }));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(waitUntil(sceneStands));
        // The give-up's failure stands on the game-over screen, which stays until a tap.
        const std::vector<DialogLayer*> shown = alerts();
        ASSERT_EQ(shown.size(), 1u) << "the alert on the game-over screen";
        if (exchangeFails) {
            settleAndTap(shown[0]->getButtons().at(0));
            ASSERT_TRUE(waitUntil([] { return currentId() == MultiResolutionLayer::kTitleSceneReturn; }));
            ASSERT_TRUE(waitIdle());
            expectDeviceHoldsTheServersRecord();
            return;
        }
        settleAndTap(shown[0]->getButtons().at(0));
        driver().step(30);
        ASSERT_TRUE(alerts().empty());
        driver().tap(Vec2(375.0f, 667.0f));
        ASSERT_TRUE(waitUntil([] { return currentId() == GameManager::kResultScene; }));
    }
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil(sceneStands));
    const std::string command = r.command;
    const bool settlementFaulted = command == "GetQuestResult" || command == "GiveUpQuest";
    if (!settlementFaulted) {
        auto* result = currentAs<GameResultScene>();
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(waitUntil([result] { return result->getSetupCount() > 0; }))
            << "the settlement was taken: its result is shown";
    } else if (r.won) {
        auto* result = currentAs<GameResultScene>();
        ASSERT_NE(result, nullptr) << currentId();
        driver().step(120);
        EXPECT_EQ(result->getSetupCount(), 0) << "no result for a settlement without its answer";
    }
    expectDeviceHoldsTheServersRecord();
    if (r.won) {
        // The result screen stays and shows the alert.
        const std::vector<DialogLayer*> up = alerts();
        ASSERT_EQ(up.size(), 1u) << "the alert on the result screen";
        settleAndTap(up[0]->getButtons().at(0));
    }
    if (settlementFaulted) {
        ASSERT_TRUE(waitUntil([] { return isLeavingScreen(currentId()); })) << "a way on past the alert";
        ASSERT_TRUE(waitIdle());
        expectDeviceHoldsTheServersRecord();
    }
}

const ReportRow kRows[] = {
    {true, "GetQuestResult", "", CommandFault::Refused, "WonResultRefused"},
    {true, "GetQuestResult", "result=38,times=1", CommandFault::Refused, "WonResultQuestEnded"},
    {true, "GetQuestResult", "", CommandFault::Http500, "WonResultHttp500"},
    {true, "GetQuestResult", "", CommandFault::Garbage, "WonResultGarbage"},
    {true, "GetQuestResult", "", CommandFault::TimeOut, "WonResultTimeOut"},
    {true, "GetQuestResult", "http=500,delay=2500,times=1", CommandFault::TimeOut, "WonResultTimeOutNotRun"},
    {true, "SendTutorial", "", CommandFault::Refused, "WonTutorialRefused"},
    {true, "SendTutorial", "", CommandFault::Http500, "WonTutorialHttp500"},
    {true, "SendTutorial", "", CommandFault::Garbage, "WonTutorialGarbage"},
    {true, "SendTutorial", "", CommandFault::TimeOut, "WonTutorialTimeOut"},
    {false, "GiveUpQuest", "", CommandFault::Refused, "LostGiveUpRefused"},
    {false, "GiveUpQuest", "result=38,times=1", CommandFault::Refused, "LostGiveUpQuestEnded"},
    {false, "GiveUpQuest", "", CommandFault::Http500, "LostGiveUpHttp500"},
    {false, "GiveUpQuest", "", CommandFault::Garbage, "LostGiveUpGarbage"},
    {false, "GiveUpQuest", "", CommandFault::TimeOut, "LostGiveUpTimeOut"},
    {false, "GiveUpQuest", "http=500,delay=2500,times=1", CommandFault::TimeOut, "LostGiveUpTimeOutNotRun"},
    {false, "SendContinueResult", "", CommandFault::Refused, "LostContinueReportRefused"},
    {false, "SendContinueResult", "", CommandFault::Http500, "LostContinueReportHttp500"},
    {false, "SendContinueResult", "", CommandFault::Garbage, "LostContinueReportGarbage"},
    {false, "SendContinueResult", "", CommandFault::TimeOut, "LostContinueReportTimeOut"},
    {false, "UseStone", "", CommandFault::Refused, "PaidContinueRefused"},
    {false, "UseStone", "", CommandFault::Http500, "PaidContinueHttp500"},
    {false, "UseStone", "", CommandFault::Garbage, "PaidContinueGarbage"},
    {false, "UseStone", "", CommandFault::TimeOut, "PaidContinueReplyLost"},
    {false, "UseStone", "http=500,delay=2500,times=1", CommandFault::TimeOut, "PaidContinueTimeOutNotRun"},
};

INSTANTIATE_TEST_SUITE_P(Roads, RunReportFaultTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ReportRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace runtest
