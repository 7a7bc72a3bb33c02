// The menu's settings popup through the driver against the loopback servers: the volumes kept in the
// stored settings and applied to the sound manager, the set-top-box link check under the cover, the login
// id, the member-registration page with its token encoded, the set-top-box button, and the social
// switches through the platform fakes, whose late answers never reach a closed popup.
#include "Util/Kob_SoundManager.h"
#include "Util/WebViewLayer.h"
#include "engine/system/UrlOpener.h"
#include "engine/system/UserDefault.h"
#include "engine/ui/Slider.h"
#include "menus/ConfigPopLayer.h"
#include "menus/MenuScene.h"
#include "menus/support/MenuTestSupport.h"
#include "menus/support/SettingsTestSupport.h"
#include "platform/fake/FakeFacebookPlugin.h"
#include "startup/platform/PlatformSettings.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionFacebook.h"
#include "startup/platform/SessionQIRO.h"
#include "startup/platform/SessionTwitter.h"

namespace menutest {
namespace {

using platform::FacebookLoginAnswer;

// The fixture puts this address into the settings, and the registration test builds its expected
// page from it, so the two must stay the same string.
constexpr const char* kMemberSite = "https://member.example";

// The tests share one path: SetUp points the settings at the loopback server, openMenu enters the
// menu, and openConfig taps the settings entry and waits for the link check. A test then works the
// popup and reads the results back from the stored settings, the sound manager, the sessions and
// the platform fakes. Much of that state lives in singletons that outlast a test, so what a test
// needs has to be set before the popup opens.
class ConfigPopLayerMenuTest : public MenuServerTest {
protected:
    // The base runs first because server_ and account(), used below, come from it.
    void SetUp() override {
        MenuServerTest::SetUp();
        PlatformSettings& settings = PlatformSettings::getInstance();
        // Both addresses are saved before they are overwritten, since the settings object is
        // shared by the whole process and TearDown has to put the old values back.
        savedAccountService_ = settings.accountServiceUrl;
        savedMemberSite_ = settings.memberSiteUrl;
        settings.accountServiceUrl = server_->accountServiceUrl();
        settings.memberSiteUrl = kMemberSite;
        // The tests pass this id to setStbLinked, so the link they set belongs to the account the
        // menu is using.
        account([this](loopback::Account& a) { userId_ = a.userId; });
        resetSettingsAndLinks();
        putLayer<MenuScene>(MenuScene::kSceneId);
    }
    void TearDown() override {
        MenuServerTest::TearDown();
        PlatformSettings::getInstance().accountServiceUrl = savedAccountService_;
        PlatformSettings::getInstance().memberSiteUrl = savedMemberSite_;
        // The registration test sets this flag by hand; left true, it would make the next popup
        // open with the member row already linked.
        SessionQIRO::getInstance()->loginIdLinked = false;
        ServerSession::getInstance()->stbLinked = false;
        engine::UrlOpener::getInstance()->clear();
        // Tests end with the volumes at values such as 0.5 or 0, so both return to full here.
        Kob_SoundManager::SetVolumeMusic(1.0f);
        Kob_SoundManager::SetVolumeSound(1.0f);
    }
    MenuScene* openMenu() {
        changeScene(MenuScene::kSceneId, 0);
        MenuScene* scene = currentAs<MenuScene>();
        settle();
        return scene;
    }
    // Taps the settings entry and waits for the link check's answer and the popup's opening.
    ConfigPopLayer* openConfig(MenuScene* menu) {
        // The id list and the button list run in parallel: the index at which CONFIG stands in the
        // ids picks the button to tap. With no such id nothing is tapped and the search below
        // finds no popup.
        const std::vector<int>& ids = menu->getMenuIdList();
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == MenuScene::CONFIG) tapButton(menu->getMenuButtons().at(i));
        // The popup is looked up straight after the tap, while the cover may still be up, so it
        // has to exist before the link check is answered. A null result goes back to the caller,
        // whose ASSERT_NE ends the test.
        ConfigPopLayer* popup = driver().findFirst<ConfigPopLayer>(menu->getUiLayer());
        if (popup == nullptr) return nullptr;
        EXPECT_TRUE(menu->getIsShowConfig());
        EXPECT_TRUE(waitUntil([menu] { return !menu->getLoadingPlainUi()->isVisible(); }))
            << "the link check's answer lifts the cover";
        // These frames run after the cover has lifted, so that callers tap a popup that has
        // finished opening.
        driver().step(testsupport::kPopupOpenFrames);
        return popup;
    }
    // A finger pulls the content up, bringing its lower part (the account rows and the set-top-box
    // button) into the view; the sound panel at its top is in view when the popup opens.
    void scrollToLowerPart() {
        // The finger moves 500 units at a constant x. The frames stepped afterwards let the
        // content come to rest before a test taps a button in it.
        driver().drag(engine::Vec2(375.0f, 500.0f), engine::Vec2(375.0f, 1000.0f), 8);
        driver().step(30);
    }
    // Index 0 is the music slider and 1 the sound slider. The cast gives null if the part is not a
    // slider, and the callers use the result unchecked, so the index has to be one of these two.
    static engine::ui::Slider* slider(const ConfigPopLayer* popup, int i) {
        return dynamic_cast<engine::ui::Slider*>(widget(popup->getSoundPanel(), PartSlider, i));
    }
    // A finger along the slider's bar to that fraction of its width.
    void slide(engine::ui::Slider* bar, float fraction) {
        // The drag begins at the bar's centre and ends at its left edge plus the fraction of its
        // width, at the same height. For a bar 200 wide starting at x = 100, a fraction of 0.25
        // ends at 150; 0 and 1 end at the two edges.
        const engine::Rect r = engine::testing::Driver::worldRect(bar);
        const engine::Vec2 centre = engine::testing::Driver::centreOf(bar);
        driver().drag(centre, engine::Vec2(r.origin.x + r.size.width * fraction, centre.y));
    }
    // Finds the text anywhere within a line, so a value embedded in a longer message is caught
    // too.
    bool logMentions(const std::string& text) const {
        for (const std::string& line : driver_->getLogLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The picture name is how the tests tell a button's state: button_25 and button_26 for sound
    // on and muted, button_43 and button_44 for logged in and out, button_46 and button_45 for
    // linked and not linked.
    static std::string face(const BaseUI* ui) { return cellOf(ui, 0, "button_01"); }
    static engine::UserDefault* stored() { return engine::UserDefault::getInstance(); }

    std::string savedAccountService_;
    std::string savedMemberSite_;
    int userId_ = 0;
};

// Both link states go through the same steps, so each pass has to undo what the one before left:
// the stored volumes are deleted at its start and the scene stack is emptied at its end.
TEST_F(ConfigPopLayerMenuTest, OpeningWithNothingStoredStoresAndAppliesTheDefaultsAndTheLinkCheckSetsTheBox) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        // Set before the menu opens the popup, because the link is asked for during the opening.
        ASSERT_TRUE(server_->setStbLinked(userId_, linked));
        for (const char* key : {ConfigPopLayer::kVolumeBgmKey, ConfigPopLayer::kVolumeSoundKey})
            stored()->deleteValueForKey(key);
        MenuScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ConfigPopLayer* popup = openConfig(menu);
        ASSERT_NE(popup, nullptr);
        // The fallback of -1 differs from the expected 5, and the fallback of true below differs
        // from the expected false, so a key that was never written fails the check.
        EXPECT_EQ(stored()->getIntegerForKey(ConfigPopLayer::kVolumeBgmKey, -1), 5);
        EXPECT_EQ(stored()->getIntegerForKey(ConfigPopLayer::kVolumeSoundKey, -1), 5);
        EXPECT_FALSE(stored()->getBoolForKey(ConfigPopLayer::kMuteBgmKey, true));
        EXPECT_FALSE(stored()->getBoolForKey(ConfigPopLayer::kMuteSoundKey, true));
        // A step is a tenth of full volume: 5 of 10 gives 0.5.
        EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeMusic(), 0.5f);
        EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeSound(), 0.5f);
        EXPECT_EQ(slider(popup, 0)->getPercent(), 5);
        EXPECT_EQ(slider(popup, 0)->getMaxPercent(), 10);
        // Text 3 of the sound panel shows the music step and text 5 the sound step.
        EXPECT_EQ(textOf(popup->getSoundPanel(), PartText, 3), "5");
        EXPECT_EQ(textOf(popup->getSoundPanel(), PartText, 5), "5");
        // State 3 means linked and 2 not linked; the button's picture and caption follow from it.
        EXPECT_EQ(popup->getStbState(), linked ? 3 : 2);
        EXPECT_EQ(face(popup->getStbButton()), linked ? "button_46" : "button_45");
        EXPECT_EQ(textOf(popup->getStbButton(), PartText, 0), linked ? "入力済み" : "入力する");
        tapButton(popup->getCloseButton());
        // The frames let the closing finish, after which the popup must be gone from the layer and
        // the menu's flag lowered.
        driver().step(60);
        EXPECT_FALSE(menu->getIsShowConfig());
        EXPECT_EQ(driver().findFirst<ConfigPopLayer>(menu->getUiLayer()), nullptr);
        // Returning to the root makes the next pass enter the menu anew instead of finding it
        // already open.
        SceneManager::getInstance()->changeScene(0, SceneManager::POP_TO_ROOT);
        driver().step(2);
    }
}

TEST_F(ConfigPopLayerMenuTest, MutingSilencesAndLocksASliderKeepingItsStepAndResetRestoresFiveAndFive) {
    // The two steps differ, so a mix-up between the music and sound settings would show in the
    // volumes: 8 gives 0.8 and 3 gives 0.3.
    stored()->setIntegerForKey(ConfigPopLayer::kVolumeBgmKey, 8);
    stored()->setIntegerForKey(ConfigPopLayer::kVolumeSoundKey, 3);
    ConfigPopLayer* popup = openConfig(openMenu());
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeMusic(), 0.8f);
    EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeSound(), 0.3f);
    // Drops the requests made while opening, so the check at the end covers just the volume
    // controls.
    server_->clearRequests();

    struct Case {
        BaseUI* ui;
        int slider;
        const char* key;
        // A pointer to the sound manager's getter, called afresh at each check, so that one loop
        // body serves both music and sound.
        float (*volume)();
        float unmuted;
    };
    const Case cases[] = {
        {popup->getBgmMuteSwitch(), 0, ConfigPopLayer::kMuteBgmKey, &Kob_SoundManager::GetVolumeMusic, 0.8f},
        {popup->getSoundMuteSwitch(), 1, ConfigPopLayer::kMuteSoundKey, &Kob_SoundManager::GetVolumeSound,
         0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(face(c.ui), "button_25");
        tapButton(c.ui);
        // The fallback is the opposite of the expected value here and after the second tap, so a
        // missing key cannot pass for a stored one.
        EXPECT_TRUE(stored()->getBoolForKey(c.key, false));
        EXPECT_FLOAT_EQ(c.volume(), 0.0f);
        EXPECT_EQ(face(c.ui), "button_26");
        EXPECT_FALSE(slider(popup, c.slider)->isEnabled());
        // Muting brings the applied volume to 0 but leaves the slider's step alone. That step is
        // what unmuting goes back to: 8 gives 0.8 again, 3 gives 0.3.
        EXPECT_EQ(slider(popup, c.slider)->getPercent(), c.slider == 0 ? 8 : 3) << "the step is kept";
        tapButton(c.ui);
        EXPECT_FALSE(stored()->getBoolForKey(c.key, true));
        EXPECT_FLOAT_EQ(c.volume(), c.unmuted);
        EXPECT_TRUE(slider(popup, c.slider)->isEnabled());
    }

    // A finger along the music slider sets whole steps, stored and applied at once.
    slide(slider(popup, 0), 0.0f);
    // The drag to the left edge gives step 0, the one to the right edge further down step 10,
    // which is volume 1.0.
    EXPECT_EQ(stored()->getIntegerForKey(ConfigPopLayer::kVolumeBgmKey, -1), 0);
    EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeMusic(), 0.0f);
    EXPECT_EQ(textOf(popup->getSoundPanel(), PartText, 3), "0");
    slide(slider(popup, 1), 1.0f);
    EXPECT_EQ(stored()->getIntegerForKey(ConfigPopLayer::kVolumeSoundKey, -1), 10);
    EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeSound(), 1.0f);
    EXPECT_EQ(textOf(popup->getSoundPanel(), PartText, 5), "10");

    // The music is muted first so that the reset has a mute to lift. The steps stand at 0 and 10
    // by now, so both have to move to reach 5.
    tapButton(popup->getBgmMuteSwitch());
    tapButton(popup->getResetButton());
    EXPECT_EQ(stored()->getIntegerForKey(ConfigPopLayer::kVolumeBgmKey, -1), 5);
    EXPECT_EQ(stored()->getIntegerForKey(ConfigPopLayer::kVolumeSoundKey, -1), 5);
    EXPECT_FALSE(stored()->getBoolForKey(ConfigPopLayer::kMuteBgmKey, true));
    EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeMusic(), 0.5f);
    EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeSound(), 0.5f);
    EXPECT_EQ(face(popup->getBgmMuteSwitch()), "button_25");
    EXPECT_TRUE(slider(popup, 0)->isEnabled());
    driver().step(2);
    EXPECT_TRUE(commands().empty()) << "the volumes stay on the device";
}

TEST_F(ConfigPopLayerMenuTest, StoredStepsOutsideTheSlidersRangeAreBroughtBackIntoIt) {
    // One value lies above the range and one below: 99 becomes 10 and plays at 1.0, -3 becomes 0
    // and is silent.
    stored()->setIntegerForKey(ConfigPopLayer::kVolumeBgmKey, 99);
    stored()->setIntegerForKey(ConfigPopLayer::kVolumeSoundKey, -3);
    ConfigPopLayer* popup = openConfig(openMenu());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getVolumeBgm(), 10);
    EXPECT_EQ(popup->getVolumeSound(), 0);
    EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeMusic(), 1.0f);
    EXPECT_FLOAT_EQ(Kob_SoundManager::GetVolumeSound(), 0.0f);
    // The corrected step is written back to the settings, not just held by the popup.
    EXPECT_EQ(stored()->getIntegerForKey(ConfigPopLayer::kVolumeBgmKey, -1), 10);
    EXPECT_EQ(textOf(popup->getSoundPanel(), PartText, 5), "0");
}

TEST_F(ConfigPopLayerMenuTest, TheLoginIdIsShownUpToItsFirstAutoIdMark) {
    // An id without the mark is shown whole and an empty one stays empty. With two marks the first
    // one cuts: "a@@AUTOIDb@@AUTOID" gives "a", where cutting at the last would give "a@@AUTOIDb".
    const std::pair<const char*, const char*> cases[] = {
        {"player01", "player01"}, {"u123@@AUTOID", "u123"}, {"a@@AUTOIDb@@AUTOID", "a"}, {"", ""}};
    for (const auto& [storedId, shownId] : cases) {
        SCOPED_TRACE(storedId);
        EXPECT_EQ(ConfigPopLayer::shownLoginId(storedId), shownId);
    }
    // The same rule seen through the popup: the stored id has two marks in a row and text 5 of the
    // content shows what precedes them.
    stored()->setStringForKey(SessionQIRO::kLoginIdKey, "u9@@AUTOID@@AUTOID");
    ConfigPopLayer* popup = openConfig(openMenu());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(textOf(popup->getContent(), PartText, 5), "u9");
}

TEST_F(ConfigPopLayerMenuTest,
       AnUnlinkedMemberIdOpensTheRegistrationPageWithTheTokenEncodedAndALinkedOneDoesNothing) {
    // The token holds characters with a meaning in a query. Encoded, the space becomes %20, &
    // becomes %26, = becomes %3D, / becomes %2F, and é its two UTF-8 bytes %C3%A9. Left raw, the &
    // would end the value and "no=1" would read as a second parameter.
    stored()->setStringForKey(SessionQIRO::kTokenKey, "t k&no=1/é");
    ConfigPopLayer* popup = openConfig(openMenu());
    ASSERT_NE(popup, nullptr);
    // Opened addresses and journal entries from the popup's opening are dropped, so the counts
    // below belong to the tap alone.
    engine::UrlOpener::getInstance()->clear();
    fakes_.journal().clear();
    scrollToLowerPart();
    tapButton(popup->getWebIdButton());
    const std::vector<std::string> opened = engine::UrlOpener::getInstance()->getOpenedUrls();
    // An ASSERT, because the next check reads the first element.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::string(kMemberSite) +
                             "/member/regist/account_show_ap?gid=game&appid=game_tarvessa&os=a&no="
                             "t%20k%26no%3D1%2F%C3%A9");
    EXPECT_EQ(fakes_.journal().count("host", "QIROStartLoginIdAuthInJava"), 0u) << "no login from the menu";
    EXPECT_FALSE(logMentions("t k&no=1")) << "the token never reaches the log";

    // Linked: the SDK's answer refreshes the scene, which re-reads the link.
    SessionQIRO::getInstance()->loginIdLinked = true;
    current()->refreshScene();
    EXPECT_EQ(popup->getWebIdState(), 3);
    EXPECT_EQ(face(popup->getWebIdButton()), "button_46");
    EXPECT_EQ(textOf(popup->getWebIdButton(), PartText, 0), "入力済み");
    // Without this the page opened by the first tap would still be listed and the empty check
    // would fail.
    engine::UrlOpener::getInstance()->clear();
    tapButton(popup->getWebIdButton());
    EXPECT_TRUE(engine::UrlOpener::getInstance()->getOpenedUrls().empty());
}

TEST_F(ConfigPopLayerMenuTest, TheSetTopBoxButtonHandsTheTokenToTheSdkAndAsksForTheConnectionWithoutARedraw) {
    stored()->setStringForKey(SessionQIRO::kTokenKey, "stb-token");
    ConfigPopLayer* popup = openConfig(openMenu());
    ASSERT_NE(popup, nullptr);
    fakes_.journal().clear();
    // The link is made on the server after the popup has had its answer, so server and popup now
    // disagree. State 2 at the end shows that the tap neither asks again nor assumes success.
    ASSERT_TRUE(server_->setStbLinked(userId_, true));
    scrollToLowerPart();
    tapButton(popup->getStbButton());
    EXPECT_EQ(fakes_.journal().count("host", "QIROUpdateAuthTokenInJava"), 1u);
    EXPECT_EQ(fakes_.journal().count("host", "QIROStartConnectRemoteInJava"), 1u);
    EXPECT_EQ(popup->getStbState(), 2) << "only a later check shows the link";
}

TEST_F(ConfigPopLayerMenuTest, TheSocialSwitchesLogInAndOutThroughTheSessionsAndRedrawOnTheirAnswers) {
    ConfigPopLayer* popup = openConfig(openMenu());
    ASSERT_NE(popup, nullptr);
    SessionFacebook* facebook = SessionFacebook::getInstance();
    EXPECT_EQ(face(popup->getFacebookSwitch()), "button_44");
    // The answer is queued before the tap so that the login finds it waiting.
    fakes_.facebook().loginAnswers().push(FacebookLoginAnswer::succeed("fb-token"));
    tapButton(popup->getFacebookSwitch());
    EXPECT_EQ(facebook->linkMode, 1) << "a login that links the account";
    // The login's answer arrives some frames after the tap, hence the wait; the logout further
    // down is checked directly after its tap.
    ASSERT_TRUE(waitUntil([facebook] { return facebook->isLogin(); }));
    driver().step(2);
    // For this switch state 0 means logged in, drawn as button_43.
    EXPECT_EQ(popup->getFacebookState(), 0);
    EXPECT_EQ(face(popup->getFacebookSwitch()), "button_43");
    tapButton(popup->getFacebookSwitch());
    EXPECT_FALSE(facebook->isLogin());
    EXPECT_EQ(face(popup->getFacebookSwitch()), "button_44");

    SessionTwitter* twitter = SessionTwitter::getInstance();
    // The session is put into the logged-in state directly, so this part exercises the logout and
    // its redraw without a login.
    twitter->loggedIn = true;
    tapButton(popup->getTwitterSwitch());
    EXPECT_FALSE(twitter->isLogin());
    EXPECT_EQ(face(popup->getTwitterSwitch()), "button_44");
}

TEST_F(ConfigPopLayerMenuTest, ALoginThatEndsAfterThePopupClosedReachesNoPopup) {
    MenuScene* menu = openMenu();
    ConfigPopLayer* popup = openConfig(menu);
    ASSERT_NE(popup, nullptr);
    SessionFacebook* facebook = SessionFacebook::getInstance();
    // This answer is set to come late, so that the popup has closed before the login ends.
    fakes_.facebook().loginAnswers().push(FacebookLoginAnswer::succeed("fb-late", 90));
    tapButton(popup->getFacebookSwitch());
    tapButton(popup->getCloseButton());
    driver().step(60);
    ASSERT_EQ(driver().findFirst<ConfigPopLayer>(menu->getUiLayer()), nullptr);
    // Closing has to empty the callbacks of both sessions; one left behind would run its redraw on
    // a popup that is gone.
    EXPECT_FALSE(facebook->completeCallback) << "the popup's redraw left with it";
    EXPECT_FALSE(SessionTwitter::getInstance()->completeCallback);
    // The login itself still completes: the session carries it, not the popup.
    ASSERT_TRUE(waitUntil([facebook] { return facebook->isLogin(); }));
    driver().step(5);
    EXPECT_FALSE(menu->getIsShowConfig());

    // A second popup gets the answers again.
    popup = openConfig(menu);
    ASSERT_NE(popup, nullptr);
    // The new popup reads the login from the session as it opens and puts its own callback in
    // place.
    EXPECT_EQ(popup->getFacebookState(), 0);
    EXPECT_TRUE(facebook->completeCallback);
}

}  // namespace
}  // namespace menutest
