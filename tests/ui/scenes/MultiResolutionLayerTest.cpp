// The common scene base: its two scaled layers on a tall and on a 3:4 view, where adds go, the two loading
// covers and the gauge, and the screenshot shared through the Twitter session.
#include "ui/MultiResolutionLayer.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/actions/ActionInterval.h"
#include "engine/ui/LoadingBar.h"
#include "startup/platform/SessionTwitter.h"
#include "ui/DialogLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

// The helpers ask for the current scene on each call, so they keep working after a scene change.
// They read the animated cover, which carries the gauge and its text.
class MultiResolutionLayerTest : public UiTest {
protected:
    static BaseUI* cover() { return current()->getLoadingAnimeUi(); }
    static std::string gaugeText() { return textOf(cover(), PartText, 0); }
    static float gauge() {
        return static_cast<engine::ui::LoadingBar*>(cover()->getWidget(PartLoadingBar, 0))->getPercent();
    }
};

// The scale is the visible height divided by the design height of 1334. A view 1000 high gives
// 1000 / 1334, about 0.75, for the content and UI layers alike, while the covers stay at 1.
TEST_F(MultiResolutionLayerTest, BothLayersFitTheDesignHeightToTheVisibleHeight) {
    const struct {
        engine::Size frame;
        float scale;
    } cases[] = {{{750.0f, 1334.0f}, 1.0f}, {{750.0f, 1000.0f}, 1000.0f / 1334.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.height);
        launch(c.frame);
        MultiResolutionLayer* scene = current();
        ASSERT_NE(scene, nullptr);
        EXPECT_FLOAT_EQ(scene->getLayerScale(), c.scale);
        EXPECT_FLOAT_EQ(scene->getContentLayer()->getScale(), c.scale);
        EXPECT_FLOAT_EQ(scene->getUiLayer()->getScale(), c.scale);
        EXPECT_FLOAT_EQ(scene->getLoadingAnimeUi()->getScale(), 1.0f) << "the covers lay themselves out";
        EXPECT_EQ(scene->getContentLayer()->getLocalZOrder(), MultiResolutionLayer::kContentZ);
        EXPECT_EQ(scene->getUiLayer()->getLocalZOrder(), MultiResolutionLayer::kUiZ);
        EXPECT_EQ(scene->getLoadingAnimeUi()->getLocalZOrder(), MultiResolutionLayer::kLoadingZ);
        EXPECT_EQ(scene->getLoadingPlainUi()->getLocalZOrder(), MultiResolutionLayer::kLoadingZ);
        // The plain cover was added after the animated one, so it lies above it.
        const auto& children = scene->getChildren();
        // Both covers have the same z-order, so their order among the children decides which is
        // drawn on top; the later one lies above.
        EXPECT_LT(std::find(children.begin(), children.end(), scene->getLoadingAnimeUi()),
                  std::find(children.begin(), children.end(), scene->getLoadingPlainUi()));
        EXPECT_FALSE(scene->getLoadingAnimeUi()->isVisible());
        EXPECT_FALSE(scene->getLoadingPlainUi()->isVisible());
        // Ends this launch, so the next round starts afresh with its own frame size.
        driver_.reset();
    }
}

// The forms with one and two arguments place the node in the content layer, while the tagged form
// leaves it on the scene itself. removeChild() has to find a node in either place.
TEST_F(MultiResolutionLayerTest, PlainAddsGoToTheContentLayerAndUiAddsToTheUiLayer) {
    launch();
    MultiResolutionLayer* scene = current();
    engine::Node* plain = engine::Node::create();
    engine::Node* ordered = engine::Node::create();
    engine::Node* tagged = engine::Node::create();
    engine::Node* ui = engine::Node::create();
    scene->addChild(plain);
    scene->addChild(ordered, 5);
    scene->addChild(tagged, 4, 77);
    scene->addChildUi(ui, 9);
    EXPECT_EQ(plain->getParent(), scene->getContentLayer());
    EXPECT_EQ(ordered->getParent(), scene->getContentLayer());
    EXPECT_EQ(ordered->getLocalZOrder(), 5);
    EXPECT_EQ(tagged->getParent(), scene) << "the tagged form is not redirected";
    EXPECT_EQ(ui->getParent(), scene->getUiLayer());
    EXPECT_EQ(ui->getLocalZOrder(), 9);

    // An action long enough to be still running at the removal; a count of zero afterwards shows
    // that the node was cleaned up and not merely detached.
    ordered->runAction(engine::DelayTime::create(10.0f));
    scene->removeChild(ordered);
    EXPECT_EQ(ordered->getParent(), nullptr);
    EXPECT_EQ(ordered->getNumberOfRunningActions(), 0u) << "removed with clean-up";
    scene->removeChild(tagged);
    EXPECT_EQ(tagged->getParent(), nullptr);
    scene->removeChildUi(ui);
    EXPECT_EQ(ui->getParent(), nullptr);
}

// Type 0 shows the plain cover and type 1 the animated one, while another type such as 4 leaves
// the animated one hidden. Hiding through setIsLoading() clears both whatever type is passed, but
// the bar form touches only the animated cover.
TEST_F(MultiResolutionLayerTest, TheCoversShowByTypeAndHideTogether) {
    launch();
    MultiResolutionLayer* scene = current();
    scene->setIsLoading(true, 0);
    EXPECT_TRUE(scene->getLoadingPlainUi()->isVisible());
    EXPECT_FALSE(cover()->isVisible());
    scene->setIsLoading(true, 1);
    EXPECT_TRUE(cover()->isVisible());
    EXPECT_FALSE(shown(cover(), PartNode, 0)) << "the gauge panel is hidden on the loading scenes' cover";
    std::set<int> navigators;
    // Each showing picks the figure anew, so a single call proves nothing. Forty calls must give
    // more than one value, all of them from 0 to 10.
    for (int i = 0; i < 40; ++i) {
        scene->setIsLoading(true, 1);
        navigators.insert(animeOf(cover(), 2));
    }
    EXPECT_GT(navigators.size(), 1u);
    EXPECT_GE(*navigators.begin(), 0);
    EXPECT_LE(*navigators.rbegin(), 10);
    scene->setIsLoadingWithBar(false, 3);
    EXPECT_FALSE(cover()->isVisible());
    EXPECT_TRUE(scene->getLoadingPlainUi()->isVisible()) << "the bar form leaves the plain cover alone";
    scene->setIsLoading(true, 4);
    EXPECT_FALSE(cover()->isVisible());
    scene->setIsLoading(false, 1);
    EXPECT_FALSE(scene->getLoadingPlainUi()->isVisible());
}

// The text is the count divided by the maximum, with one decimal: 3 of 8 is 37.5%, and one more
// makes 4 of 8, or 50.0%. A count of 12 against a maximum of 10 is held at 10, and adding to a
// full gauge returns true.
TEST_F(MultiResolutionLayerTest, TheGaugeShowsThePercentageOfItsMaximumHeldAtTheMaximum) {
    launch();
    MultiResolutionLayer* scene = current();
    scene->setIsLoadingWithBar(true, 8);
    EXPECT_TRUE(cover()->isVisible());
    EXPECT_EQ(gaugeText(), "0.0%");
    scene->setLoadingCount(3);
    EXPECT_EQ(gaugeText(), "37.5%");
    EXPECT_FLOAT_EQ(gauge(), 37.5f);
    EXPECT_FALSE(scene->addLoadingCount());
    EXPECT_EQ(gaugeText(), "50.0%");

    scene->setLoadingCountMax(10);
    scene->setLoadingCount(12);
    EXPECT_EQ(scene->getLoadingCount(), 10);
    EXPECT_EQ(gaugeText(), "100.0%");
    EXPECT_TRUE(scene->addLoadingCount()) << "past the maximum";
    EXPECT_EQ(scene->getLoadingCount(), 10);

    // Without a maximum the gauge stands empty instead of dividing by zero.
    scene->setIsLoadingWithBar(true, 0);
    scene->setLoadingCount(0);
    EXPECT_EQ(gaugeText(), "0.0%");
    EXPECT_FLOAT_EQ(gauge(), 0.0f);
}

TEST_F(MultiResolutionLayerTest, TheScreenshotGoesToTheWritableFolderAndIsSharedWithTheText) {
    launch();
    SessionTwitter::getInstance()->init();
    current()->takeScreenShotTweet("ハイスコア！");
    // The capture and the share that follows it are not finished within the call, so a few frames
    // have to pass before the file is looked for.
    driver().step(3);
    const std::string file = engine::FileUtils::getInstance()->getWritablePath() + "screenshot.png";
    EXPECT_TRUE(std::filesystem::exists(file));
    const auto shares = fakes_.journal().find("share", "share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].args, (Strings{"twitter", "ハイスコア！", "", file, "dialog"}));

    // A capture that cannot be written shares nothing.
    std::filesystem::remove(file);
    // A folder under the file's own name makes writing the picture fail. The count of shares then
    // has to stay at the one from the first capture.
    std::filesystem::create_directories(file);
    current()->takeScreenShotTweet("もう一度");
    driver().step(3);
    EXPECT_EQ(fakes_.journal().count("share", "share"), 1u);
}

TEST_F(MultiResolutionLayerTest, ThePlatformSessionsAlertHookShowsTheAlertOnTheCurrentScene) {
    launch();
    changeScene(16, 0);
    // The hook has to be installed before it is called below; the alert then lands on the scene
    // that is current, here the one just changed to.
    MultiResolutionLayer::installSessionHooks();
    SessionHooks::getInstance().showAlert(3);
    // The count makes the loop a real check. With no dialog among the children, the title would
    // never be compared and the test would pass without it.
    int dialogs = 0;
    for (engine::Node* child : current()->getChildren()) {
        if (auto* dialog = dynamic_cast<DialogLayer*>(child)) {
            ++dialogs;
            EXPECT_EQ(textOf(dialog->getFrame(), PartText, 0),
                      StringManager::getInstance()->getAlertTitle(3));
        }
    }
    EXPECT_EQ(dialogs, 1);
}

}  // namespace
}  // namespace uitest
