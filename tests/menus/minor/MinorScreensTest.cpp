// The settings, help and credits scenes through the driver against the loopback server: what each shows,
// the way back, the music slider, and that none of them sends a command when it opens.
#include "Util/Kob_SoundManager.h"
#include "engine/scene/Label.h"
#include "engine/ui/Slider.h"
#include "menus/ConfigScene.h"
#include "menus/CreditScene.h"
#include "menus/HelpScene.h"
#include "ui/support/UiTestSupport.h"

namespace {

using engine::Vec2;
using uitest::Strings;

// Fixture for the three plain scenes, which it registers before launching. open() enters one from
// the world and back() returns there, so one test can visit several in turn.
class MinorScreensTest : public uitest::UiServerTest {
protected:
    static constexpr int kBelowId = 18;

    void SetUp() override {
        UiServerTest::SetUp();
        putLayer<ConfigScene>(ConfigScene::kSceneId);
        putLayer<HelpScene>(HelpScene::kSceneId);
        putLayer<CreditScene>(CreditScene::kSceneId);
        launch();
        createAccount();
        showWorld(3, false, kBelowId);
    }
    // The music volume is static and lasts from test to test, so it goes back to the middle value.
    void TearDown() override {
        Kob_SoundManager::SetVolumeMusic(0.5f);
        UiServerTest::TearDown();
    }
    // The 30 frames between the two waits let the opening scene start requests of its own, and the
    // second wait sees those through. A failed assertion in here marks the test as failed but
    // leaves just this helper; the caller carries on.
    void settle() {
        ASSERT_TRUE(waitIdle());
        driver().step(30);
        ASSERT_TRUE(waitIdle());
    }
    // The headline's back button; the scene goes once its release has played.
    void back(WorldSceneLayer* scene) {
        tapButton(scene->getHeadLine(), 0);
        driver().step(40);
    }
    // GO_TO keeps the world underneath for back() to return to. The cast gives null if the screen
    // did not open as a world scene, so callers assert the result.
    WorldSceneLayer* open(int id) {
        changeScene(id, SceneManager::GO_TO);
        settle();
        return dynamic_cast<WorldSceneLayer*>(current());
    }
};

TEST_F(MinorScreensTest, EachPlainSceneShowsItsTitleAndLineSendsNothingAndTheHeadlineTakesItBack) {
    struct Case {
        int id;
        const char* title;
        const char* line;
        const char* initLog;
    };
    const Case cases[] = {
        {HelpScene::kSceneId, "ヘルプ", "ヘルプ掲載予定", "-- HelpScene init --"},
        {CreditScene::kSceneId, "クレジット", "スタッフクレジット\n　　掲載予定", "-- CreditScene init --"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Making the account and showing the world may have sent commands, so they are cleared
        // before each round.
        server_->clearRequests();
        driver().clearLog();
        WorldSceneLayer* scene = open(c.id);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(currentId(), c.id);
        EXPECT_TRUE(driver().hasLogLine(c.initLog));
        EXPECT_EQ(textOf(scene->getHeadLine(), PartText, 0), c.title);
        // Both classes have their own getLine(), so the cast that succeeds decides where the label
        // comes from. If neither does, the pointer stays null and the assertion below reports it.
        engine::Label* line = nullptr;
        if (auto* help = dynamic_cast<HelpScene*>(scene)) line = help->getLine();
        if (auto* credit = dynamic_cast<CreditScene*>(scene)) line = credit->getLine();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getString(), c.line);
        EXPECT_TRUE(commands().empty()) << "opening the screen tells the server nothing";
        back(scene);
        EXPECT_EQ(currentId(), kBelowId);
        // Checked again after going back, so that leaving the screen has to be as quiet as opening
        // it.
        EXPECT_TRUE(commands().empty());
    }
}

TEST_F(MinorScreensTest, TheMusicSliderStartsAtTheVolumeAndSetsItWhileMovingWithoutStoringIt) {
    struct Case {
        float volume;
        int percent;
    };
    // The slider shows the volume times 100. These four volumes have exact float values, so the
    // percentages can be compared without a tolerance.
    const Case cases[] = {{0.5f, 50}, {0.0f, 0}, {1.0f, 100}, {0.25f, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        Kob_SoundManager::SetVolumeMusic(c.volume);
        auto* scene = dynamic_cast<ConfigScene*>(open(ConfigScene::kSceneId));
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getSlider()->getPercent(), c.percent);
        // The slider takes the volume when the scene opens, so each round leaves and enters again
        // with a new one.
        back(scene);
        EXPECT_EQ(currentId(), kBelowId);
    }

    Kob_SoundManager::SetVolumeMusic(0.5f);
    auto* scene = dynamic_cast<ConfigScene*>(open(ConfigScene::kSceneId));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(textOf(scene->getHeadLine(), PartText, 0), "設定");
    const engine::ui::Slider* slider = scene->getSlider();
    const engine::Rect box = engine::testing::Driver::worldRect(slider);
    const float y = box.getMidY();
    // A press at 73 hundredths of the slider's width should set 73 percent and a volume of 0.73.
    // The finger stays down, which shows that the volume follows before the release.
    driver().press(Vec2(box.getMinX() + box.size.width * 0.73f, y));
    driver().step();
    EXPECT_EQ(slider->getPercent(), 73);
    // The volume is a float near 73 / 100, so it is compared with a small tolerance.
    EXPECT_NEAR(Kob_SoundManager::GetVolumeMusic(), 0.73f, 1e-5f);
    EXPECT_TRUE(driver().hasLogLine("数値 73"));
    EXPECT_TRUE(driver().hasLogLine("percent 数値:73"));
    driver().move(Vec2(box.getMinX() + box.size.width * 0.2f, y));
    driver().release(Vec2(box.getMinX() + box.size.width * 0.2f, y));
    driver().step();
    EXPECT_EQ(slider->getPercent(), 20);
    EXPECT_NEAR(Kob_SoundManager::GetVolumeMusic(), 0.2f, 1e-5f);
    // The fallback -7 is no possible percentage, so getting it back shows that the key was not
    // written, even after the release.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("volumeBgm", -7), -7)
        << "the settings popup is what stores the volume";
    EXPECT_TRUE(commands().empty());
}

}  // namespace
