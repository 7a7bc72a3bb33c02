// The title scene against the loopback servers: the idle return to the opening, the terms question and
// page, the settings popup and its login-id login, token renewal and rejection, and the set-top-box flag.
#include "Util/WebViewLayer.h"
#include "menus/ConfigPopLayer.h"
#include "platform/fake/FakeAccountSdk.h"
#include "startup/support/StartupTestSupport.h"

namespace {

using platform::AuthAnswer;
using startuptest::StartupTest;

// Runs the real title scene against loopback servers started before each test. A test launches the
// application, reaches the title, sends taps and steps frames; it then reads the title's step and
// flags, the journal of host calls, the stored settings and the server's request list. What the
// account SDK answers is queued before the tap that asks for it.
class TitleSceneTest : public StartupTest {
protected:
    // The base resets the settings and session state before the server's addresses are set.
    // Launching is left to the tests, since some store a token or queue SDK answers first.
    void SetUp() override {
        StartupTest::SetUp();
        startServer();
    }
    // Counts since the journal was last cleared. A relaunch does not clear it, so a test that
    // restarts the game must do so itself.
    size_t hostCalls(const char* op) { return fakes_.journal().count("host", op); }
    void waitForTerms() {
        // Also stops at kFailed, so a failed start shows in the next check at once and not after
        // the thirty-second limit.
        ASSERT_TRUE(waitUntil([] { return step() == TitleScene::kTerms || step() == TitleScene::kFailed; }));
        ASSERT_EQ(step(), TitleScene::kTerms);
    }
    static size_t pagesOnScreen() {
        size_t n = 0;
        for (engine::Node* child : current()->getUiLayer()->getChildren())
            n += dynamic_cast<WebViewLayer*>(child) != nullptr;
        return n;
    }
    void openConfig() {
        tapButton(title()->getConfigButtonUi());
        driver_->step(30);
        ASSERT_NE(title()->getConfigPopup(), nullptr);
    }
};

TEST_F(TitleSceneTest, TenIdleSecondsReturnToTheOpeningAndAnyTouchBeforeKeepsTheTitle) {
    launch();
    reachTitle();
    // At 60 frames a second this is about 9.8 seconds; with the two frames reachTitle has already
    // run it makes 592 of 600.
    driver_->step(590);
    EXPECT_EQ(currentId(), 2);
    ASSERT_TRUE(waitForScene(3)) << "back to the opening after ten seconds";
    ASSERT_TRUE(waitForScene(2)) << "which leads to the title again";

    // A touch at nine seconds (one that leads to no tap) stops the timer for good.
    driver_->step(540);
    driver_->press(engine::Vec2(375.0f, 300.0f));
    driver_->cancel();
    // With the 540 frames before the touch this makes 1440, or 24 seconds on the title, far beyond
    // the idle limit.
    driver_->step(900);
    EXPECT_EQ(currentId(), 2);
    EXPECT_EQ(step(), TitleScene::kIdle);
}

TEST_F(TitleSceneTest, DecliningTheTermsWaitsForANewTapWhichRenewsTheNowStoredTokenAndAsksAgain) {
    launch();
    reachTitle();
    tapScreen();
    waitForTerms();
    // Of the dialog's buttons, 0 declines, 1 opens the terms page and 2 accepts.
    tapDialogButton(title()->getTermsDialog(), 0);
    EXPECT_EQ(step(), TitleScene::kIdle);
    EXPECT_TRUE(title()->isTouchEnabled());
    EXPECT_FALSE(title()->getIsStartTouched());
    EXPECT_TRUE(logged("-- push no button --"));
    EXPECT_EQ(stored("policyDataVersion"), "") << "a declined policy is not stored";
    driver_->step(60);
    EXPECT_EQ(title()->getTermsDialog(), nullptr) << "the dialog closed";

    // The stored token is renewed first; the service knows it from no account yet, so the SDK logs in again.
    tapScreen();
    // The first login left a token in the settings, so this tap starts with its renewal and not
    // with the SDK.
    EXPECT_EQ(step(), TitleScene::kWaitTokenUpdate);
    waitForTerms();
    EXPECT_EQ(hostCalls("QIROInvalidateAuthTokenInJava"), 1u);
    // The count covers both taps: one login for the first, and one after the renewal failed and
    // the token was invalidated.
    EXPECT_EQ(hostCalls("QIROStartAuthInJava"), 2u);
    EXPECT_EQ(count("CreateUser"), 0);

    // The page opens once however often "view" is pressed, and closing it leaves the question up.
    tapDialogButton(title()->getTermsDialog(), 1);
    EXPECT_TRUE(title()->getIsTermsViewOpen());
    // Pressed while the page is already open; the count below would be 2 if each press added a
    // page.
    tapDialogButton(title()->getTermsDialog(), 1);
    EXPECT_EQ(pagesOnScreen(), 1u);
    WebViewLayer* page = title()->getTermsPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isFullScreen());
    tapButton(page->getCloseBar());
    driver_->step(2);
    EXPECT_FALSE(title()->getIsTermsViewOpen());
    EXPECT_EQ(pagesOnScreen(), 0u);
    ASSERT_NE(title()->getTermsDialog(), nullptr);

    tapDialogButton(title()->getTermsDialog(), 2);
    EXPECT_EQ(stored("policyDataVersion"), "1");
    EXPECT_EQ(step(), TitleScene::kTitleAnime);
    ASSERT_TRUE(waitForScene(4));
}

TEST_F(TitleSceneTest, TheSettingsPopupOpensOnceBeforeTheStartAndBlocksTheTitleWhileOpen) {
    launch();
    reachTitle();
    openConfig();
    ConfigPopLayer* popup = title()->getConfigPopup();
    EXPECT_TRUE(title()->getIsConfigOpen());
    EXPECT_EQ(popup->getConfigMode(), 2);
    tapScreen();
    EXPECT_EQ(step(), TitleScene::kIdle) << "a tap on the title does nothing while the popup is open";
    // The same pointer as before the tap shows that the popup was neither closed nor replaced.
    EXPECT_EQ(title()->getConfigPopup(), popup);

    tapButton(popup->getCloseButton());
    driver_->step(60);
    EXPECT_FALSE(title()->getIsConfigOpen());
    EXPECT_EQ(title()->getConfigPopup(), nullptr);
    EXPECT_TRUE(current()->getUiLayer()->getChildren().empty()) << "the popup removed itself";
    // 700 frames are more than eleven seconds, so a timer still running would have changed the
    // scene by now.
    driver_->step(700);
    EXPECT_EQ(currentId(), 2) << "once the popup was opened the title no longer returns to the opening";

    // An SDK that does not answer holds the title in kWaitAuth, which gives time to press the
    // settings button during a start.
    fakes_.accountSdk().authAnswers().push(AuthAnswer::never());
    tapScreen();
    EXPECT_EQ(step(), TitleScene::kWaitAuth);
    tapButton(title()->getConfigButtonUi());
    driver_->step(30);
    EXPECT_EQ(title()->getConfigPopup(), nullptr) << "no settings once the start was tapped";
}

TEST_F(TitleSceneTest, ALoginIdLoginFromTheSettingsKeepsFurtherTapsAwayUntilItHasEnded) {
    struct Case {
        AuthAnswer answer;
        int stepAfter;
        size_t startsAfterTap;  // plain SDK logins once the title is tapped afterwards
    };
    // With no answer the title goes on waiting, so a later tap starts no login. After a failure
    // the next tap may start one, hence the count of 1.
    const Case cases[] = {
        {AuthAnswer::never(), TitleScene::kWaitAuth, 0},
        {AuthAnswer::failure(), TitleScene::kFailed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepAfter);
        if (driver_) {
            relaunch();
        } else {
            launch();
        }
        fakes_.journal().clear();
        reachTitle();
        // The first round never uses its second queued answer. Left in the queue, it would be
        // taken in place of this round's failure.
        fakes_.accountSdk().authAnswers().clear();
        fakes_.accountSdk().authAnswers().push(c.answer);
        // Meant for the plain login that the last tap may start: it stays pending, so the count of
        // starts holds still.
        fakes_.accountSdk().authAnswers().push(AuthAnswer::never());
        openConfig();
        tapButton(title()->getConfigPopup()->getWebIdButton());
        EXPECT_EQ(hostCalls("QIROStartLoginIdAuthInJava"), 1u);
        EXPECT_TRUE(current()->getLoadingPlainUi()->isVisible()) << "the cover stands until the SDK answers";
        EXPECT_FALSE(title()->isTouchEnabled());
        driver_->step(5);
        // An answer of the SDK reaches the title through refreshScene, which lifts the cover; one that never
        // comes is stood in for by the same call.
        title()->refreshScene();
        // The title ignores taps while the popup is open, so it has to go first. Otherwise a count
        // of 0 would say nothing about the pending login.
        tapButton(title()->getConfigPopup()->getCloseButton());
        driver_->step(60);
        EXPECT_EQ(step(), c.stepAfter);

        tapScreen();
        driver_->step(5);
        EXPECT_EQ(hostCalls("QIROStartAuthInJava"), c.startsAfterTap);
    }
}

TEST_F(TitleSceneTest, AStoredTokenTheServiceRejectsIsDroppedAndTheAccountSdkLogsInAfresh) {
    // Written before the launch, so the title finds a stored token at its first tap, as on a
    // device that has logged in before.
    engine::UserDefault::getInstance()->setStringForKey("token", "a-token-nobody-knows");
    // Keeps the fresh login pending, so the title is still in kWaitAuth when it is checked.
    fakes_.accountSdk().authAnswers().push(AuthAnswer::never());
    launch();
    reachTitle();
    tapScreen();
    EXPECT_EQ(step(), TitleScene::kWaitTokenUpdate);
    ASSERT_TRUE(waitUntil([] { return step() != TitleScene::kWaitTokenUpdate; }));
    EXPECT_EQ(step(), TitleScene::kWaitAuth);
    EXPECT_EQ(hostCalls("QIROInvalidateAuthTokenInJava"), 1u);
    EXPECT_EQ(hostCalls("QIROStartAuthInJava"), 1u);
    EXPECT_TRUE(server_->requests().empty()) << "no game command before the account is known";
}

TEST_F(TitleSceneTest, TheSetTopBoxFlagIsTakenFromTheLinkCheckEvenWhenItsAnswerComesLate) {
    struct Case {
        bool linked;
        const char* fault;
    };
    // The delayed answer is tried first, then both values without delay.
    const Case cases[] = {
        {true, "/gamekxapi/common2/chkLinkBnum.php:delay=400"}, {false, nullptr}, {true, nullptr}};
    firstStart();
    int user = 0;
    account([&user](loopback::Account& a) {
        // A finished tutorial makes the later starts end at scene 24, not at scene 4 where the
        // first start ends. Only one account exists here, so the id kept is that player's.
        a.tutorialStep = 8;
        user = a.userId;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : "at once");
        ASSERT_TRUE(server_->setStbLinked(user, c.linked));
        // Drops the delay of an earlier round before this round's own fault, if it has one, is
        // set.
        server_->clearFaults();
        if (c.fault) fault(c.fault);
        // Starting from the opposite value keeps the last check from passing on what the previous
        // round left.
        PlayerManager::getInstance()->isStb = !c.linked;
        relaunch();
        reachTitle();
        tapScreen();
        // Frames at about the device's pace, so the late answer comes within the title's wait for it.
        ASSERT_TRUE(driver_->runUntil(
            [] {
                // At 4 ms or more a frame, the 400 ms delay spans at most about 100 frames. The
                // 0.2 ms pause of waitUntil would allow up to 2000, and the title could stop
                // waiting before the answer came.
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
                return currentId() == 24;
            },
            100'000, std::chrono::seconds(30)));
        EXPECT_EQ(PlayerManager::getInstance()->isStb, c.linked);
    }
}

}  // namespace
