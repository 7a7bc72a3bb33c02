/*
 * Shows a page through an inner web view that setParam creates and the other calls forward to;
 * until it exists, loadURL and back load nothing and canBack is false.
 */
#include "Util/SimpleWebView.h"

#include "engine/base/Log.h"

SimpleWebView* SimpleWebView::create(const std::string&) {
    return engine::createAutoreleased<SimpleWebView>();
}

void SimpleWebView::setParam(int width, int height) {
    inner_ = engine::ui::WebView::create();
    // inner_ stays null here, so later calls keep taking their no-page path.
    if (!inner_) return;
    inner_->setContentSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    // These are integer divisions, so a width of 641 puts the centre at 320.
    inner_->setPosition(static_cast<float>(width / 2), static_cast<float>(height / 2));
    // What a failed page shows is the native view's affair; nothing is reported to the game.
    inner_->setOnDidFailLoading([](engine::ui::WebView*, const std::string&) {});
    inner_->setOnDidFinishLoading([](engine::ui::WebView*, const std::string&) {});
    addChild(inner_);
}

void SimpleWebView::loadURL(const std::string& url) {
    if (!inner_) {
        engine::log("-- SimpleWebView loadURL: no page before setParam --");
        return;
    }
    inner_->loadURL(url);
}

void SimpleWebView::back() {
    if (inner_) inner_->goBack();
}

bool SimpleWebView::canBack() const {
    return inner_ && inner_->canGoBack();
}
