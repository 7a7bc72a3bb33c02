/*
 * Drives a popup that shows a web page, and the page view inside it, frame by frame through a test
 * driver. The fixture puts a touch-counting widget on a layer and the tests add the popup above
 * it, so both what the popup does and what it blocks can be seen. Page requests are read from the
 * inner view's load list, sounds from the audio journal, and callback order from a shared list of
 * event strings. Tests that close the window hold their own reference, because they still read it
 * after it has left the layer.
 */
#include "Util/SimpleWebView.h"
#include "Util/WebViewLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "ui/BaseUI.h"
#include "ui/UI_Part.h"
#include "ui/UiManager.h"
#include "util/support/FrameTestSupport.h"

using engine::ui::WebView;

namespace {

constexpr const char* kNotice = "https://www.example.jp/notice/3";

class WebViewTest : public frametest::FrameTest {
protected:
    // The catalogue and layouts are initialised before the scene is built, and the closing step
    // runs one frame so that a test body starts on a running scene.
    void SetUp() override {
        FrameTest::SetUp();
        driver();
        // What the launch loads before any screen is built: the animation catalogue and the layouts.
        AnimeManager::getInstance()->init();
        UiManager::getInstance()->init();
        engine::Scene* scene = engine::Scene::create();
        layer_ = engine::Layer::create();
        scene->addChild(layer_);
        // The screen under the popup: one touch-taking widget over the whole design area.
        below_ = engine::ui::Widget::create();
        // The position is half the size, 375 of 750 and 667 of 1334, so the widget is centred on
        // the area it covers.
        below_->setContentSize(engine::Size(750.0f, 1334.0f));
        below_->setPosition(engine::Vec2(375.0f, 667.0f));
        below_->setTouchEnabled(true);
        // Only BEGAN counts, so a tap adds one however the touch ends.
        below_->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::BEGAN) ++belowTouches;
        });
        layer_->addChild(below_);
        driver_->runScene(scene);
        driver_->step();
    }

    // Builds the popup form of the window, chosen by the five-argument setMode; the full-screen
    // test uses the three-argument one. The layer owns the window once it is added, so a test that
    // outlives the removal needs a RefPtr.
    WebViewLayer* window(bool checkBox) {
        auto* web = new WebViewLayer();
        EXPECT_TRUE(web->init());
        web->autorelease();
        web->setMode(
            checkBox, kNotice, "お知らせ", "次回から表示しない",
            [this](WebViewLayer* layer) {
                // Logged before closePopUp, so "close" comes ahead of whatever the closing itself
                // reports.
                events.push_back("close");
                layer->closePopUp();
            },
            [this](WebViewLayer* layer) { events.push_back(layer->isChecked() ? "checked" : "unchecked"); });
        layer_->addChild(web);
        return web;
    }

    // Returns the inner view's own list, not a copy, so a later call sees newer loads. The inner
    // view must already exist.
    static const std::vector<WebView::Load>& loads(WebViewLayer* web) {
        return web->getWebView()->getInnerView()->getLoads();
    }
    static engine::Node* button(BaseUI* ui) { return ui->getWidget(PartButton, 0); }
    // Counts over the whole journal, so a test interested in one phase clears the journal first.
    int effectsPlayed(const std::string& file) const {
        int n = 0;
        for (const auto& call : audioCalls()) {
            n += call.op == engine::AudioEngine::Op::PLAY_EFFECT && call.path == "res/audio/se/" + file ? 1
                                                                                                        : 0;
        }
        return n;
    }
    bool untilLoaded(WebViewLayer* web) {
        return driver_->runUntil([web] { return !loads(web).empty(); }, 120);
    }
    bool untilGone(WebViewLayer* web) {
        // The condition reads the window after its removal, so the caller has to keep a reference
        // to it.
        return driver_->runUntil([web] { return web->getParent() == nullptr; }, 120);
    }

    // Plain pointers: the scene tree owns both nodes.
    engine::Layer* layer_ = nullptr;
    engine::ui::Widget* below_ = nullptr;
    int belowTouches = 0;
    std::vector<std::string> events;
};

// A failed load stays in the load list but is no page to go back to. With a finished, b failed and
// c finished, back() asks for a, as the fourth entry after a, b and c.
TEST_F(WebViewTest, APageLoadsGoesBackAndKnowsWhetherItCan) {
    SimpleWebView* page = SimpleWebView::create("");
    // Without setParam there is no inner page, so this request is logged and dropped; it is
    // missing from the four loads counted below.
    page->loadURL("https://www.example.jp/before");
    EXPECT_TRUE(driver_->hasLogLine("-- SimpleWebView loadURL: no page before setParam --"));
    EXPECT_FALSE(page->canBack());

    page->setParam(612, 760);
    WebView* inner = page->getInnerView();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getParent(), page);
    EXPECT_EQ(inner->getContentSize(), engine::Size(612.0f, 760.0f));
    // Half of 612 by 760, which centres the inner page in its parent.
    EXPECT_EQ(inner->getPosition(), engine::Vec2(306.0f, 380.0f));

    page->loadURL("https://www.example.jp/a");
    ASSERT_TRUE(inner->finishPendingLoad());
    EXPECT_FALSE(page->canBack());
    page->loadURL("https://www.example.jp/b");
    ASSERT_TRUE(inner->failPendingLoad());
    page->loadURL("https://www.example.jp/c");
    ASSERT_TRUE(inner->finishPendingLoad());
    EXPECT_TRUE(page->canBack());
    page->back();
    ASSERT_EQ(inner->getLoads().size(), 4u);
    EXPECT_TRUE(inner->getLoads()[3].back);
    EXPECT_EQ(inner->getLoads()[3].url, "https://www.example.jp/a");
    // Every load went to the inner page, none to the outer view.
    EXPECT_TRUE(page->getLoads().empty());
}

// The page request is tied to the opening animation, not to setMode or addChild.
TEST_F(WebViewTest, TheWindowLoadsItsPageOnlyAtTheOpenPose) {
    WebViewLayer* web = window(true);
    EXPECT_TRUE(driver_->hasLogLine("-- WebViewLayer init --"));
    EXPECT_FALSE(web->isFullScreen());
    BaseUI* frame = web->getFrame();
    EXPECT_EQ(driver_->textOf(frame->getWidget(PartText, 0)), "お知らせ");
    EXPECT_EQ(driver_->textOf(frame->getWidget(PartText, 1)), "次回から表示しない");
    EXPECT_EQ(web->getWebView()->getInnerView()->getContentSize(), engine::Size(612.0f, 760.0f));
    EXPECT_EQ(web->getWebView()->getParent(), frame->getWidget(PartNode, 2));

    // Two frames are too few to reach the open pose, so a request here would have come early.
    driver_->step(2);
    EXPECT_TRUE(loads(web).empty());
    ASSERT_TRUE(untilLoaded(web));
    EXPECT_EQ(loads(web).front().url, kNotice);
    EXPECT_EQ(effectsPlayed("se_popup_open.wav"), 1);
    // The window holds at the open pose while the page is shown.
    EXPECT_EQ(frame->getAnimeStep(3), 0.0f);
    // Sixty idle frames show that the window neither closes by itself nor asks for the page again.
    driver_->step(60);
    EXPECT_EQ(web->getParent(), layer_);
    EXPECT_EQ(loads(web).size(), 1u);
}

TEST_F(WebViewTest, TheCheckBoxTogglesAndReportsEachToggle) {
    WebViewLayer* web = window(true);
    ASSERT_TRUE(untilLoaded(web));
    engine::Node* box = button(web->getCheckBox());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisibleInTree());
    driver_->tapNode(box);
    EXPECT_TRUE(web->isChecked());
    driver_->tapNode(box);
    EXPECT_FALSE(web->isChecked());
    // The callback reads isChecked() when it runs, so this order also proves that the state
    // changes before the report.
    EXPECT_EQ(events, (std::vector<std::string>{"checked", "unchecked"}));
    EXPECT_EQ(effectsPlayed("se_button_select.wav"), 2);
    // A press that is cancelled toggles nothing.
    driver_->press(box->convertToWorldSpace(engine::Vec2(2.0f, 2.0f)));
    // The press ends without a release on the box, so neither the state nor the event count may
    // move.
    driver_->cancel();
    EXPECT_FALSE(web->isChecked());
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WebViewTest, WithoutTheFlagTheCheckBoxAndItsLabelAreHidden) {
    WebViewLayer* web = window(false);
    ASSERT_TRUE(untilLoaded(web));
    EXPECT_FALSE(web->getFrame()->getWidget(PartNode, 3)->isVisible());
    EXPECT_FALSE(web->getFrame()->getWidget(PartText, 1)->isVisible());
    engine::Node* box = button(web->getCheckBox());
    ASSERT_NE(box, nullptr);
    // Takes the parents into account, as the box can be hidden through a node above it.
    EXPECT_FALSE(box->isVisibleInTree());
    EXPECT_NE(driver_->whyUnreachable(box), "");
    driver_->tap(engine::testing::Driver::centreOf(box));  // a finger where the hidden box would be
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(web->isChecked());
}

TEST_F(WebViewTest, CloseRunsTheOwnersCallbackThenTheClosingPartThenTheExitCallback) {
    WebViewLayer* web = window(true);
    web->setExitCallback([this](WebViewLayer* layer) {
        events.push_back(layer->getParent() ? "exit while attached" : "exit after removal");
    });
    ASSERT_TRUE(untilLoaded(web));
    // Keeps the window alive past its removal, for the load count at the end.
    engine::RefPtr<WebViewLayer> keep(web);
    driver_->tapNode(button(web->getCloseBar()));
    // Right after the tap only the owner's callback has run; the exit callback waits for the
    // closing animation.
    EXPECT_EQ(events, std::vector<std::string>{"close"});
    EXPECT_EQ(effectsPlayed("se_button_select.wav"), 1);
    EXPECT_EQ(effectsPlayed("se_popup_close.wav"), 1);
    ASSERT_TRUE(untilGone(web));
    EXPECT_EQ(events, (std::vector<std::string>{"close", "exit while attached"}));
    EXPECT_EQ(loads(web).size(), 1u);
}

TEST_F(WebViewTest, AWindowClosedBeforeItsOpenPoseNeverLoadsThePage) {
    WebViewLayer* web = window(true);
    engine::RefPtr<WebViewLayer> keep(web);
    // One frame starts the window but leaves it short of the open pose.
    driver_->step();
    web->closePopUp();
    ASSERT_TRUE(untilGone(web));
    EXPECT_TRUE(loads(web).empty());
    EXPECT_EQ(effectsPlayed("se_popup_open.wav"), 0);
}

TEST_F(WebViewTest, TheFullScreenPageLoadsAtOnceAndItsBarClosesIt) {
    auto* web = new WebViewLayer();
    ASSERT_TRUE(web->init());
    web->autorelease();
    engine::RefPtr<WebViewLayer> keep(web);
    web->setMode("https://www.example.jp/terms", "利用規約",
                 [this](WebViewLayer*) { events.push_back("close"); });
    web->setExitCallback([this](WebViewLayer*) { events.push_back("exit"); });
    layer_->addChild(web);
    EXPECT_TRUE(web->isFullScreen());
    // No frame has run since addChild, so the request did not wait for an animation.
    ASSERT_EQ(loads(web).size(), 1u);
    EXPECT_EQ(loads(web)[0].url, "https://www.example.jp/terms");
    EXPECT_EQ(web->getWebView()->getInnerView()->getContentSize(), engine::Size(750.0f, 1250.0f));
    EXPECT_EQ(web->getWebView()->getParent(), web->getFrame()->getWidget(PartNode, 0));
    EXPECT_EQ(driver_->textOf(web->getFrame()->getWidget(PartText, 0)), "利用規約");

    driver_->step();
    // Empties the journal so that the sum at the end covers only the closing.
    engine::AudioEngine::getInstance()->clearJournal();
    driver_->tapNode(button(web->getCloseBar()));
    // Both callbacks and the removal happen within the tap, with no frames to wait for.
    EXPECT_EQ(events, (std::vector<std::string>{"close", "exit"}));
    EXPECT_EQ(web->getParent(), nullptr);
    // No sound and no closing animation in this mode.
    EXPECT_EQ(effectsPlayed("se_button_select.wav") + effectsPlayed("se_popup_close.wav"), 0);
}

TEST_F(WebViewTest, TheOpenPopupKeepsTouchesFromTheScreenBelow) {
    // Shows first that this point reaches the widget below; otherwise an unchanged count under the
    // popup would prove nothing.
    driver_->tap(engine::Vec2(30.0f, 30.0f));
    ASSERT_EQ(belowTouches, 1);
    WebViewLayer* web = window(false);
    engine::RefPtr<WebViewLayer> keep(web);
    ASSERT_TRUE(untilLoaded(web));
    driver_->tap(engine::Vec2(30.0f, 30.0f));
    driver_->tap(engine::Vec2(375.0f, 667.0f));
    EXPECT_EQ(belowTouches, 1);
    web->closePopUp();
    ASSERT_TRUE(untilGone(web));
    driver_->tap(engine::Vec2(30.0f, 30.0f));
    EXPECT_EQ(belowTouches, 2);
}

}  // namespace
