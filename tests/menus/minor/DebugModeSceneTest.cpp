// The debug menu through the driver against the loopback server: no scene at all while the debug setting
// is off, and with it on the sixteen labelled buttons, the commands their shortcuts send and the ones
// that only log or do nothing.
#include <algorithm>
#include <sstream>

#include "Util/JsonConverter.h"
#include "data/StageManager.h"
#include "engine/director/Director.h"
#include "menus/DebugModeScene.h"
#include "ui/support/UiTestSupport.h"

namespace {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;
using uitest::Strings;

// Fixture for the debug menu. It starts the app with an account and a world scene to go back to;
// open() then turns the setting on and enters the menu, and sent() and ints() unpack what the
// buttons sent to the server.
class DebugModeSceneTest : public uitest::UiServerTest {
protected:
    // Scene id of the world underneath, where the headline's back button is expected to lead.
    static constexpr int kBelowId = 18;

    void SetUp() override {
        UiServerTest::SetUp();
        launch();
        createAccount();
        showWorld(3, false, kBelowId);
    }
    // The random source, the frame-rate display and the stage data outlive a single test. The
    // source matters most: the capsule test installs a lambda that refers to one of its own local
    // variables, so it must be gone before anything draws another number.
    void TearDown() override {
        engine::Random::setArc4Source(nullptr);
        engine::Director::getInstance()->setDisplayStats(false);
        StageManager::getInstance()->init();
        UiServerTest::TearDown();
    }
    static void setDebug(bool on) { engine::UserDefault::getInstance()->setBoolForKey("debugMenu", on); }
    // The setting goes on before the layer is registered and entered, because without it the scene
    // has no buttons. Twelve frames see the loading gauge out, and the requests and log are
    // emptied last, so a test counts just what its own taps cause. The result can be null, so
    // callers assert it.
    DebugModeScene* open() {
        setDebug(true);
        putLayer<DebugModeScene>(DebugModeScene::kSceneId);
        changeScene(DebugModeScene::kSceneId, SceneManager::GO_TO);
        auto* scene = currentAs<DebugModeScene>();
        driver().step(12);
        server_->clearRequests();
        driver().clearLog();
        return scene;
    }
    // Ids count from 0 while the labels and log lines count from 1: the button with id 2 logs
    // "debug button 3". An id outside the list makes at() throw.
    BaseUI* buttonOf(DebugModeScene* scene, int id) {
        return scene->getButtons().at(static_cast<size_t>(id));
    }
    // Gives the data part of each request with this command, in the order the server received
    // them. Taps do not wait for replies, so call waitIdle() first or late requests will be
    // missing.
    std::vector<VariantMap> sent(const std::string& command) {
        std::vector<VariantMap> out;
        for (const auto& request : server_->requests()) {
            if (request.command != command) continue;
            out.push_back(
                engine::valueOf(JsonConverter::getInstance()->convertToValueMap(request.json.c_str()), "data")
                    .asVariantMap());
        }
        return out;
    }
    // The lists go as comma-separated numbers.
    static std::vector<int> ints(const Variant& list) {
        // "3,0,4" gives 3, 0 and 4. Empty text gives an empty list, since getline() finds nothing
        // to read, and an item that is not a number makes stoi() throw.
        std::vector<int> out;
        std::stringstream text(list.asString());
        for (std::string item; std::getline(text, item, ',');) out.push_back(std::stoi(item));
        return out;
    }
};

TEST_F(DebugModeSceneTest, WithTheSettingOffOrAbsentTheSceneHasNoButtonAndSendsNothing) {
    ASSERT_FALSE(DebugModeScene::isEnabled()) << "off unless a developer sets it";
    // The first round leaves the key absent and the second stores false. The order matters, since
    // the key is no longer absent once it has been stored.
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        if (stored) setDebug(false);
        putLayer<DebugModeScene>(DebugModeScene::kSceneId);
        changeScene(DebugModeScene::kSceneId, SceneManager::GO_TO);
        auto* scene = currentAs<DebugModeScene>();
        ASSERT_NE(scene, nullptr);
        // As many frames as open() allows, so that buttons added late would have appeared by now.
        driver().step(12);
        EXPECT_TRUE(scene->getButtons().empty());
        EXPECT_EQ(scene->getListScroll(), nullptr);
        EXPECT_TRUE(driver().findAllByType("CustomScrollNode", scene).empty());
        EXPECT_FALSE(shown(scene->getLoadingAnimeUi()));
        EXPECT_TRUE(driver().hasLogLine("-- DebugModeScene: the debug setting is off --"));
        tapButton(scene->getHeadLine(), 0);
        driver().step(40);
        EXPECT_EQ(currentId(), kBelowId) << "the headline still leads back";
    }
    // Waits for anything still on its way, so that the empty list means nothing was sent rather
    // than not yet received.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(commands().empty());

    // The counterpart in the same run: with the setting on, a newly built scene has its sixteen
    // buttons, so the empty lists above come from the setting.
    setDebug(true);
    engine::Scene* scene = SceneManager::switchScene(DebugModeScene::kSceneId);
    ASSERT_NE(scene, nullptr);
    auto* layer = dynamic_cast<DebugModeScene*>(scene->getChildren().at(1));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getButtons().size(), 16u);
}

TEST_F(DebugModeSceneTest, SixteenLabelledButtonsTwoToARowAndTheLoadingGaugeGoneOnTheEleventhFrame) {
    setDebug(true);
    putLayer<DebugModeScene>(DebugModeScene::kSceneId);
    // open() would already have stepped past the gauge, so the scene is entered by hand and its
    // frames are counted here.
    SceneManager::getInstance()->changeScene(DebugModeScene::kSceneId, SceneManager::GO_TO);
    auto* scene = currentAs<DebugModeScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(shown(scene->getLoadingAnimeUi()));
    int frames = 0;
    // The limit of 30 turns a gauge that stays up into a failed check below instead of an endless
    // loop.
    while (shown(scene->getLoadingAnimeUi()) && frames < 30) {
        driver().step();
        ++frames;
    }
    EXPECT_EQ(scene->getLoadingCount(), 10);
    // The window from 10 to 12 allows one frame either side of the eleventh, while the scene's own
    // count has to be exactly 10.
    EXPECT_LE(frames, 12);
    EXPECT_GE(frames, 10);
    const Strings labels = {"ツイートテスト",   "AdMob",    "ボタン3",        "ボタン4",
                            "トークン消します", "お金追加", "ステージ全解放", "草はえるモード",
                            "全動植物増加",     "ボタン10", "FPS表示切替",    "ボタン12",
                            "ボタン13",         "ボタン14", "ボタン15",       "ボタン16"};
    ASSERT_EQ(scene->getButtons().size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(textOf(scene->getButtons()[i], PartText, 0), labels[i]) << i;
        const engine::Rect box = engine::testing::Driver::worldRect(button(scene->getButtons()[i]));
        // The first row serves as the measure for both columns: button 7 is compared with button 1
        // and button 8 with button 0.
        const engine::Rect first = engine::testing::Driver::worldRect(button(scene->getButtons()[i % 2]));
        EXPECT_FLOAT_EQ(box.getMidX(), first.getMidX()) << "two columns, " << i;
    }
    EXPECT_EQ(textOf(scene->getHeadLine(), PartText, 0), "debug");
}

TEST_F(DebugModeSceneTest, MoneyIsAQuestResultOfAMillionGoldEachTapWithoutWaiting) {
    DebugModeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    tapButton(buttonOf(scene, DebugModeScene::kAddMoney));
    // Tapped again with no wait in between, so the second request must not be dropped or merged
    // while the first is under way.
    tapButton(buttonOf(scene, DebugModeScene::kAddMoney));
    ASSERT_TRUE(waitIdle());
    const std::vector<VariantMap> results = sent("GetQuestResult");
    ASSERT_EQ(results.size(), 2u);
    for (const VariantMap& data : results) {
        EXPECT_EQ(engine::valueOf(data, "gold").asInt(), 1000000);
        EXPECT_EQ(engine::valueOf(data, "stage").asInt(), 0);
        EXPECT_EQ(engine::valueOf(data, "exp").asInt(), 0);
        // The list is sent empty, so the reward is the gold and no boxes come with it.
        EXPECT_TRUE(ints(engine::valueOf(data, "treasure_box")).empty());
    }
    EXPECT_EQ(logCount("-- debug button 6 --"), 2);
    EXPECT_EQ(playCount(DebugModeScene::kButtonSound), 2);
}

TEST_F(DebugModeSceneTest, CapsulesGoToEveryFloorOfStagesOneToTenWithOneRandomListInAllThree) {
    // Eleven rows cover stages 0 to 10, and rows not set below have no floors. Stages 1, 4 and 10
    // have 2, 1 and 3 floors, which makes six requests. Stage 0 gets five floors so that a loop
    // starting one too early would send eleven.
    VariantList stages(11, Variant(VariantMap{{"floor", 0}}));
    stages[0] = VariantMap{{"floor", 5}};  // stage 0 is not one of them
    stages[1] = VariantMap{{"floor", 2}};
    stages[4] = VariantMap{{"floor", 1}};
    stages[10] = VariantMap{{"floor", 3}};
    MasterDataManager::getInstance()->setMasterData(StageManager::kStageTable, stages);
    StageManager::getInstance()->init();
    uint32_t next = 0;
    // A plain counter in place of random numbers makes the lists predictable and also shows how
    // many numbers were drawn.
    engine::Random::setArc4Source([&next] { return next++; });
    DebugModeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Opening the scene may draw numbers too, so the count starts again just before the tap.
    next = 0;
    tapButton(buttonOf(scene, DebugModeScene::kCapsules));
    ASSERT_TRUE(waitIdle());
    const std::vector<VariantMap> results = sent("GetQuestResult");
    ASSERT_EQ(results.size(), 6u);
    const std::vector<std::pair<int, int>> floors = {{1, 0}, {1, 1}, {4, 0}, {10, 0}, {10, 1}, {10, 2}};
    std::vector<std::pair<int, int>> got;
    std::vector<std::vector<int>> lists;
    for (const VariantMap& data : results) {
        got.emplace_back(engine::valueOf(data, "stage").asInt(), engine::valueOf(data, "floor").asInt());
        const std::vector<int> box = ints(engine::valueOf(data, "treasure_box"));
        // The capsule lists are compared with the box list of the same request, so a separate draw
        // for each of the three would fail here as well as in the total at the end.
        EXPECT_EQ(ints(engine::valueOf(data, "animal_capsule")), box);
        EXPECT_EQ(ints(engine::valueOf(data, "plant_capsule")), box);
        EXPECT_EQ(engine::valueOf(data, "gold").asInt(), 0);
        ASSERT_EQ(box.size(), 10u);
        EXPECT_TRUE(std::all_of(box.begin(), box.end(), [](int v) { return v >= 0 && v < 5; }));
        lists.push_back(box);
    }
    // Requests may arrive in a different order from the one they were sent in, so the floors are
    // sorted before they are compared. Floors count from 0 within their stage.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, floors);
    // Arrival order does not matter for this check. Each floor takes ten numbers and so starts at
    // a multiple of 10, which leaves 0 modulo 5: the second floor's 10 to 19 give the same list as
    // the first floor's 0 to 9.
    EXPECT_EQ(lists.front(), (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4})) << "each number modulo 5";
    // Six floors times ten numbers. Drawing separately for the three lists would come to 180.
    EXPECT_EQ(next, 60u) << "ten fresh numbers drawn for each floor";
}

TEST_F(DebugModeSceneTest, PlaceholderButtonsOnlyLogAndTheLastFiveDoNothingAtAll) {
    DebugModeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    struct Case {
        int id;
        const char* log;  // nullptr: no log line
    };
    const Case cases[] = {{2, "-- debug button 3 --"},
                          {3, "-- debug button 4 --"},
                          {9, "-- debug button 10 --"},
                          {11, nullptr},
                          {12, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        driver().clearLog();
        tapButton(buttonOf(scene, c.id));
        driver().step(2);
        int debugLines = 0;
        for (const std::string& line : driver().getLogLines())
            debugLines += line.rfind("-- debug button", 0) == 0;
        // rfind() with position 0 asks whether the line starts with the text, and each match adds
        // 1. Counting the lines, as well as looking for the expected one, catches a tap that also
        // sets off another button.
        EXPECT_EQ(debugLines, c.log ? 1 : 0);
        if (c.log) {
            EXPECT_TRUE(driver().hasLogLine(c.log));
        }
        EXPECT_EQ(currentId(), DebugModeScene::kSceneId);
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(commands().empty());
}

TEST_F(DebugModeSceneTest, TheTokenIsClearedAtOnceAndTheFrameRateDisplayToggles) {
    DebugModeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    const std::string token = engine::UserDefault::getInstance()->getStringForKey("token");
    // The account made in SetUp() has stored a token. Without one the check below could pass with
    // nothing cleared.
    ASSERT_FALSE(token.empty());
    tapButton(buttonOf(scene, DebugModeScene::kDropToken));
    // The fallback "unset" tells an empty value from a missing key: the button is expected to
    // leave the key in place with empty text.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("token", "unset"), "");
    EXPECT_TRUE(driver().hasLogLine("-- debug button 5 --"));

    engine::Director* director = engine::Director::getInstance();
    // The display is compared with its state before the first tap, so the test holds whichever way
    // it started.
    const bool before = director->isDisplayStats();
    tapButton(buttonOf(scene, DebugModeScene::kFrameRate));
    EXPECT_EQ(director->isDisplayStats(), !before);
    tapButton(buttonOf(scene, DebugModeScene::kFrameRate));
    EXPECT_EQ(director->isDisplayStats(), before);
}

}  // namespace
