// The alerts and the server-error watch of the scene base against the loopback server's faults: the alert
// and error-code line of every result code of the table, what happens at once and what the buttons do (stay
// on the screen, or return to the title through the opening scene, opening the page for code 31), the HTTP
// failure, and the watch's state around its alerts.
#include <algorithm>
#include <fstream>

#include "Util/JsonConverter.h"
#include "support/PopupTiming.h"
#include "ui/DialogLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

constexpr int kOpenFrames = testsupport::kPopupOpenFrames;
constexpr int kOpening = 3;

class ServerErrorWatchTest : public UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        launch();
        createAccount();
        // The player is three scenes deep: the splash at the root, the menu, the item list.
        changeScene(10, 3);
        changeScene(16, 3);
    }

    static ServerApiCalls* api() { return ServerApiCalls::getInstance(); }

    // GetItemList answered with the fault; returns once its outcome has been handled.
    void failWith(const std::string& fault) {
        this->fault("GetItemList:" + fault + ",times=1");
        api()->serverApi_GetItemList();
        ASSERT_TRUE(waitIdle());
        driver().step();
    }
    // The alert dialogs standing on the scene layer itself, oldest first.
    static std::vector<DialogLayer*> alerts() {
        std::vector<DialogLayer*> found;
        for (engine::Node* child : current()->getChildren()) {
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) found.push_back(dialog);
        }
        return found;
    }
    static Strings alertTexts(const DialogLayer* dialog) {
        Strings texts;
        for (int i = 0; i < 5; ++i) texts.push_back(textOf(dialog->getFrame(), PartText, i));
        return texts;
    }
    // Taps button i of the alert once its window is open.
    void press(DialogLayer* dialog, int i) {
        driver().step(kOpenFrames);
        tapButton(dialog->getButtons().at(i));
        driver().step(2);
    }
    std::vector<int> stackIds() const {
        std::vector<int> ids;
        for (engine::Scene* scene : SceneManager::getInstance()->sceneStack) ids.push_back(scene->getTag());
        return ids;
    }
};

TEST_F(ServerErrorWatchTest, EveryResultCodeShowsItsAlertWithTheErrorLineAndItsButtonsDoWhatTheTableSays) {
    enum Outcome { Stay, Leave, Page };
    struct Case {
        int resultCode;
        int alert;
        Outcome outcome;
    };
    const Case cases[] = {
        {29, 14, Stay}, {35, 1, Stay},  {37, 12, Stay}, {38, 13, Stay}, {39, 9, Stay}, {40, 10, Stay},
        {92, 15, Stay}, {11, 7, Leave}, {31, 6, Page},  {12, 0, Leave}, {3, 0, Leave},
    };
    StringManager* strings = StringManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE("result code " + std::to_string(c.resultCode));
        if (currentId() != 16) changeScene(16, 0);
        engine::UrlOpener::getInstance()->clear();
        current()->setIsLoading(true, 0);
        failWith("result=" + std::to_string(c.resultCode) + ",api=5");

        ASSERT_EQ(alerts().size(), 1u);
        DialogLayer* alert = alerts().front();
        EXPECT_TRUE(current()->getIsAlertShown());
        EXPECT_EQ(alert->getLocalZOrder(), MultiResolutionLayer::kAlertZ);
        EXPECT_FLOAT_EQ(alert->getScale(), current()->getLayerScale());
        const Strings lines = strings->getAlertText(c.alert);
        Strings expected = {strings->getAlertTitle(c.alert)};
        expected.insert(expected.end(), lines.begin(), lines.end());
        char code[32];
        std::snprintf(code, sizeof code, "エラーコード:005%03d", c.resultCode);
        expected.push_back(code);
        expected.resize(5);
        EXPECT_EQ(alertTexts(alert), expected);
        // At once: the codes that keep the player clear the client and hide the covers; the others wait
        // for the button.
        EXPECT_EQ(api()->connectResultData.empty(), c.outcome == Stay);
        EXPECT_EQ(current()->getLoadingPlainUi()->isVisible(), c.outcome != Stay);

        // The first button of a type other than 0, if the alert has one.
        const std::vector<int> types = strings->getAlertButtonType(c.alert);
        const auto other = std::find_if(types.begin(), types.end(), [](int t) { return t != 0; });
        press(alert, other != types.end() ? static_cast<int>(other - types.begin()) : 0);
        if (c.outcome == Stay) {
            EXPECT_EQ(currentId(), 16);
            EXPECT_FALSE(current()->getIsAlertShown());
        } else {
            EXPECT_EQ(stackIds(), std::vector<int>{kOpening})
                << "popped to the root, replaced by the opening";
            EXPECT_TRUE(api()->connectResultData.empty());
            EXPECT_TRUE(api()->checkHttpStatuCode());
        }
        const std::vector<std::string> pages = engine::UrlOpener::getInstance()->getOpenedUrls();
        EXPECT_EQ(pages, c.outcome == Page ? Strings{strings->getLocalAccessURL(2)} : Strings{});
        driver().step(20);
    }
}

TEST_F(ServerErrorWatchTest, AfterAStayAlertClosesTheWatchRunsAgainOnTheSameScreen) {
    failWith("result=29,api=5");
    ASSERT_EQ(alerts().size(), 1u);
    press(alerts().front(), 0);
    driver().step(20);
    EXPECT_TRUE(alerts().empty());
    failWith("result=39");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(textOf(alerts().front()->getFrame(), PartText, 0),
              StringManager::getInstance()->getAlertTitle(9));
    EXPECT_EQ(currentId(), 16);
}

TEST_F(ServerErrorWatchTest, CodeThirtyOnesTypeZeroButtonReturnsToTheTitleWithoutThePage) {
    failWith("result=31,api=1");
    ASSERT_EQ(alerts().size(), 1u);
    ASSERT_EQ(StringManager::getInstance()->getAlertButtonType(6).at(0), 0);
    press(alerts().front(), 0);
    EXPECT_EQ(stackIds(), std::vector<int>{kOpening});
    EXPECT_TRUE(engine::UrlOpener::getInstance()->getOpenedUrls().empty());
    EXPECT_TRUE(api()->connectResultData.empty());
}

TEST_F(ServerErrorWatchTest, AFailedExchangeShowsTheGenericAlertAndTheOpeningSceneStartsWithAClearClient) {
    failWith("http=500");
    ASSERT_EQ(alerts().size(), 1u);
    Strings expected = {StringManager::getInstance()->getAlertTitle(0)};
    for (const std::string& line : StringManager::getInstance()->getAlertText(0)) expected.push_back(line);
    expected.resize(5);
    EXPECT_EQ(alertTexts(alerts().front()), expected) << "no error-code line";
    EXPECT_TRUE(api()->checkHttpStatuCode()) << "reset when the alert opened";
    press(alerts().front(), 0);
    EXPECT_EQ(stackIds(), std::vector<int>{kOpening});
    driver().step(10);
    EXPECT_FALSE(current()->getIsAlertShown());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ServerErrorWatchTest, AFailureStatusTheAlertCouldNotResetDoesNotFollowThePlayerIntoTheOpeningScene) {
    // A second command is still on its way when the failure is shown, so the reset at the alert does not
    // take: the status is still the failure's when the player goes back to the title.
    fault("GetItemList:http=500,times=1");
    fault("GetPlayerStatus:delay=1500,times=1");
    api()->serverApi_GetItemList();
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitUntil([] { return !alerts().empty(); }));
    ASSERT_FALSE(api()->checkHttpStatuCode());
    press(alerts().front(), 0);
    ASSERT_EQ(stackIds(), std::vector<int>{kOpening});
    driver().step(10);
    EXPECT_TRUE(alerts().empty()) << "the opening scene must not show the old failure again";
    EXPECT_FALSE(current()->getIsAlertShown());
    ASSERT_TRUE(waitIdle());
}

TEST_F(ServerErrorWatchTest, AnHttpFailureWinsOverAnErrorReplyOfTheSameFrameAndOnlyTheFirstErrorIsShown) {
    // The scene's update waits while both replies come in, so the watch sees them together.
    current()->pause();
    fault("GetItemList:result=35,api=2,times=1");
    fault("GetPlayerStatus:result=37,api=3,times=1");
    api()->serverApi_GetItemList();
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(api()->connectResultData.size(), 2u);
    current()->resume();
    driver().step();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(textOf(alerts().front()->getFrame(), PartText, 0),
              StringManager::getInstance()->getAlertTitle(1));
    EXPECT_TRUE(driver().hasLogLine("-- showLogConnectResultData:2 --"));
    EXPECT_TRUE(driver().hasLogLine("resultCode:35 apiCode:2"));
    EXPECT_TRUE(api()->connectResultData.empty()) << "the rest of the list goes with the clear";
    press(alerts().front(), 0);
    driver().step(20);

    current()->pause();
    fault("GetItemList:result=29,times=1");
    fault("GetPlayerStatus:http=503,times=1");
    api()->serverApi_GetItemList();
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    current()->resume();
    driver().step();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alertTexts(alerts().front()).at(1), StringManager::getInstance()->getAlertText(0).at(0));
}

TEST_F(ServerErrorWatchTest, AScreensOwnAlertBesideAWatchAlertClosesOnlyItsOwnDialog) {
    failWith("result=29");
    ASSERT_EQ(alerts().size(), 1u);
    int own = 0;
    current()->showAlert(4, [&](engine::Ref* sender) { own += sender == current() ? 1 : 100; });
    ASSERT_EQ(alerts().size(), 2u);
    DialogLayer* watchAlert = alerts()[0];
    DialogLayer* ownAlert = alerts()[1];
    press(ownAlert, 0);
    EXPECT_EQ(own, 1);
    driver().step(20);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], watchAlert);
    EXPECT_TRUE(current()->getIsAlertShown());
}

TEST_F(ServerErrorWatchTest, WhileAWatchAlertIsUpTheSoundPlayCountsAreNotReset) {
    auto playThreeFrames = [this] {
        clearSounds();
        for (int i = 0; i < 3; ++i) {
            Kob_SoundManager::PlaySound(55);
            driver().step();
        }
        return playCount(55);
    };
    EXPECT_EQ(playThreeFrames(), 3) << "reset every frame";
    failWith("result=29");
    ASSERT_TRUE(current()->getIsAlertShown());
    EXPECT_EQ(playThreeFrames(), 2) << "twice until the alert closes";
}

// The fixture's alert 0 has only a button that leaves; a package whose alert 0 can also just close shows
// that closing it switches the watch on again.
class ClosableHttpAlertTest : public ServerErrorWatchTest {
protected:
    void SetUp() override {
        std::string table = engine::FileUtils::getInstance()->getStringFromFile(
            std::string(TARVESSA_ASSETS_DIR) + "/json/alertTable.json");
        engine::VariantMap parsed = JsonConverter::getInstance()->convertToValueMap(table.c_str());
        engine::VariantList& rows = parsed["alertTable"].asVariantList();
        engine::VariantMap& row = rows.at(0).asVariantMap();
        row["button_name"] = textList({"とじる", "タイトルへ"});
        row["button_cell"] = intList({1, 2});
        row["button_type"] = intList({1, 0});
        overlay_.write("json/alertTable.json", JsonConverter::getInstance()->createToJsonData(parsed));
        ServerErrorWatchTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(overlay_.path(), true);
        StringManager::getInstance()->init();
    }
    testsupport::TemporaryFolder overlay_;
};

TEST_F(ClosableHttpAlertTest, ClosingTheHttpFailureAlertSwitchesTheWatchOnAgain) {
    failWith("http=500");
    ASSERT_EQ(alerts().size(), 1u);
    ASSERT_EQ(textOf(alerts().front()->getButtons().at(0), PartText, 0), "とじる");
    press(alerts().front(), 0);
    driver().step(20);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(currentId(), 16);
    EXPECT_FALSE(current()->getIsAlertShown());
    failWith("result=40");
    ASSERT_EQ(alerts().size(), 1u) << "a later failure on the same screen is shown";
    EXPECT_EQ(textOf(alerts().front()->getFrame(), PartText, 0),
              StringManager::getInstance()->getAlertTitle(10));
}

}  // namespace
}  // namespace uitest
