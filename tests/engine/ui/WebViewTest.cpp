/*
 * Checks a web view whose loads stay pending until the test finishes or fails them, so page flow
 * can be tested without a network. Each loadURL adds an entry with a state to the view's list of
 * loads, and the fixture's callbacks write the outcome into events. Only finished pages become the
 * current URL and enter the history that goBack walks. Going back starts a load of its own, which
 * has to be finished like the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/WebView.h"

namespace {

using engine::ui::WebView;
using State = WebView::LoadState;

class WebViewTest : public ::testing::Test {
protected:
    // The prefix written by each callback tells success from failure, so one list shows both the
    // outcome and the order.
    WebView* makeView() {
        WebView* view = WebView::create();
        view->setContentSize({612, 760});
        view->setOnDidFinishLoading(
            [this](WebView*, const std::string& url) { events.push_back("finished " + url); });
        view->setOnDidFailLoading(
            [this](WebView*, const std::string& url) { events.push_back("failed " + url); });
        ui.root()->addChild(view);
        return view;
    }

    tarvessa_test::UiTestScene ui;
    std::vector<std::string> events;
};

TEST_F(WebViewTest, LoadsWaitForTheTestToFinishOrFailThem) {
    WebView* view = makeView();
    view->loadURL("https://example.test/notice");
    EXPECT_TRUE(view->hasPendingLoad());
    EXPECT_EQ(view->getPendingURL(), "https://example.test/notice");
    // Passing frames do not complete a load; thirty of them raise no event.
    ui.driver.step(30);
    EXPECT_EQ(events, std::vector<std::string>{});

    EXPECT_TRUE(view->finishPendingLoad());
    view->loadURL("https://example.test/help");
    EXPECT_TRUE(view->failPendingLoad());
    // The first call used up the pending load, so there is nothing left to fail.
    EXPECT_FALSE(view->failPendingLoad());
    EXPECT_EQ(events, (std::vector<std::string>{"finished https://example.test/notice",
                                                "failed https://example.test/help"}));
    ASSERT_EQ(view->getLoads().size(), 2u);
    EXPECT_EQ(view->getLoads()[0].state, State::FINISHED);
    EXPECT_EQ(view->getLoads()[1].state, State::FAILED);
    // The failed load does not replace the current page or enter the history, which holds one page
    // and so offers no way back.
    EXPECT_EQ(view->getCurrentURL(), "https://example.test/notice");
    EXPECT_FALSE(view->canGoBack());
}

TEST_F(WebViewTest, ShouldStartCanRefuseAndANewLoadStopsThePendingOne) {
    WebView* view = makeView();
    // Returning false refuses the load: it is listed as REFUSED but never becomes pending.
    view->setOnShouldStartLoading(
        [](WebView*, const std::string& url) { return url.rfind("https://", 0) == 0; });
    view->loadURL("http://example.test/plain");
    EXPECT_FALSE(view->hasPendingLoad());
    view->loadURL("https://example.test/a");
    // Loading b while a is pending stops a without a finished or failed event.
    view->loadURL("https://example.test/b");
    view->finishPendingLoad();
    ASSERT_EQ(view->getLoads().size(), 3u);
    EXPECT_EQ(view->getLoads()[0].state, State::REFUSED);
    EXPECT_EQ(view->getLoads()[1].state, State::STOPPED);
    EXPECT_EQ(view->getLoads()[2].state, State::FINISHED);
    EXPECT_EQ(events, std::vector<std::string>{"finished https://example.test/b"});
}

TEST_F(WebViewTest, BackReturnsThroughFinishedPagesOnly) {
    WebView* view = makeView();
    for (const char* url : {"https://example.test/1", "https://example.test/2"}) {
        view->loadURL(url);
        view->finishPendingLoad();
    }
    view->loadURL("https://example.test/broken");
    view->failPendingLoad();
    ASSERT_TRUE(view->canGoBack());
    // The current page is still 2, since the broken one failed, so going back leads to 1. The flag
    // on the new entry marks it as a back load.
    view->goBack();
    EXPECT_EQ(view->getPendingURL(), "https://example.test/1");
    EXPECT_TRUE(view->getLoads().back().back);
    view->finishPendingLoad();
    EXPECT_EQ(view->getCurrentURL(), "https://example.test/1");
    EXPECT_FALSE(view->canGoBack());
    // At the first page goBack does nothing and starts no load.
    view->goBack();
    EXPECT_FALSE(view->hasPendingLoad());

    // A new page after going back drops the pages ahead of it.
    view->loadURL("https://example.test/3");
    view->finishPendingLoad();
    // Page 3 took the place of page 2 after page 1, so one step back from it leads to 1.
    view->goBack();
    view->finishPendingLoad();
    EXPECT_EQ(view->getCurrentURL(), "https://example.test/1");
}

}  // namespace
