/*
 * Drives the fake purchase kit with scripted answers and steps the main-thread queue frame by
 * frame to see when, and to whom, each result is delivered. A test registers a listener, pushes an
 * answer, starts a purchase and then drains the queue; a purchase without a pushed answer succeeds
 * after one frame. A result belongs to the registration that was active when the purchase began,
 * and it is counted as dropped if that registration has ended. The queue is shared by the whole
 * process, so the fixture empties it after each test.
 */
#include "platform/fake/FakePurchaseKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"

namespace {

using platform::PurchaseAnswer;
using platform::PurchaseProduct;

// Each drain counts as one frame. With n at 0 nothing runs, which the first test relies on for
// answers due after one frame.
void frames(int n) {
    for (int i = 0; i < n; ++i) engine::MainThreadQueue::getInstance().drain();
}

// Records every callback as one line.
class RecordingListener : public platform::PurchaseListener {
public:
    std::vector<std::string> events;
    // Keeps the product of the latest success only; failures and cancellations leave it as it was.
    PurchaseProduct last;

    void onInitialized(bool ok) override {
        events.push_back(std::string("initialized ") + (ok ? "ok" : "failed"));
    }
    void onSuccess(const PurchaseProduct& p) override {
        last = p;
        events.push_back("success " + p.name);
    }
    void onFailure(const PurchaseProduct& p, const std::string& m) override {
        events.push_back("failure " + p.name + " " + m);
    }
    void onCanceled(const PurchaseProduct& p) override { events.push_back("canceled " + p.name); }
    void onRestored(const PurchaseProduct& p) override { events.push_back("restored " + p.name); }
    void onProductRequestSuccess(const std::vector<PurchaseProduct>&) override {
        events.push_back("products");
    }
    void onProductRequestFailure(const std::string&) override { events.push_back("products failed"); }
    void onRestoreComplete(bool, const std::string&) override { events.push_back("restore complete"); }
};

class FakePurchaseKitTest : public ::testing::Test {
protected:
    // An answer still waiting here would otherwise come due during the next test.
    void TearDown() override { engine::MainThreadQueue::getInstance().discardAll(); }

    // Declared before the kit because the kit is constructed from it; members are built in this
    // order and destroyed in reverse.
    platform::CallJournal journal;
    platform::FakePurchaseKit kit{journal};
};

TEST_F(FakePurchaseKitTest, EachScriptedOutcomeReachesTheListenerAfterItsFrames) {
    struct Case {
        PurchaseAnswer answer;
        const char* product;
        int frames;
        std::string expected;
    };
    // The last row scripts a success for a product the kit does not know. The kit turns it into a
    // failure with its own message, still after the scripted one frame.
    const Case cases[] = {
        {PurchaseAnswer::succeed(1), "item_dia_0", 1, "success item_dia_0"},
        {PurchaseAnswer::fail("declined", 2), "item_dia_3", 2, "failure item_dia_3 declined"},
        {PurchaseAnswer::cancel(4), "item_dia_5", 4, "canceled item_dia_5"},
        {PurchaseAnswer::succeed(1), "item_dia_99", 1, "failure item_dia_99 unknown product"},
    };
    for (const auto& c : cases) {
        RecordingListener listener;
        kit.setListener(&listener);
        kit.purchaseAnswers().push(c.answer);
        kit.purchase(c.product);
        // Stops one frame short. For the answer due after 4 frames, 3 pass in silence and the
        // fourth delivers; for one due after 1, no frame passes, which checks that purchase() does
        // not call back by itself.
        frames(c.frames - 1);
        EXPECT_TRUE(listener.events.empty()) << c.expected << " came early";
        frames(1);
        ASSERT_EQ(listener.events.size(), 1u) << c.expected;
        EXPECT_EQ(listener.events[0], c.expected);
        // The listener lives for one pass of the loop, so it has to be unregistered before it is
        // destroyed.
        kit.removeListener(&listener);
    }
    // The purchase of the unknown product is journaled as well, which makes four entries for four
    // rows.
    EXPECT_EQ(journal.count("purchase", "purchase"), 4u);
}

TEST_F(FakePurchaseKitTest, SuccessCarriesAReceiptWithQuotesAndItsSignature) {
    RecordingListener listener;
    kit.setListener(&listener);
    // Started before anything is scripted, so it takes the default answer and leaves the scripted
    // receipt to the second purchase.
    kit.purchase("item_dia_1");
    PurchaseAnswer scripted = PurchaseAnswer::succeed();
    scripted.receipt = "{\"a\":\"b\"}";
    scripted.signature = "sig==";
    kit.purchaseAnswers().push(scripted);
    kit.purchase("item_dia_2");
    // Both results arrive in this frame in the order of purchase, so last then holds item_dia_2.
    // The escaped quotes in its receipt must come through unchanged.
    frames(1);
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.last.name, "item_dia_2");
    EXPECT_EQ(listener.last.receipt, "{\"a\":\"b\"}");
    EXPECT_EQ(listener.last.signature, "sig==");
}

TEST_F(FakePurchaseKitTest, TwoKitsWithTheirOwnOrderPrefixesMakeUpNoReceiptTwice) {
    // Two devices' kits against one server: each numbers its purchases from 1.
    platform::FakePurchaseKit other{journal};
    kit.setOrderPrefix("device-a-");
    other.setOrderPrefix("device-b-");
    std::vector<std::string> receipts;
    // The first kit fills receipts 0 and 1, the other fills 2 and 3. Receipt 2 is therefore the
    // other kit's first purchase, numbered device-b-1.
    for (platform::FakePurchaseKit* k : {&kit, &other}) {
        RecordingListener listener;
        k->setListener(&listener);
        for (int i = 0; i < 2; ++i) {
            k->purchase("item_dia_0");
            frames(1);
            receipts.push_back(listener.last.receipt);
        }
        k->removeListener(&listener);
    }
    // Compares each pair once, six in all for four receipts.
    for (size_t i = 0; i < receipts.size(); ++i) {
        for (size_t j = i + 1; j < receipts.size(); ++j) EXPECT_NE(receipts[i], receipts[j]) << i << " " << j;
    }
    EXPECT_NE(receipts[2].find("\"orderId\":\"device-b-1\""), std::string::npos) << receipts[2];
}

TEST_F(FakePurchaseKitTest, ResultAfterTheListenerUnregisteredCallsNothing) {
    RecordingListener popup;
    kit.setListener(&popup);
    kit.purchaseAnswers().push(PurchaseAnswer::succeed(10));
    kit.purchase("item_dia_0");
    frames(3);
    kit.removeListener(&popup);  // the popup closes while the store still works
    // With the 3 frames before it this makes 23, well past the frame 10 at which the answer is
    // due.
    frames(20);
    EXPECT_TRUE(popup.events.empty());
    EXPECT_EQ(kit.droppedResults(), 1);
}

TEST_F(FakePurchaseKitTest, ResultGoesOnlyToTheRegistrationThatStartedIt) {
    RecordingListener first;
    RecordingListener second;
    kit.setListener(&first);
    kit.purchaseAnswers().push(PurchaseAnswer::succeed(5));
    kit.purchase("item_dia_0");
    kit.setListener(&second);  // last wins
    kit.purchase("item_dia_1");
    // The purchase made under second arrives at frame 1. The one made under first comes due at
    // frame 5, when that registration has been replaced, so it is dropped and not passed on to
    // second.
    frames(5);
    EXPECT_TRUE(first.events.empty());
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0], "success item_dia_1");
    EXPECT_EQ(kit.droppedResults(), 1);

    // A listener that registers again (as a new popup at the same address would) does not get the
    // answer to a purchase of its earlier registration.
    kit.purchaseAnswers().push(PurchaseAnswer::succeed(2));
    kit.purchase("item_dia_2");
    // The pending purchase loses its registration here. Registering the same pointer again starts
    // a new one, so the event count stays at 1 and the dropped count rises to 2.
    kit.removeListener(&second);
    kit.setListener(&second);
    frames(2);
    EXPECT_EQ(second.events.size(), 1u);
    EXPECT_EQ(kit.droppedResults(), 2);
}

TEST_F(FakePurchaseKitTest, RemovingAnotherListenerKeepsTheRegisteredOne) {
    RecordingListener registered;
    RecordingListener stranger;
    kit.setListener(&registered);
    // Removal only takes effect for the listener that is registered, so an old popup closing late
    // cannot cut off the one that replaced it.
    kit.removeListener(&stranger);
    kit.purchase("item_dia_0");
    frames(1);
    EXPECT_EQ(registered.events.size(), 1u);
}

TEST_F(FakePurchaseKitTest, NeverAnswersAndInitReportsItsResult) {
    RecordingListener listener;
    kit.setListener(&listener);
    kit.setInitResult(false);
    kit.init();
    kit.purchaseAnswers().push(PurchaseAnswer::never());
    kit.purchase("item_dia_0");
    // Init answers within these frames, while the purchase scripted as never stays silent through
    // all 100.
    frames(100);
    EXPECT_EQ(listener.events, std::vector<std::string>{"initialized failed"});
    // The product list can be read even though init reported a failure.
    EXPECT_EQ(kit.getProducts().front().name, "item_dia_0");
}

}  // namespace
