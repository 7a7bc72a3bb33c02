// The paid continues against a loopback server that spoils exactly one command of the road (refused,
// HTTP 500, an undecodable reply, a time-out), one row per road, command and fault. After each row the
// device holds the diamonds and items the server holds, the avatar lives again exactly when the server
// took the payment, and a finger gets on: a refusal's alert leads back to the offer, a failed exchange the
// offer settles from the server's record shows none; a payment taken gives its continue, and one not taken
// leaves the offer, whose road is tried again and charges once.
#include "dungeon/continue/ContinueTestSupport.h"
#include "dungeon/support/CommandFaults.h"

namespace continuetest {
namespace {

using dungeontest::CommandFault;

struct FaultRow {
    bool diamonds;       // the diamond road, else the item road
    bool faultsPayment;  // the payment (UseStone / UseItem), else the continue report
    CommandFault fault;
};

std::string rowName(const ::testing::TestParamInfo<FaultRow>& info) {
    const FaultRow& r = info.param;
    return std::string(r.diamonds ? "Diamond" : "Item") + (r.faultsPayment ? "Payment" : "Report") +
           dungeontest::faultName(r.fault);
}

class ContinueFaultTest : public ContinueTest, public ::testing::WithParamInterface<FaultRow> {
protected:
    void SetUp() override {
        ContinueTest::SetUp();
        putLayer<WorldProbe>(MultiResolutionLayer::kTitleSceneReturn);
    }

    int clientStones() {
        return engine::valueOf(info(), "free_stone").asInt() +
               engine::valueOf(info(), "payment_stone").asInt();
    }
    void takeRoad(ContinueLayer* layer, bool diamonds) {
        if (diamonds) {
            tapButton(layer->getDiamondButton());
            tapPopupButton(layer->getDiamondPopUp(), 1);
        } else {
            tapButton(layer->getItemButton());
            driver().step(kSettleFrames);
            ASSERT_NE(layer->getItemSelect(), nullptr);
            tapButton(layer->getItemSelect()->getRowButtons().at(0));
        }
    }
    std::vector<DialogLayer*> alerts() {
        std::vector<DialogLayer*> out;
        for (engine::Node* node : driver().findAllByType("DialogLayer"))
            out.push_back(static_cast<DialogLayer*>(node));
        return out;
    }
};

TEST_P(ContinueFaultTest, TheDeviceHoldsWhatTheServerHoldsAndAFingerGetsOn) {
    const FaultRow& r = GetParam();
    constexpr int kStones = 12;
    constexpr int kPrice = 5;
    giveItem(kContinueFruit, 2);
    mine([](loopback::Account& a) { a.items[kContinueFruit] = 2; });
    setStones(kStones, 0);
    ContinueLayer* layer = offer();
    ASSERT_NE(layer, nullptr);
    const std::string payment = r.diamonds ? "UseStone" : "UseItem";
    const std::string command = r.faultsPayment ? payment : "SendContinueResult";
    server_->clearRequests();
    {
        dungeontest::ReadWaitGuard wait(r.fault);
        fault(dungeontest::faultText(command, r.fault));
        takeRoad(layer, r.diamonds);
        ASSERT_TRUE(waitUntil([layer] { return !layer->getIsWaitingReply(); }));
        ASSERT_TRUE(waitIdle());
    }
    driver().step(kSettleFrames);

    const bool paid = r.diamonds ? serverStones() == kStones - kPrice : serverItems(kContinueFruit) == 1;
    EXPECT_EQ(clientStones(), serverStones());
    EXPECT_EQ(heldCount(kContinueFruit), serverItems(kContinueFruit));
    EXPECT_EQ(layer->getUseEndPopUp() != nullptr, paid)
        << "the continue comes with its payment, and only then";
    if (!r.faultsPayment) {
        EXPECT_FALSE(paid) << "no payment behind a failed report";
        EXPECT_EQ(countOf(payment), 0);
    }
    ASSERT_EQ(driver().findAllByType("ContinueLayer").size(), 1u);
    const std::vector<DialogLayer*> shown = alerts();
    if (r.fault == CommandFault::Refused) {
        // A refusal is the server's word: its alert stands over the offer and leads back to it.
        ASSERT_EQ(shown.size(), 1u) << "one alert";
        tapDialogButton(shown[0], 0);
        driver().step(kSettleFrames);
    } else {
        // A failed exchange the offer settled from the server's record: nothing is lost, so no alert
        // ends the run over it.
        EXPECT_TRUE(shown.empty()) << "no alert over a settled failure";
    }
    EXPECT_TRUE(alerts().empty());
    EXPECT_NE(currentId(), MultiResolutionLayer::kTitleSceneReturn) << "the run goes on";
    if (!paid) {
        // The same road again, with nothing in the way: one payment in all.
        server_->clearFaults();
        takeRoad(layer, r.diamonds);
        ASSERT_TRUE(waitUntil([layer] { return layer->getUseEndPopUp() != nullptr; }));
        ASSERT_TRUE(waitIdle());
    }
    const bool paymentRefused = r.faultsPayment && r.fault != CommandFault::TimeOut;
    EXPECT_EQ(countOf(payment), paymentRefused ? 2 : 1) << "the spoilt payment and the one taken";
    EXPECT_EQ(serverStones(), r.diamonds ? kStones - kPrice : kStones);
    EXPECT_EQ(serverItems(kContinueFruit), r.diamonds ? 2 : 1);
    EXPECT_EQ(clientStones(), serverStones());
    EXPECT_EQ(heldCount(kContinueFruit), serverItems(kContinueFruit));
    tapPopupButton(layer->getUseEndPopUp(), 0);
    EXPECT_EQ(resurrections_, 1) << "the avatar lives once, for the payment taken";
    EXPECT_TRUE(alerts().empty());
}

std::vector<FaultRow> faultRows() {
    std::vector<FaultRow> rows;
    for (bool diamonds : {true, false})
        for (bool payment : {false, true})
            for (CommandFault f : dungeontest::kCommandFaults) rows.push_back({diamonds, payment, f});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Roads, ContinueFaultTest, ::testing::ValuesIn(faultRows()), rowName);

}  // namespace
}  // namespace continuetest
