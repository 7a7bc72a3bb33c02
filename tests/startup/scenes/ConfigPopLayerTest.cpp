// The title form of the settings popup through the driver: its texts, the switch faces, the login-id
// button and the close.
#include "menus/ConfigPopLayer.h"

#include "startup/platform/SessionQIRO.h"
#include "ui/support/UiTestSupport.h"

namespace {

using uitest::UiTest;

// Each test starts with the world scene on screen, since SetUp launches and shows it before a
// popup is made. The two counters live in the fixture because the popup's callbacks outlast the
// call to open() that installs them.
class ConfigPopLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        launch();
        showWorld();
    }
    // Sets the mode, the callbacks and both switch states before the popup joins the scene, then
    // runs 30 frames, so the caller gets a popup that has had time to open.
    ConfigPopLayer* open(bool facebook, bool twitter) {
        auto* popup = engine::createAutoreleased<ConfigPopLayer>();
        popup->setConfigMode(ConfigPopLayer::kTitleMode);
        popup->setSNSCallback(nullptr, nullptr, [this](ConfigPopLayer*) { ++webIdStarts; });
        popup->updateFacebook(facebook);
        popup->updateTwitter(twitter);
        popup->closeCallback = [this](engine::Ref*) { ++closes; };
        current()->addChildUi(popup);
        driver().step(30);
        return popup;
    }
    int webIdStarts = 0;
    int closes = 0;
};

TEST_F(ConfigPopLayerTest, TheTitleFormShowsTheLocalRowsTextsAndTheSessionsStatesOnTheSocialSwitches) {
    struct Case {
        bool facebook;
        bool twitter;
        std::string facebookFace;
        std::string twitterFace;
    };
    // The middle row gives the two switches different states, so a popup that mixed them up would
    // fail there.
    const Case cases[] = {{false, false, "button_44", "button_44"},
                          {true, false, "button_43", "button_44"},
                          {true, true, "button_43", "button_43"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.facebook << c.twitter);
        // The sounds are cleared for each case, so the count of one open sound belongs to this
        // popup alone.
        clearSounds();
        ConfigPopLayer* popup = open(c.facebook, c.twitter);
        EXPECT_EQ(playCount(ModalLayer::kOpenSound), 1);
        EXPECT_EQ(textOf(popup->getFrame(), PartText, 0), "設定");
        EXPECT_EQ(textOf(popup->getFrame(), PartText, 1), "タイトル画面の設定です。");
        EXPECT_EQ(textOf(popup->getFrame(), PartText, 3), "設定ができます。");
        EXPECT_EQ(textOf(popup->getAccountPanel(), PartText, 0), "アカウント連携");
        EXPECT_EQ(textOf(popup->getAccountPanel(), PartText, 1), "ログインIDでデータを引き継げます。");
        EXPECT_EQ(textOf(popup->getCloseButton(), PartText, 0), "とじる");
        EXPECT_EQ(textOf(popup->getWebIdButton(), PartText, 0), "入力する");
        // The states run opposite to the flags: a linked account gives state 0 and face button_43,
        // an unlinked one state 1 and button_44.
        EXPECT_EQ(popup->getFacebookState(), c.facebook ? 0 : 1);
        EXPECT_EQ(popup->getTwitterState(), c.twitter ? 0 : 1);
        EXPECT_EQ(popup->getWebIdState(), 2) << "the title form always offers the login id";
        const auto face = [](const BaseUI* ui) { return cellOf(ui, 0, "button_01"); };
        EXPECT_EQ(face(popup->getFacebookSwitch()), c.facebookFace);
        EXPECT_EQ(face(popup->getTwitterSwitch()), c.twitterFace);
        EXPECT_EQ(face(popup->getWebIdButton()), "button_45");

        // Taken out directly instead of through its close button, so the next case starts without
        // this popup.
        popup->removeFromParentAndCleanup(true);
    }
}

TEST_F(ConfigPopLayerTest, TheLoginIdButtonStartsALoginIdLoginUnderTheCoverAndCloseRemovesThePopup) {
    ConfigPopLayer* popup = open(false, false);
    // The close detaches the popup from its parent, and this reference keeps it alive for the
    // getParent() check at the end.
    engine::RefPtr<ConfigPopLayer> keep(popup);
    // Emptied just before the tap, so the one host call counted below can only come from the
    // button.
    fakes_.journal().clear();
    tapButton(popup->getWebIdButton());
    EXPECT_EQ(fakes_.journal().count("host", "QIROStartLoginIdAuthInJava"), 1u);
    EXPECT_EQ(webIdStarts, 1);
    EXPECT_TRUE(current()->getLoadingPlainUi()->isVisible());
    // The SDK's answer lifts the cover (through the scene's refresh) before the popup can be closed.
    current()->setIsLoading(false, 0);

    clearSounds();
    tapButton(popup->getCloseButton());
    EXPECT_EQ(playCount(56), 1);
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 1);
    // This second tap comes before the 60 frames that finish the close. Neither the close sound
    // nor the callback may come twice because of it.
    tapButton(popup->getCloseButton());
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 1) << "closing once";
    driver().step(60);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(ConfigPopLayerTest, AModeThatIsNeitherTheMenusNorTheTitlesBuildsNothing) {
    auto* popup = engine::createAutoreleased<ConfigPopLayer>();
    popup->setConfigMode(1);
    EXPECT_EQ(popup->getFrame(), nullptr);
    popup->updateFacebook(true);  // nothing to redraw, nothing to crash on
    // The state is stored even without a frame: true still reads back as 0, just as in the title
    // form.
    EXPECT_EQ(popup->getFacebookState(), 0);
}

}  // namespace
