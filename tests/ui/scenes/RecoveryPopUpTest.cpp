// The stamina and mana recovery popups of the world scenes against the loopback server: the recovery popup
// from the header, the item road through the item chooser, the diamond road through the confirmation, the
// shortfall road to the diamond shop, the result popup whose button closes everything, the commands the
// server receives and the guards against repeated taps.
#include <algorithm>

#include "Util/JsonConverter.h"
#include "dungeon/screens/UseItemSelectLayer.h"
#include "shop/ShopDiamondLayer.h"
#include "support/PopupTiming.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

// Taps and stepped frames drive one world scene, and the outcome is read from several sides: the
// client's record through info(), the loopback account through account(), and the commands sent or
// received. SetUp gives the starting state, and the tests that loop over cases call TearDown and
// SetUp themselves to get it back for the next case. Popups need their opening frames stepped
// before a tap and their closing frames before a check that they are gone. Server replies are
// awaited with waitUntil for the visible result and waitIdle for the traffic. After startAgain,
// popups must be fetched anew from the new scene_.
constexpr int kOpenFrames = testsupport::kPopupOpenFrames;
constexpr int kCloseFrames = testsupport::kPopupCloseFrames;

// The expected numbers of the tests come from this fixture: stamina 30 of 50, five diamonds (3
// free and 2 paid) and two drinks. One diamond spent must therefore show 4, one drink used leaves
// 1, and a refill shows 50. Changing a value here means changing those expectations too.
class RecoveryPopUpTest : public UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        launch();
        createAccount();
        account([](loopback::Account& a) {
            a.stamina = 30;
            a.maxStamina = 50;
            a.freeStone = 3;
            a.paymentStone = 2;
            a.items[kStaminaDrink] = 2;
            a.tutorialStep = 20;  // past the tutorial, as the record says: the header stays open
        });
        // The drink is given before the tea because the chooser lists items in the player's order,
        // and the item tests tap row 0 expecting the drink.
        giveItem(kStaminaDrink, 2);
        giveItem(kStaminaTea, 4);
        giveItem(kManaDrink, 1);
        scene_ = showWorld();
        ASSERT_NE(scene_, nullptr);
    }

    // Goes through scene_ at every call, so after startAgain it gives the new scene's header.
    BaseUI* bar() const { return scene_->headerFooter->getHeaderFooterUi(); }
    // Looks at the direct children of the UI layer alone and matches by dynamic type, so classes
    // derived from T count as well. The tests use the size of the result to show that exactly one
    // popup, or none, is up.
    template <typename T>
    std::vector<T*> onUi() const {
        std::vector<T*> found;
        for (engine::Node* child : scene_->getUiLayer()->getChildren()) {
            if (auto* layer = dynamic_cast<T*>(child)) found.push_back(layer);
        }
        return found;
    }
    // Alerts hang on the scene itself and not on its UI layer, so onUi() does not find them and
    // the two counts stay apart.
    std::vector<DialogLayer*> alerts() const {
        std::vector<DialogLayer*> found;
        for (engine::Node* child : scene_->getChildren()) {
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) found.push_back(dialog);
        }
        return found;
    }
    // Taps button i of a popup once its window is open.
    void tapPopUp(PopUpLayer* popup, int i) {
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // line. Here it keeps a null popup from being dereferenced below.
        ASSERT_NE(popup, nullptr);
        driver().step(kOpenFrames);
        tapButton(popup->getButton(i));
    }
    // The game started again after the title: the stored settings read afresh, logged in anew (a new
    // session), the record merged from the login's reply and a world scene shown.
    void startAgain() {
        engine::UserDefault::destroyInstance();
        ServerApiCalls* api = ServerApiCalls::getInstance();
        ASSERT_TRUE(api->serverApi_Login_token());
        // The login's reply must be in before serverDataUpdate() merges it, and the merge must be
        // done before the scene is built from the record.
        ASSERT_TRUE(waitIdle());
        PlayerManager::getInstance()->serverDataUpdate();
        scene_ = showWorld(3, false, 18);
        ASSERT_NE(scene_, nullptr);
        driver().step(kOpenFrames);
    }
    // Returns whatever recovery popup the scene holds after the tap: null if none opened, and the
    // old one if it was open already. Count with onUi() to tell a second popup from the first.
    PopUpLayer* openFromHeader() {
        tapButton(bar(), WorldHeaderFooter::kStaminaButton);
        return scene_->getUsePopUp();
    }
    // Commands in the order the client sent them (the transport's log of each send).
    Strings sent() const {
        Strings names;
        const std::string marker = "Start send requestData__url : ";
        for (const std::string& line : driver_->getLogLines()) {
            // rfind with position 0 can match at the start of the line alone, so this is a prefix
            // test and other log lines are skipped.
            if (line.rfind(marker, 0) != 0) continue;
            // Keeps what follows the last slash, so a line ending in "/UseItem" gives "UseItem".
            // Without a slash, npos + 1 wraps to 0 and the whole line would be kept.
            names.push_back(line.substr(line.rfind('/') + 1));
        }
        return names;
    }
    // Command names with their data as the server received them, sorted (requests may overtake each other
    // on the way).
    std::vector<std::pair<std::string, std::string>> received() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& request : server_->requests()) {
            const engine::VariantMap body =
                JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
            const engine::VariantMap& data = engine::valueOf(body, "data").asVariantMap();
            // The map puts the keys in alphabetical order, so the text does not depend on the
            // order in the JSON: type 0 and recovery 1 always give "recovery=1,type=0". Values are
            // read as integers.
            std::map<std::string, int> sorted;
            for (const auto& [key, value] : data) sorted[key] = value.asInt();
            std::string text;
            for (const auto& [key, value] : sorted)
                text += (text.empty() ? "" : ",") + key + "=" + std::to_string(value);
            out.emplace_back(request.command, text);
        }
        // Sorted by command name and then by data, so SendStaminaResult stands before UseItem and
        // UseStone in the expected lists although it is sent after them. Use sent() to check the
        // order.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Joins three text parts in a row, starting at first, with bars between them. An empty part
    // still leaves its bar, as in the mana popup's text, and first = 3 reads the texts of the
    // second panel.
    static std::string texts(const PopUpLayer* popup, int first = 0) {
        return textOf(popup->getFrame(), PartText, first) + "|" +
               textOf(popup->getFrame(), PartText, first + 1) + "|" +
               textOf(popup->getFrame(), PartText, first + 2);
    }

    WorldProbe* scene_ = nullptr;
};

// Covers the header guard over one full round: the flag is set while the popup is up, blocks a
// second tap, and is cleared again once the close button has run its frames.
TEST_F(RecoveryPopUpTest, TheHeadersStaminaButtonOpensTheRecoveryPopupOnce) {
    PopUpLayer* popup = openFromHeader();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), scene_->getUiLayer());
    EXPECT_TRUE(scene_->getIsHeaderPopUpOpen());
    EXPECT_FALSE(popup->getIsActive()) << "its window brings it up, no fade";
    EXPECT_EQ(texts(popup), "スタミナ回復|ダイヤ1個で回復|アイテムでも回復");
    BaseUI* frame = popup->getFrame();
    // The count is free and paid diamonds together: 3 + 2 = 5.
    EXPECT_EQ(textOf(frame, PartBMFont, 0), "5") << "diamonds held";
    EXPECT_EQ(textOf(frame, PartBMFont, 4), "2") << "the first stamina item's count";
    EXPECT_FALSE(shown(frame, PartImage, 5));
    EXPECT_FALSE(shown(frame, PartImage, 6));
    // The order of the buttons is relied on by all tests here: 0 closes, 1 takes the item road, 2
    // the diamond road.
    ASSERT_EQ(popup->getButtonCount(), 3);
    EXPECT_EQ(textOf(popup->getButton(2), PartText, 0), "ダイヤ");
    EXPECT_EQ(cellOf(popup->getButton(0), 0, "button_01"), "button_22");
    EXPECT_EQ(cellOf(popup->getButton(1), 0, "button_01"), "button_20");

    // The open popup lies over the header's button, hence the covered tap.
    tapCoveredButton(bar(), WorldHeaderFooter::kStaminaButton);
    EXPECT_EQ(onUi<PopUpLayer>().size(), 1u) << "a second tap does nothing while it is open";
    tapPopUp(popup, 0);
    driver().step(kCloseFrames);
    EXPECT_TRUE(onUi<PopUpLayer>().empty());
    EXPECT_FALSE(scene_->getIsHeaderPopUpOpen());
    EXPECT_EQ(scene_->getUsePopUp(), nullptr);
}

// Opens the popup by a direct call on the scene, which leaves the header's flag unset. The closing
// bar in the expected text stands for the third, empty line.
TEST_F(RecoveryPopUpTest, ARowWithTwoTextLinesJoinsThemAroundThePriceAndLeavesTheSecondLineEmpty) {
    scene_->showUsePopUp(WorldSceneLayer::kMana);
    PopUpLayer* popup = scene_->getUsePopUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(texts(popup), "マナ回復|ダイヤ1個で回復|");
    EXPECT_EQ(textOf(popup->getFrame(), PartBMFont, 4), "1") << "the mana item's count";
    EXPECT_FALSE(scene_->getIsHeaderPopUpOpen()) << "opened without the header";
}

TEST_F(RecoveryPopUpTest, PayingWithAnItemSendsTheItemThenTheResultAndTheResultPopupClosesEverything) {
    PopUpLayer* popup = openFromHeader();
    tapPopUp(popup, 1);
    ASSERT_EQ(onUi<UseItemSelectLayer>().size(), 1u);
    // The cast gives null both when no chooser is open and when the layer is of another type, and
    // the next line stops the test in either case.
    auto* chooser = dynamic_cast<UseItemSelectLayer*>(scene_->getItemSelectLayer());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(scene_->getIsItemSelectOpen());
    ASSERT_EQ(chooser->getItems().size(), 2u) << "both stamina items, in the player's order";
    EXPECT_EQ(chooser->getItems()[0].itemId, kStaminaDrink);
    // The chooser now covers the recovery popup, so this tap aims at a button underneath and must
    // not open another one.
    tapCoveredButton(popup->getButton(1));
    EXPECT_EQ(onUi<UseItemSelectLayer>().size(), 1u) << "one chooser at a time";

    driver().step(kOpenFrames);
    ASSERT_EQ(chooser->getRowButtons().size(), 2u);
    tapButton(chooser->getRowButtons()[0]);
    EXPECT_EQ(scene_->getUseEndPopUp(), nullptr) << "no success before the server accepted both";
    ASSERT_TRUE(waitUntil([this] { return scene_->getUseEndPopUp() != nullptr; }));
    // One of two drinks is gone and the stamina went from 30 to its maximum of 50, in the client's
    // record. The account is checked separately further down.
    EXPECT_EQ(heldCount(kStaminaDrink), 1);
    EXPECT_EQ(info()["stamina"].asInt(), 50);
    PopUpLayer* result = scene_->getUseEndPopUp();
    EXPECT_TRUE(result->getIsActive());
    EXPECT_EQ(texts(result), "回復|スタミナドリンクを使いました|スタミナ満タン");
    EXPECT_EQ(textOf(result->getFrame(), PartBMFont, 0), "5") << "diamonds unchanged";
    EXPECT_EQ(textOf(result->getFrame(), PartBMFont, 2), "50") << "the value shows in the second group";
    EXPECT_TRUE(shown(result->getFrame(), PartBMFont, 2));

    // The result popup may show before the traffic has settled, so the command logs are read after
    // this wait.
    ASSERT_TRUE(waitIdle());
    using Sent = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(sent(), (Strings{"UseItem", "SendStaminaResult"}));
    // On the refill command, recovery=1 goes with stamina and type=0 with payment by item. The
    // diamond test expects type=1 and the mana test recovery=3.
    EXPECT_EQ(received(), (Sent{{"SendStaminaResult", "recovery=1,type=0"}, {"UseItem", "user_item_id=12"}}));
    account([](loopback::Account& a) {
        EXPECT_EQ(a.stamina, 50);
        EXPECT_EQ(a.itemCount(kStaminaDrink), 1);
    });
    EXPECT_TRUE(alerts().empty());

    // One tap on the result's button must take down the recovery popup and the chooser as well,
    // since nothing else is tapped before the checks.
    tapPopUp(result, 0);
    driver().step(kCloseFrames + 2);
    EXPECT_TRUE(onUi<PopUpLayer>().empty());
    EXPECT_TRUE(onUi<UseItemSelectLayer>().empty());
    EXPECT_FALSE(scene_->getIsItemSelectOpen());
    EXPECT_FALSE(scene_->getIsHeaderPopUpOpen());
    EXPECT_NE(scene_->headerFooter->getStaminaEffect(), nullptr) << "the header's recovery effect";
}

// Holds the payment's reply back to look at the time between the confirmation and the success: no
// result popup, stamina still 30, and no second confirmation to be had.
TEST_F(RecoveryPopUpTest, PayingWithADiamondGoesThroughTheConfirmationAndTakesOnePressOnly) {
    PopUpLayer* popup = openFromHeader();
    tapPopUp(popup, 2);
    PopUpLayer* confirmation = scene_->getDiamondUsePopUp();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_TRUE(confirmation->getIsActive());
    EXPECT_FALSE(confirmation->getIsSecondPanel());
    EXPECT_EQ(texts(confirmation), "ダイヤ使用|ダイヤを1個使います|よろしいですか");
    // The confirmation shows the diamonds before and after the payment: 5, then 5 - 1 = 4.
    EXPECT_EQ(textOf(confirmation->getFrame(), PartBMFont, 2), "5");
    EXPECT_EQ(textOf(confirmation->getFrame(), PartBMFont, 3), "4");
    tapCoveredButton(popup->getButton(2));
    EXPECT_EQ(scene_->getDiamondUsePopUp(), confirmation) << "one diamond popup at a time";

    // Delays one UseStone and no more, so the checks up to the next waitUntil run with the payment
    // still out. A shorter delay could let the reply arrive during the stepped frames.
    fault("UseStone:delay=1500,times=1");  // what shows while the payment is on its way
    tapPopUp(confirmation, 1);
    driver().step(kCloseFrames + 2);
    EXPECT_EQ(scene_->getDiamondUsePopUp(), nullptr);
    EXPECT_EQ(scene_->getUseEndPopUp(), nullptr) << "no success before the server accepted both";
    EXPECT_EQ(info()["stamina"].asInt(), 30);
    // The confirmation has closed by now and no longer covers this button, so a plain tap reaches
    // it, and the missing popup is due to the recovery under way.
    tapButton(popup->getButton(2));
    driver().step(kOpenFrames);
    EXPECT_EQ(scene_->getDiamondUsePopUp(), nullptr) << "a second tap while the payment is out does nothing";
    ASSERT_TRUE(waitUntil([this] { return scene_->getUseEndPopUp() != nullptr; }));
    PopUpLayer* result = scene_->getUseEndPopUp();
    EXPECT_EQ(texts(result), "回復|ダイヤ1個を使いました|スタミナ満タン");
    EXPECT_EQ(info()["stamina"].asInt(), 50);
    EXPECT_EQ(textOf(result->getFrame(), PartBMFont, 0), "4") << "the diamonds of the reply";
    ASSERT_TRUE(waitIdle());
    using Sent = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(sent(), (Strings{"UseStone", "SendStaminaResult"}));
    EXPECT_EQ(received(), (Sent{{"SendStaminaResult", "recovery=1,type=1"}, {"UseStone", "use_type=2"}}));
    EXPECT_TRUE(alerts().empty());
    tapPopUp(result, 0);
    driver().step(kCloseFrames + 2);
    EXPECT_TRUE(onUi<PopUpLayer>().empty());
    EXPECT_FALSE(scene_->getIsHeaderPopUpOpen());
}

TEST_F(RecoveryPopUpTest, ManaPaidWithADiamondRefillsTheManaNotTheStamina) {
    // Mana at 40 of 100 and stamina at 30 of 50 both have room for a refill, so a refill of the
    // wrong value would show in the checks at the end.
    account([](loopback::Account& a) {
        a.mana = 40;
        a.maxMana = 100;
    });
    scene_->showUsePopUp(WorldSceneLayer::kMana);
    tapPopUp(scene_->getUsePopUp(), 2);
    PopUpLayer* confirmation = scene_->getDiamondUsePopUp();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(textOf(confirmation->getFrame(), PartText, 0), "マナダイヤ使用");
    tapPopUp(confirmation, 1);
    ASSERT_TRUE(waitUntil([this] { return scene_->getUseEndPopUp() != nullptr; }));
    EXPECT_EQ(texts(scene_->getUseEndPopUp()), "マナ回復|ダイヤ1個を使いました|マナ満タン");
    EXPECT_EQ(textOf(scene_->getUseEndPopUp()->getFrame(), PartBMFont, 2), "100") << "the refilled mana";
    ASSERT_TRUE(waitIdle());
    using Sent = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(sent(), (Strings{"UseStone", "SendStaminaResult"}));
    // The payment is the same as on the stamina road, use_type=2. What names the mana is
    // recovery=3 on the refill command.
    EXPECT_EQ(received(), (Sent{{"SendStaminaResult", "recovery=3,type=1"}, {"UseStone", "use_type=2"}}));
    EXPECT_EQ(info()["mana"].asInt(), 100);
    EXPECT_EQ(info()["stamina"].asInt(), 30) << "the stamina is not refilled on the mana road";
    account([](loopback::Account& a) {
        EXPECT_EQ(a.mana, 100);
        EXPECT_EQ(a.stamina, 30);
        EXPECT_EQ(a.stones(), 4);
    });
}

// One command of the diamond road refused or failed: no result popup, the record equals the server's and
// the alert leads on: a refusal keeps the player on the screen, a failed exchange leads to the title, and
// the game is started again (the settings read afresh, a new session). Either way the next try gives one
// refill for one payment in all: a refill whose payment the server may hold is asked for first, and a
// payment goes only when the server answers that none stands.
TEST_F(RecoveryPopUpTest, ARefusedOrFailedStepOfTheDiamondRoadShowsNoSuccessAndARetryPaysOnce) {
    // paid, stays and late describe the state after the first try, and the checks below derive the
    // diamonds, the stamina and the retry's commands from them.
    struct Case {
        const char* fault;
        bool paid;   // the payment went through before the fault
        bool stays;  // the alert keeps the player on the screen
        bool late;   // the server took the command, its reply came too late: the title's login brings it
    };
    // The first five cases break the payment and the last five the refill after a good payment. In
    // each half come a refusal, a server error, an unreadable body, a timeout and a late reply.
    const Case cases[] = {
        {"UseStone:result=37", false, true, false},
        {"UseStone:http=500", false, false, false},
        {"UseStone:body=garbage", false, false, false},
        {"UseStone:timeout", false, false, false},
        {"UseStone:late", false, false, true},
        {"SendStaminaResult:result=35", true, true, false},
        {"SendStaminaResult:http=500", true, false, false},
        {"SendStaminaResult:body=garbage", true, false, false},
        {"SendStaminaResult:timeout", true, false, false},
        {"SendStaminaResult:late", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const int sceneId = currentId();
        server_->clearRequests();
        // Set without a times limit, so the fault holds until clearFaults() below and hits any
        // further send of that command too.
        fault(c.fault);
        const int stonesBefore = info()["free_stone"].asInt() + info()["payment_stone"].asInt();
        ASSERT_FALSE(scene_->getIsHeaderPopUpOpen());
        ASSERT_TRUE(onUi<PopUpLayer>().empty());
        PopUpLayer* popup = openFromHeader();
        tapPopUp(popup, 2);
        tapPopUp(scene_->getDiamondUsePopUp(), 1);
        // Waits for the recovery to end and not for a result popup, since none may come in these
        // cases.
        ASSERT_TRUE(waitUntil([this] { return !scene_->isRecoveryUnderWay(); }));
        ASSERT_TRUE(waitIdle());
        driver().step(2);
        EXPECT_EQ(scene_->getUseEndPopUp(), nullptr) << "no success for a refill not seen made";
        EXPECT_EQ(info()["stamina"].asInt(), 30);
        account([&](loopback::Account& a) {
            // A diamond is gone if the payment was accepted, whether or not its reply arrived in
            // time. From 5, "UseStone:http=500" leaves 5 and "UseStone:late" leaves 4.
            EXPECT_EQ(a.stones(), stonesBefore - (c.paid || c.late ? 1 : 0));
            // With the refill itself late, the server already holds 50 while the client still
            // shows 30.
            EXPECT_EQ(a.stamina, c.late && c.paid ? 50 : 30);
            // Left out for "UseStone:late" alone: the server has taken the diamond and holds 4,
            // but the client has not seen the reply and still counts 5. The login brings them
            // together.
            if (c.paid || !c.late) {
                EXPECT_EQ(info()["free_stone"].asInt() + info()["payment_stone"].asInt(), a.stones())
                    << "the diamonds of the accepted payment's reply";
            }
        });
        ASSERT_EQ(alerts().size(), 1u) << "the refusal is shown";
        driver().step(kOpenFrames);
        tapButton(alerts()[0]->getButtons().at(0));
        driver().step(kCloseFrames);
        // Must come before startAgain() and the retry, which need normal answers.
        server_->clearFaults();
        // After a refusal the first popup is still open and is used again for the retry. After a
        // failure the scene is gone, so popup must be replaced by one from the new scene.
        if (!c.stays) {
            EXPECT_NE(currentId(), sceneId) << "back to the title";
            startAgain();
            account([&](loopback::Account& a) {
                EXPECT_EQ(info()["free_stone"].asInt() + info()["payment_stone"].asInt(), a.stones());
                EXPECT_EQ(info()["stamina"].asInt(), a.stamina);
            });
            popup = openFromHeader();
            ASSERT_NE(popup, nullptr);
        }
        // The server holds a payment for a refill it has not given.
        const bool held = c.paid != c.late;
        // This is "SendStaminaResult:late", where payment and refill both reached the server. A
        // retry would find a full gauge, so the case ends here with the popup closed.
        if (c.paid && c.late) {
            // Refilled already: the gauge is full, there is nothing to pay for.
            EXPECT_EQ(info()["stamina"].asInt(), 50);
            EXPECT_TRUE(scene_->getIsRecoveryFull());
            tapButton(popup->getButton(0));
            driver().step(kCloseFrames + 2);
            // The framework runs SetUp and TearDown once per test, so the loop does it by hand to
            // start the next case with a new account. The last SetUp is paired with the
            // framework's own TearDown.
            TearDown();
            SetUp();
            continue;
        }
        // Drops the commands of the first try and of the login, so the comparison below covers the
        // retry alone.
        server_->clearRequests();
        tapPopUp(popup, 2);
        tapPopUp(scene_->getDiamondUsePopUp(), 1);
        ASSERT_TRUE(waitUntil([this] { return scene_->getUseEndPopUp() != nullptr; }));
        ASSERT_TRUE(waitIdle());
        // "UseStone:late" and the refill failures leave a payment standing, so the refill goes
        // alone. After the refusal "UseStone:result=37" the client knows nothing was paid and
        // starts with the payment. After "UseStone:timeout" it cannot know, so it asks for the
        // refill first, is told none stands, then pays and refills.
        const Strings expected = held      ? Strings{"SendStaminaResult"}
                                 : c.stays ? Strings{"UseStone", "SendStaminaResult"}
                                           : Strings{"SendStaminaResult", "UseStone", "SendStaminaResult"};
        EXPECT_EQ(commands(), expected);
        account([&](loopback::Account& a) {
            // Counted from before the first try, so both tries together may cost one diamond: 5 to
            // 4 in every case that gets here.
            EXPECT_EQ(a.stones(), stonesBefore - 1) << "one diamond for one refill";
            EXPECT_EQ(a.stamina, 50);
            EXPECT_EQ(a.paidRefills, 0) << "no paid refill left unused";
            EXPECT_EQ(info()["free_stone"].asInt() + info()["payment_stone"].asInt(), a.stones());
        });
        EXPECT_EQ(info()["stamina"].asInt(), 50);
        EXPECT_TRUE(alerts().empty()) << "the server's answer that no payment stands is not shown";
        tapPopUp(scene_->getUseEndPopUp(), 0);
        driver().step(kCloseFrames + 2);
        TearDown();
        SetUp();
    }
}

// A refill owed from a try whose refill failed after its payment is given at the next try against that
// payment, whichever road the player takes then: nothing new is paid, and the result popup names the
// earlier payment, not the pick it did not take.
TEST_F(RecoveryPopUpTest, ARefillGivenAgainstAnEarlierPaymentNamesThatPaymentAndTakesNothingNew) {
    // result is the text of the earlier payment: the case that pays with the drink first expects
    // the drink's name although the second try picks diamonds.
    struct Case {
        const char* what;
        bool firstByItem;  // the earlier try paid with the drink, the next one picks diamonds; else the
                           // reverse
        const char* result;
    };
    const Case cases[] = {
        {"a drink then diamonds", true, "回復|スタミナドリンクを使いました|スタミナ満タン"},
        {"diamonds then a drink", false, "回復|ダイヤ1個を使いました|スタミナ満タン"},
    };
    // Takes the road of the item chooser (its first drink) or of the diamond confirmation.
    const auto pay = [this](PopUpLayer* popup, bool byItem) {
        // Both roads end with the tap that starts the payment. Waiting for the outcome is left to
        // the caller, because the first try ends in an alert and the second in a result popup.
        if (!byItem) {
            tapPopUp(popup, 2);
            tapPopUp(scene_->getDiamondUsePopUp(), 1);
            return;
        }
        tapPopUp(popup, 1);
        auto* chooser = dynamic_cast<UseItemSelectLayer*>(scene_->getItemSelectLayer());
        // Leaves the lambda and not the test, so after a failure here the caller's waits run and
        // fail as well.
        ASSERT_NE(chooser, nullptr);
        driver().step(kOpenFrames);
        ASSERT_FALSE(chooser->getRowButtons().empty());
        tapButton(chooser->getRowButtons()[0]);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fails the first refill alone, after its payment was accepted. With times=1 the retry's
        // refill is answered normally and no clearFaults() is needed.
        fault("SendStaminaResult:http=500,times=1");
        pay(openFromHeader(), c.firstByItem);
        ASSERT_TRUE(waitUntil([this] { return !alerts().empty(); })) << "the failed refill is shown";
        ASSERT_TRUE(waitIdle());
        EXPECT_FALSE(scene_->isRecoveryUnderWay());
        ASSERT_EQ(alerts().size(), 1u);
        driver().step(kOpenFrames);
        tapButton(alerts()[0]->getButtons().at(0));
        driver().step(kCloseFrames);
        startAgain();
        // Read after the first payment, so equal counts at the end mean the second try took
        // nothing. With the drink first they are 5 diamonds and 1 drink, with diamonds first 4 and
        // 2.
        int stones = 0;
        int drinks = 0;
        account([&](loopback::Account& a) {
            stones = a.stones();
            drinks = a.itemCount(kStaminaDrink);
            EXPECT_EQ(a.stamina, 30) << "paid, not refilled";
        });

        server_->clearRequests();
        // Takes the opposite road to the first try, so the result's text tells the earlier payment
        // from the present pick.
        pay(openFromHeader(), !c.firstByItem);
        ASSERT_TRUE(waitUntil([this] { return scene_->getUseEndPopUp() != nullptr; }));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(commands(), Strings{"SendStaminaResult"}) << "the refill alone, against the payment held";
        EXPECT_EQ(texts(scene_->getUseEndPopUp()), c.result);
        account([&](loopback::Account& a) {
            EXPECT_EQ(a.stones(), stones);
            EXPECT_EQ(a.itemCount(kStaminaDrink), drinks);
            EXPECT_EQ(a.stamina, 50);
            EXPECT_EQ(heldCount(kStaminaDrink), a.itemCount(kStaminaDrink)) << "the drink picked is not used";
        });
        TearDown();
        SetUp();
    }
}

TEST_F(RecoveryPopUpTest,
       WithoutDiamondsTheShortfallLeadsToTheShopAndTheHeaderStaysGuardedUntilThePopupCloses) {
    // An adult: no spending-limit notice over the shop.
    setInfo({{"free_stone", 0}, {"payment_stone", 0}, {"year", 1990}, {"month", 1}});
    // With no diamonds in the record, the diamond button leads to the shortfall panel. The road to
    // the shop and back is taken without a single command, as the last check shows.
    PopUpLayer* popup = openFromHeader();
    tapPopUp(popup, 2);
    PopUpLayer* shortfall = scene_->getDiamondUsePopUp();
    ASSERT_NE(shortfall, nullptr);
    EXPECT_TRUE(shortfall->getIsSecondPanel());
    // The shortfall uses the second panel, whose texts start at part 3.
    EXPECT_EQ(texts(shortfall, 3), "ダイヤ不足|ダイヤが1個必要です|ショップへ");
    EXPECT_EQ(textOf(shortfall->getFrame(), PartBMFont, 9), "0");
    // What would remain after the payment, shown below zero: 0 - 1 = -1.
    EXPECT_EQ(textOf(shortfall->getFrame(), PartBMFont, 10), "-1");
    tapPopUp(shortfall, 1);
    auto* shop = dynamic_cast<ShopDiamondLayer*>(scene_->getDiamondShop());
    ASSERT_NE(shop, nullptr);
    EXPECT_NE(scene_->getUsePopUp(), nullptr) << "the recovery popup stays under the shop";

    driver().step(kOpenFrames);
    // Read before the shop closes, so the check is on the difference: closing it must refresh the
    // scene exactly once.
    const int refreshes = scene_->refreshes;
    tapButton(shop->getCloseButton());
    EXPECT_EQ(scene_->refreshes, refreshes + 1);
    EXPECT_TRUE(scene_->getIsHeaderPopUpOpen()) << "the recovery popup is still open";
    driver().step(kCloseFrames);
    // The guard follows the recovery popup and not the shop, so with the shop closed the header's
    // button must still do nothing.
    tapCoveredButton(bar(), WorldHeaderFooter::kStaminaButton);
    EXPECT_EQ(onUi<PopUpLayer>().size(), 1u) << "no second recovery popup over the first";

    tapButton(popup->getButton(0));
    driver().step(kCloseFrames);
    EXPECT_FALSE(scene_->getIsHeaderPopUpOpen());
    EXPECT_EQ(scene_->getUsePopUp(), nullptr);
    ASSERT_NE(openFromHeader(), nullptr) << "the header works again";
    EXPECT_TRUE(server_->requests().empty());
}

// Tries 50, equal to the maximum, and 120, above it, so a check for equality alone would fail the
// second round.
TEST_F(RecoveryPopUpTest, AFullValueAtOrAboveItsMaximumShowsItsAlertOnBothUseButtons) {
    for (int stamina : {50, 120}) {
        SCOPED_TRACE(stamina);
        setInfo({{"stamina", stamina}});
        PopUpLayer* popup = openFromHeader();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(scene_->getIsRecoveryFull());
        // The alert must come before either road opens, which is why neither a chooser nor a
        // confirmation may exist after both taps.
        for (int button : {1, 2}) {
            tapPopUp(popup, button);
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(textOf(alerts()[0]->getFrame(), PartText, 0),
                      StringManager::getInstance()->getAlertTitle(4));
            driver().step(kOpenFrames);
            tapButton(alerts()[0]->getButtons().at(0));
            driver().step(kCloseFrames);
        }
        EXPECT_EQ(scene_->getItemSelectLayer(), nullptr);
        EXPECT_EQ(scene_->getDiamondUsePopUp(), nullptr);
        EXPECT_EQ(info()["stamina"].asInt(), stamina) << "nothing was paid";
        // The popup must be closed before the next round, or the header's guard would refuse to
        // open a new one.
        tapButton(popup->getButton(0));
        driver().step(kCloseFrames);
    }
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(RecoveryPopUpTest, AnItemTheServerRefusesIsGivenBackAndNothingIsRefilled) {
    // Empties the account alone. The client still holds its two drinks, so the chooser offers a
    // row whose payment the server then refuses.
    account([](loopback::Account& a) { a.items.clear(); });
    fault("UseItem:delay=1000,times=1");  // out long enough for a second pick
    tapPopUp(openFromHeader(), 1);
    auto* chooser = dynamic_cast<UseItemSelectLayer*>(scene_->getItemSelectLayer());
    ASSERT_NE(chooser, nullptr);
    driver().step(kOpenFrames);
    tapButton(chooser->getRowButtons()[0]);
    // Lands while the delayed reply is out. The single UseItem in the commands below shows that
    // this pick sends nothing.
    tapButton(chooser->getRowButtons()[0]);  // a second pick while the first is out
    ASSERT_TRUE(waitUntil([this] { return !scene_->isRecoveryUnderWay(); }));
    ASSERT_TRUE(waitIdle());
    driver().step();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(textOf(alerts()[0]->getFrame(), PartText, 0), StringManager::getInstance()->getAlertTitle(1));
    EXPECT_EQ(commands(), Strings{"UseItem"}) << "no refill without the payment, one payment tried";
    EXPECT_EQ(scene_->getUseEndPopUp(), nullptr);
    EXPECT_EQ(info()["stamina"].asInt(), 30);
    // The client is back at the 2 drinks it started with, so neither the refused pick nor the
    // ignored one costs an item.
    EXPECT_EQ(heldCount(kStaminaDrink), 2) << "both picks given back";
    account([](loopback::Account& a) { EXPECT_EQ(a.stamina, 30); });
    driver().step(kOpenFrames);
    tapButton(alerts()[0]->getButtons().at(0));
    driver().step(kCloseFrames);
    // Closing the alert must also clear the scene's own flag for it.
    EXPECT_FALSE(current()->getIsAlertShown());
}

}  // namespace
}  // namespace uitest
