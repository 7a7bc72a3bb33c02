// The quantity chooser against the loopback server: buying and selling with the slider, the minus and plus
// buttons, the confirmation, the command the server receives, the local record and the completion dialog;
// releasing animals through the owner's callback; the limits of the quantity and of the coins.
#include "ui/SelectNumPopLayer.h"

#include "Util/JsonConverter.h"
#include "engine/ui/Slider.h"
#include "support/PopupTiming.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

// The waits come from the shared popup timing header. A popup opens and closes over several
// frames, so a test steps by these counts before it taps a window or expects a closed one to have
// left its parent.
constexpr int kOpenFrames = testsupport::kPopupOpenFrames;
constexpr int kCloseFrames = testsupport::kPopupCloseFrames;

// Fixture with two separate balances. The server account holds 5000 coins and the client's own
// record 1000, while both hold five of the shop item. A coin value checked after a trade therefore
// tells its source: buying for 1000 leaves 0 by local arithmetic but 4000 in the server's reply.
class SelectNumPopLayerTest : public UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        launch();
        createAccount();
        account([](loopback::Account& a) {
            a.coin = 5000;
            a.items[kShopItem] = 5;
        });
        setInfo({{"coin", 1000}});
        giveItem(kShopItem, 5);
    }

    // A chooser on the scene whose end callback closes it, as its owners do.
    engine::RefPtr<SelectNumPopLayer> openItem(int itemId, int mode, int max) {
        // The returned RefPtr keeps its own reference, so a test may still call getParent() on the
        // chooser after it has closed and left the scene.
        engine::RefPtr<SelectNumPopLayer> chooser = engine::createAutoreleased<SelectNumPopLayer>();
        chooser->setParam(itemId, mode, 0, max);
        chooser->_endCallback = [this](engine::Ref* sender) {
            ++ends_;
            static_cast<SelectNumPopLayer*>(sender)->closePop();
        };
        current()->addChildUi(chooser.get());
        driver().step(kOpenFrames);
        return chooser;
    }
    // Fetches the bar from the slider part's own UI, not from the frame. The cast is unchecked, so
    // row 0 of PartSlider has to stay a Slider.
    static engine::ui::Slider* slider(const SelectNumPopLayer* chooser) {
        return static_cast<engine::ui::Slider*>(widget(chooser->getSliderUi(), PartSlider, 0));
    }
    // A touch on the slider's bar at a fraction of its width.
    void slideTo(const SelectNumPopLayer* chooser, float fraction) {
        engine::ui::Slider* bar = slider(chooser);
        // The bounding box is in the coordinates of the bar's parent, so both ends are converted
        // through the parent and not through the bar itself.
        const engine::Rect box = bar->getBoundingBox();
        const Vec2 left = bar->getParent()->convertToWorldSpace(Vec2(box.getMinX(), box.getMidY()));
        const Vec2 right = bar->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMidY()));
        // Interpolates between the two ends: 0 is the left edge and 1 the right. With a maximum of
        // 10, a fraction of 0.5 chooses 5; with a maximum of 5, a fraction of 0.4 chooses 2.
        driver().tap(left + (right - left) * fraction);
    }
    // Reads six consecutive number labels, which come as three pairs: the quantity, the maximum
    // with its slash, and the total. Each panel has its own block, starting at 0 for selling, 12
    // for buying and 18 for releasing.
    static Strings labels(const SelectNumPopLayer* chooser, int first) {
        Strings out;
        for (int i = 0; i < 6; ++i) out.push_back(textOf(chooser->getBaseUi(), PartBMFont, first + i));
        return out;
    }
    // Both signs are required, the shown image of row 0 and the disabled touch. A false result
    // therefore only says that at least one of them is absent.
    static bool blocked(const BaseUI* stepButton) {
        return shown(stepButton, PartImage, 0) &&
               !static_cast<engine::ui::Widget*>(button(stepButton))->isTouchEnabled();
    }
    // Returns the data of the first request found with this command, in the order the server lists
    // them, or an empty map if there is none. The callers wait for idle first and check that
    // exactly one command was sent.
    engine::VariantMap lastData(const std::string& command) {
        for (const auto& request : server_->requests()) {
            if (request.command != command) continue;
            return engine::valueOf(nettestParse(request.json), "data").asVariantMap();
        }
        return {};
    }
    static engine::VariantMap nettestParse(const std::string& json) {
        return JsonConverter::getInstance()->convertToValueMap(json.c_str());
    }
    // The completion dialog once the confirmation has gone.
    void confirm(SelectNumPopLayer* chooser) {
        // A fatal assertion in a helper leaves only the helper; the calling test goes on with its
        // next line.
        ASSERT_NE(chooser->getPopUpLayer(), nullptr);
        // The confirmation has just been created by the tap on the buy button, so it gets its
        // opening frames before its own button 1, the accepting one, is tapped.
        driver().step(kOpenFrames);
        tapButton(chooser->getPopUpLayer()->getButton(1));
    }

    void tapPlus(const SelectNumPopLayer* chooser) { tapButton(chooser->getPlusButton()); }

    // Counts runs of the end callback. It tells two ways of closing apart: the completion dialog's
    // button raises it to 1, the close button leaves it at 0.
    int ends_ = 0;
};

// Follows one purchase of five from the first tap to the removal of the chooser. The price is 200,
// so five cost exactly the 1000 coins held locally, which is the edge where a purchase is still
// allowed.
TEST_F(SelectNumPopLayerTest, BuyingWithPlusAndTheSliderSendsBuyItemAndEndsInTheCompletionDialog) {
    engine::RefPtr<SelectNumPopLayer> chooser = openItem(kShopItem, SelectNumPopLayer::BUY, 10);
    BaseUI* frame = chooser->getBaseUi();
    // Rows 0, 8 and 12 are the roots of the selling, buying and releasing panels, and just the one
    // for the current mode may be visible. Row 4 stays hidden here as well.
    const std::vector<bool> panels = {shown(frame, PartNode, 0), shown(frame, PartNode, 4),
                                      shown(frame, PartNode, 8), shown(frame, PartNode, 12)};
    EXPECT_EQ(panels, (std::vector<bool>{false, false, true, false}));
    // The slider and the buy button are parts of their own, hung under nodes of the visible panel.
    // Under another panel's nodes they would be hidden with it.
    EXPECT_EQ(chooser->getSliderUi()->getParent(), frame->getWidget(PartNode, 9));
    EXPECT_EQ(chooser->getBuyButton()->getParent(), frame->getWidget(PartNode, 11));
    EXPECT_EQ(textOf(frame, PartText, 9), "購入");
    EXPECT_EQ(textOf(frame, PartText, 10), "ゴールドアップを購入");
    EXPECT_EQ(textOf(frame, PartText, 12), "所持");
    EXPECT_EQ(textOf(chooser->getBuyButton(), PartText, 0), "購入する");
    EXPECT_EQ(labels(chooser.get(), 12), (Strings{"0", "0", "/10", "/10", "0", "0"}));
    EXPECT_TRUE(blocked(chooser->getMinusButton()));
    EXPECT_FALSE(blocked(chooser->getPlusButton()));

    for (int i = 0; i < 3; ++i) tapPlus(chooser.get());
    EXPECT_EQ(chooser->_sliderNum, 3);
    // The slider's percent is the quantity itself, not a share of 100: three of ten reads 3, not
    // 30.
    EXPECT_EQ(slider(chooser.get())->getPercent(), 3);
    EXPECT_EQ(labels(chooser.get(), 12), (Strings{"3", "3", "/10", "/10", "600", "600"}));
    // Half of the bar is 5 of 10, and 5 times 200 is 1000, so the coins left after the trade come
    // to 0.
    slideTo(chooser.get(), 0.5f);
    EXPECT_EQ(chooser->_sliderNum, 5);
    EXPECT_EQ(labels(chooser.get(), 12)[4], "1000");
    EXPECT_EQ(chooser->getNextMoney(), 0);

    // Drops the sounds of the earlier taps, so the list checked below holds just the one from the
    // buy button.
    clearSounds();
    tapButton(chooser->getBuyButton());
    EXPECT_EQ(effectsPlayed(), std::vector<int>{56});
    EXPECT_TRUE(driver().hasLogLine("buy button"));
    EXPECT_TRUE(driver().hasLogLine("_keepNum:5 _nextKeepNum:10 _nowMoney:1000 _nextMoney:0"));
    PopUpLayer* confirmation = chooser->getPopUpLayer();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(textOf(confirmation->getFrame(), PartText, 1), "ゴールドアップ5個を購入しますか？");
    // The confirmation's number rows: 0 is the count held now, 1 the count after the trade (5 + 5
    // = 10), and 3 the coins after it (1000 - 1000 = 0).
    EXPECT_EQ(textOf(confirmation->getFrame(), PartBMFont, 0), "5");
    EXPECT_EQ(textOf(confirmation->getFrame(), PartBMFont, 1), "10");
    EXPECT_EQ(textOf(confirmation->getFrame(), PartBMFont, 3), "0");
    // Has to be set before the confirmation is accepted, because accepting it sends the request.
    fault("BuyItem:delay=1500,times=1");  // what shows while the reply is on its way
    confirm(chooser.get());
    driver().step(kCloseFrames);
    EXPECT_EQ(heldCount(kShopItem), 5) << "nothing changes before the server accepted the buy";
    EXPECT_EQ(info()["coin"].asInt(), 1000);
    EXPECT_EQ(chooser->getDialogLayer(), nullptr) << "no completion before the reply";
    // The old confirmation must be gone at this point. Otherwise the null check after the second
    // tap could not tell a leftover window from a new one.
    ASSERT_EQ(chooser->getPopUpLayer(), nullptr);
    // Both taps fall between request and reply. The buy button must not start a second trade, and
    // the close button must not remove the chooser that is still to receive the answer.
    tapButton(chooser->getBuyButton());
    tapButton(chooser->getCloseButton());
    driver().step(kOpenFrames);
    EXPECT_EQ(chooser->getPopUpLayer(), nullptr) << "a second tap while the buy is out opens nothing";
    EXPECT_NE(chooser->getParent(), nullptr) << "nor closes the chooser before its answer";

    // The reply arrives in its own time, so the test waits for the dialog instead of stepping a
    // fixed number of frames.
    ASSERT_TRUE(waitUntil([&chooser] { return chooser->getDialogLayer() != nullptr; }));
    EXPECT_EQ(heldCount(kShopItem), 10) << "the held count of the reply";
    // 5000 - 1000 from the server's account. Subtracting from the local 1000 would have shown 0.
    EXPECT_EQ(info()["coin"].asInt(), 4000) << "the coins of the reply";
    EXPECT_TRUE(chooser->getIsEnd());
    EXPECT_EQ(textOf(chooser->getDialogLayer()->getFrame(), PartText, 0), "購入完了");
    EXPECT_EQ(textOf(chooser->getDialogLayer()->getFrame(), PartText, 2), "またどうぞ");

    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(commands(), Strings{"BuyItem"});
    const engine::VariantMap data = lastData("BuyItem");
    EXPECT_EQ(engine::valueOf(data, "shop_id").asInt(), kShopItem) << "the item id goes as the shop id";
    EXPECT_EQ(engine::valueOf(data, "buy_count").asInt(), 5);
    account([](loopback::Account& a) { EXPECT_EQ(a.coin, 4000); });
    EXPECT_FALSE(current()->getIsAlertShown());

    driver().step(kOpenFrames);
    // The dialog's button runs the end callback and clears the end flag within the tap. The
    // callback only begins the close, so the chooser leaves its parent after the closing frames.
    tapButton(chooser->getDialogLayer()->getButtons().at(0));
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(chooser->getIsEnd());
    driver().step(kCloseFrames);
    EXPECT_EQ(chooser->getParent(), nullptr);
}

// One item costs 200 and the player has 100. The confirmation opens all the same; the refusal lies
// in its accepting button, which shows the disabled image and ignores the tap that confirm()
// makes.
TEST_F(SelectNumPopLayerTest, AnUnaffordableBuyOpensWithItsConfirmButtonDisabledAndSendsNothing) {
    setInfo({{"coin", 100}});
    engine::RefPtr<SelectNumPopLayer> chooser = openItem(kShopItem, SelectNumPopLayer::BUY, 10);
    tapPlus(chooser.get());
    tapButton(chooser->getBuyButton());
    ASSERT_NE(chooser->getPopUpLayer(), nullptr);
    EXPECT_TRUE(shown(chooser->getPopUpLayer()->getButton(1), PartImage, 0));
    confirm(chooser.get());
    EXPECT_EQ(chooser->getDialogLayer(), nullptr);
    // Something that must not happen gives no event to wait for, so a fixed number of frames
    // leaves a wrongly sent request time to appear.
    driver().step(30);
    EXPECT_TRUE(server_->requests().empty());
}

// Three at 1,000,000,000 each cost 3,000,000,000, above the 32-bit limit of 2,147,483,647.
// Wrapped, the total would be -1,294,967,296 and the purchase would look affordable. Kept in 64
// bits, 2,000,000,000 - 3,000,000,000 is negative and the accepting button stays disabled.
TEST_F(SelectNumPopLayerTest, APriceTimesQuantityBeyondThirtyTwoBitsCannotWrapPastTheBalanceCheck) {
    setInfo({{"coin", 2'000'000'000}});
    engine::RefPtr<SelectNumPopLayer> chooser = openItem(kDearItem, SelectNumPopLayer::BUY, 10);
    for (int i = 0; i < 3; ++i) tapPlus(chooser.get());
    EXPECT_EQ(chooser->getTotalPrice(), 3'000'000'000LL);
    EXPECT_EQ(labels(chooser.get(), 12)[4], "3000000000");
    EXPECT_LT(chooser->getNextMoney(), 0);
    tapButton(chooser->getBuyButton());
    ASSERT_NE(chooser->getPopUpLayer(), nullptr);
    EXPECT_TRUE(shown(chooser->getPopUpLayer()->getButton(1), PartImage, 0))
        << "the purchase must be refused";
    confirm(chooser.get());
    driver().step(30);
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_EQ(heldCount(kDearItem), 0);
}

// Two reasons for refusal that act before the confirmation. At quantity zero the button still
// sounds and animates like a real press, so the missing popup is the sign of the refusal.
TEST_F(SelectNumPopLayerTest, NoConfirmationOpensForQuantityZeroOrAnItemThatMayNotBeBought) {
    engine::RefPtr<SelectNumPopLayer> chooser = openItem(kShopItem, SelectNumPopLayer::BUY, 10);
    clearSounds();
    tapButton(chooser->getBuyButton());
    EXPECT_EQ(effectsPlayed(), std::vector<int>{56});
    EXPECT_EQ(animeOf(chooser->getBuyButton(), 0), 3);
    EXPECT_EQ(chooser->getPopUpLayer(), nullptr);
    // Taken out directly, without the closing animation, so that the taps below meet the second
    // chooser alone.
    chooser->removeFromParent();

    engine::RefPtr<SelectNumPopLayer> flagged = openItem(kUnbuyableItem, SelectNumPopLayer::BUY, 10);
    // Raises the quantity to 1, so that a quantity of zero cannot be what holds the confirmation
    // back.
    tapPlus(flagged.get());
    tapButton(flagged->getBuyButton());
    EXPECT_EQ(flagged->getPopUpLayer(), nullptr);
}

// The selling counterpart, taken to the upper limit. Five at 80 bring 400: the confirmation
// previews 1000 + 400 = 1400 from the local coins, and the reply then sets 5000 + 400 = 5400 from
// the server's account.
TEST_F(SelectNumPopLayerTest, SellingTheWholeStackSendsSellItemAndLowersTheHeldCount) {
    engine::RefPtr<SelectNumPopLayer> chooser = openItem(kShopItem, SelectNumPopLayer::SELL, 5);
    BaseUI* frame = chooser->getBaseUi();
    EXPECT_TRUE(shown(frame, PartNode, 0));
    EXPECT_FALSE(shown(frame, PartNode, 8));
    EXPECT_EQ(textOf(frame, PartText, 1), "ゴールドアップを売却");
    EXPECT_EQ(chooser->getPrice(), 80);
    // A touch at the right edge chooses the maximum, here the whole stack, which leaves a held
    // count of 5 - 5 = 0.
    slideTo(chooser.get(), 1.0f);
    EXPECT_EQ(chooser->_sliderNum, 5);
    EXPECT_TRUE(blocked(chooser->getPlusButton()));
    tapPlus(chooser.get());  // at the top: takes no touch
    EXPECT_EQ(chooser->_sliderNum, 5);
    EXPECT_EQ(labels(chooser.get(), 0), (Strings{"5", "5", "/5", "/5", "400", "400"}));
    EXPECT_EQ(chooser->getNextKeepNum(), 0);

    tapButton(chooser->getBuyButton());
    PopUpLayer* confirmation = chooser->getPopUpLayer();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(textOf(confirmation->getFrame(), PartText, 1), "ゴールドアップ5個を売却しますか？");
    EXPECT_EQ(textOf(confirmation->getFrame(), PartBMFont, 3), "1400");
    confirm(chooser.get());
    ASSERT_TRUE(waitUntil([&chooser] { return chooser->getDialogLayer() != nullptr; }));
    EXPECT_EQ(heldCount(kShopItem), 0);
    EXPECT_EQ(info()["coin"].asInt(), 5400) << "the coins of the reply";
    EXPECT_EQ(textOf(chooser->getDialogLayer()->getFrame(), PartText, 0), "売却完了");

    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(commands(), Strings{"SellItem"});
    const engine::VariantMap data = lastData("SellItem");
    EXPECT_EQ(engine::valueOf(data, "user_item_id").asInt(), kShopItem)
        << "the item id goes as the user item id";
    EXPECT_EQ(engine::valueOf(data, "sell_count").asInt(), 5);
    account([](loopback::Account& a) {
        EXPECT_EQ(a.itemCount(kShopItem), 0);
        EXPECT_EQ(a.coin, 5400);
    });
}

TEST_F(SelectNumPopLayerTest, TheConfirmationOfASecondTradeDoesNothingWhileTheCompletionDialogIsUp) {
    engine::RefPtr<SelectNumPopLayer> chooser = openItem(kShopItem, SelectNumPopLayer::SELL, 5);
    tapPlus(chooser.get());
    tapButton(chooser->getBuyButton());
    confirm(chooser.get());
    ASSERT_TRUE(waitUntil([&chooser] { return chooser->getIsEnd(); }));
    DialogLayer* dialog = chooser->getDialogLayer();
    // The completion dialog covers the chooser: its buy button is not reached, no confirmation opens.
    driver().step(kOpenFrames);
    // Whatever the chooser returns now, a window or null, is the reference. The check after the
    // tap asks only that it has not changed.
    PopUpLayer* confirmation = chooser->getPopUpLayer();
    tapCoveredButton(chooser->getBuyButton());
    driver().step(kOpenFrames);
    EXPECT_EQ(chooser->getPopUpLayer(), confirmation) << "no confirmation opens";
    EXPECT_EQ(chooser->getDialogLayer(), dialog) << "no second completion dialog";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(commands(), Strings{"SellItem"});
    EXPECT_EQ(heldCount(kShopItem), 4);
}

// Runs every case through the same steps with a quantity of two. The client must keep its 5 items
// and 1000 coins whatever went wrong, because only an accepted reply may change the local record.
TEST_F(SelectNumPopLayerTest, ARefusedOrFailedTradeChangesNothingAndTheAlertLeadsOn) {
    struct Case {
        int mode;
        const char* fault;
        bool stays;      // the alert keeps the player on the screen, where the chooser closes
        int serverHeld;  // a reply lost after the server made the trade: the title's login brings it
    };
    // The two result codes are answers from the server, after which the player stays on the scene.
    // The HTTP error, the timeout, the late replies and the unreadable body count as failed
    // exchanges. In the late cases the server has already traded two, hence 5 + 2 = 7 and 5 - 2 =
    // 3.
    const Case cases[] = {
        {SelectNumPopLayer::BUY, "BuyItem:result=40", true, 5},
        {SelectNumPopLayer::BUY, "BuyItem:http=500", false, 5},
        {SelectNumPopLayer::BUY, "BuyItem:timeout", false, 5},
        {SelectNumPopLayer::BUY, "BuyItem:late", false, 7},
        {SelectNumPopLayer::SELL, "SellItem:result=35", true, 5},
        {SelectNumPopLayer::SELL, "SellItem:body=garbage", false, 5},
        {SelectNumPopLayer::SELL, "SellItem:late", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        engine::RefPtr<SelectNumPopLayer> chooser = openItem(kShopItem, c.mode, 5);
        fault(c.fault);
        tapPlus(chooser.get());
        tapPlus(chooser.get());
        tapButton(chooser->getBuyButton());
        confirm(chooser.get());
        // Waits for the trade to end, not for a dialog of the chooser, because a failed trade
        // never gives it one.
        ASSERT_TRUE(waitUntil([&chooser] { return !chooser->isTradeUnderWay(); }));
        driver().step(kOpenFrames);
        EXPECT_EQ(heldCount(kShopItem), 5);
        EXPECT_EQ(info()["coin"].asInt(), 1000);
        account([&c](loopback::Account& a) { EXPECT_EQ(a.itemCount(kShopItem), c.serverHeld); });
        EXPECT_EQ(chooser->getDialogLayer(), nullptr) << "no completion for a trade not made";
        // The counter is not reset between the cases, so an end callback in an earlier round would
        // show here too.
        EXPECT_EQ(ends_, 0);
        // The alert is a direct child of the scene and not the chooser's own dialog, so it is
        // looked for by type among the scene's children.
        std::vector<DialogLayer*> alerts;
        for (engine::Node* child : current()->getChildren()) {
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) alerts.push_back(dialog);
        }
        ASSERT_EQ(alerts.size(), 1u) << "the refusal is shown";
        // Taken before the alert is answered, since that tap is what may change the scene.
        const int scene = currentId();
        tapButton(alerts[0]->getButtons().at(0));
        driver().step(kCloseFrames);
        if (c.stays) {
            EXPECT_EQ(currentId(), scene);
            // The close button, ignored while a trade is under way, must work again once the
            // refusal is in.
            tapButton(chooser->getCloseButton());
            driver().step(kCloseFrames);
            EXPECT_EQ(chooser->getParent(), nullptr) << "the chooser closes after the refusal";
        } else {
            EXPECT_NE(currentId(), scene) << "the failed exchange's alert leads back to the title";
        }
        server_->clearFaults();
        // The late cases have changed the server's stock and coins, so both are put back before
        // the next round starts from 5.
        account([](loopback::Account& a) {
            a.items[kShopItem] = 5;
            a.coin = 5000;
        });
        chooser->removeFromParent();
        // The position in the table gives each round a scene number of its own, 20 to 26. This
        // needs c to be a reference into the array; the address of a copy would give no valid
        // index.
        changeScene(20 + static_cast<int>(&c - cases), 0);
    }
}

// Releasing sends nothing itself. Accepting the confirmation hands the chooser to the decide
// callback, and the completion dialog appears only when the owner calls showEnd(), which the test
// does in the owner's place.
TEST_F(SelectNumPopLayerTest, ReleasingAnimalsGoesThroughTheOwnersDecideCallbackAndShowEnd) {
    engine::RefPtr<SelectNumPopLayer> chooser = engine::createAutoreleased<SelectNumPopLayer>();
    chooser->setParamAnimal(kRabbit, SelectNumPopLayer::RELEASE, 0, 4, 2);
    // Starts at a value no quantity can have, so a callback that never ran is not mistaken for a
    // choice of zero.
    int decided = -1;
    chooser->_decideCallback = [&](engine::Ref* sender) {
        decided = static_cast<SelectNumPopLayer*>(sender)->_sliderNum;
    };
    chooser->_endCallback = [this](engine::Ref* sender) {
        ++ends_;
        static_cast<SelectNumPopLayer*>(sender)->closePop();
    };
    current()->addChildUi(chooser.get());
    driver().step(kOpenFrames);
    BaseUI* frame = chooser->getBaseUi();
    EXPECT_TRUE(shown(frame, PartNode, 12));
    EXPECT_EQ(textOf(frame, PartText, 15), "をうさぎに");
    EXPECT_EQ(textOf(frame, PartText, 16), "リリースします");
    tapPlus(chooser.get());
    tapPlus(chooser.get());
    // A release has no price: the total stays 0 for any quantity, and the coins after it equal the
    // coins now.
    EXPECT_EQ(labels(chooser.get(), 18), (Strings{"2", "2", "/4", "/4", "0", "0"}));
    EXPECT_EQ(chooser->getNextMoney(), chooser->getNowMoney());
    tapButton(chooser->getBuyButton());
    ASSERT_NE(chooser->getPopUpLayer(), nullptr);
    EXPECT_EQ(textOf(chooser->getPopUpLayer()->getFrame(), PartText, 1), "うさぎ2匹をリリースしますか？");
    EXPECT_EQ(textOf(chooser->getPopUpLayer()->getFrame(), PartText, 2), "もどせません");
    confirm(chooser.get());
    EXPECT_EQ(decided, 2);
    EXPECT_EQ(chooser->getDialogLayer(), nullptr) << "the owner opens the completion after its reply";
    chooser->showEnd();
    ASSERT_NE(chooser->getDialogLayer(), nullptr);
    EXPECT_EQ(textOf(chooser->getDialogLayer()->getFrame(), PartText, 1), "うさぎをリリースしました");
    driver().step(kOpenFrames);
    tapButton(chooser->getDialogLayer()->getButtons().at(0));
    EXPECT_EQ(ends_, 1);
    driver().step(kCloseFrames);
    EXPECT_EQ(chooser->getParent(), nullptr);
    EXPECT_TRUE(server_->requests().empty());
}

// With a maximum of zero the quantity is at its lower and upper limit at once, so both buttons are
// blocked. A touch at the right edge, elsewhere the way to the maximum, must leave 0.
TEST_F(SelectNumPopLayerTest, WithAMaximumOfZeroBothStepsAreBlockedAndTheSliderStaysAtZero) {
    engine::RefPtr<SelectNumPopLayer> chooser = openItem(kShopItem, SelectNumPopLayer::SELL, 0);
    EXPECT_TRUE(blocked(chooser->getMinusButton()));
    EXPECT_TRUE(blocked(chooser->getPlusButton()));
    slideTo(chooser.get(), 1.0f);
    EXPECT_EQ(chooser->_sliderNum, 0) << "the quantity never passes its maximum";
    EXPECT_EQ(slider(chooser.get())->getPercent(), 0);
}

TEST_F(SelectNumPopLayerTest, TheCloseButtonClosesWithoutTheOwnersCallbackAndTheMinusStepMovesTheSlider) {
    engine::RefPtr<SelectNumPopLayer> chooser = openItem(kShopItem, SelectNumPopLayer::SELL, 5);
    slideTo(chooser.get(), 0.4f);
    const int chosen = chooser->_sliderNum;
    EXPECT_EQ(chosen, 2);
    tapButton(chooser->getMinusButton());
    EXPECT_EQ(chooser->_sliderNum, chosen - 1);
    EXPECT_EQ(slider(chooser.get())->getPercent(), chosen - 1);
    clearSounds();
    tapButton(chooser->getCloseButton());
    // The order counts: first the sound of the button press, then that of the closing window.
    EXPECT_EQ(effectsPlayed(), (std::vector<int>{56, ModalLayer::kCloseSound}));
    driver().step(kCloseFrames);
    EXPECT_EQ(chooser->getParent(), nullptr);
    EXPECT_EQ(ends_, 0);
}

// Covers a close that overlaps the opening. The chooser is built by hand because openItem() would
// step through the whole opening, and two frames leave the window still on its way.
TEST_F(SelectNumPopLayerTest, ACloseBegunBeforeTheOpenPoseIsNotUndoneByIt) {
    engine::RefPtr<SelectNumPopLayer> chooser = engine::createAutoreleased<SelectNumPopLayer>();
    chooser->setParam(kShopItem, SelectNumPopLayer::SELL, 0, 5);
    current()->addChildUi(chooser.get());
    driver().step(2);
    AnimeSprite* window = chooser->getBaseUi()->getAnimeSprite(SelectNumPopLayer::kFrameRow);
    // The pause keeps the window from reaching its open pose while the close is requested. Once it
    // resumes, arriving at that pose must not hold the window open again.
    window->setPause(true);
    chooser->closePop();
    driver().step(60);
    window->setPause(false);
    driver().step(kOpenFrames + kCloseFrames);
    EXPECT_EQ(chooser->getParent(), nullptr) << "the window must not stay held open";
}

}  // namespace
}  // namespace uitest
