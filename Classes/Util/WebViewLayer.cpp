/*
 * Builds a popup around a native web view in one of two layouts, picked by which setMode overload
 * is called after create(). In the window layout the opening animation pauses at a trigger, where
 * the page is loaded, and closePopUp lets it run on to its end, which calls exit(). The
 * full-screen layout has no such animation: the page loads at once and the close bar itself calls
 * exit(). The callbacks may drop the last reference to the layer, so the code that runs them holds
 * one of its own.
 */
#include "Util/WebViewLayer.h"

#include "Util/Kob_SoundManager.h"
#include "Util/SimpleWebView.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "ui/BaseUI.h"

namespace {

constexpr int kWindowRow = 3;
constexpr int kButtonRow = 0;
constexpr int kOpenTrigger = 0;
constexpr int kCellUnchecked = 50;
constexpr int kCellChecked = 51;
constexpr int kCellFullScreenBar = 53;
// The window's handlers play this themselves on release, so they hand kNoSound to
// setTouchCallback.
constexpr int kSelectSound = 56;
constexpr int kNoSound = -1;

enum ButtonAnime { PRESSED = 1, CANCELLED = 2, RELEASED = 3 };

// The button's own look: its row 0 plays the animation once.
void playButton(BaseUI* ui, int anime) {
    ui->setAnime(kButtonRow, anime, 1);
}

}  // namespace

WebViewLayer::~WebViewLayer() {
    // Null when init() stopped before making the guard. The layer took its own reference there, so
    // the pointer still holds here and is given back after the listener is removed.
    if (_touchGuard) {
        if (engine::EventDispatcher* dispatcher = getEventDispatcher())
            dispatcher->removeEventListener(_touchGuard);
        _touchGuard->release();
    }
}

WebViewLayer* WebViewLayer::create() {
    return engine::createAutoreleased<WebViewLayer>();
}

// Resets the check state and the exit callback, so setExitCallback has to come after create().
bool WebViewLayer::init() {
    engine::log("-- WebViewLayer init --");
    // A plain layer: the popup base's dimmed background is not wanted around a native page.
    if (!engine::Layer::init()) return false;
    _showCheckBox = false;
    _isChecked = false;
    _isCheckPressed = false;
    _exitCallback = nullptr;
    scheduleUpdate();
    // Like every popup it keeps touches from the screen below; its own buttons are drawn above it and take
    // theirs first.
    _touchGuard = engine::EventListenerTouchOneByOne::create();
    // Keeps the listener alive for the destructor, whatever the dispatcher does with its own
    // reference.
    _touchGuard->retain();
    _touchGuard->setSwallowTouches(true);
    // Returning true claims the touch; together with swallowing, that is what stops it from
    // reaching listeners behind this layer.
    _touchGuard->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    if (engine::EventDispatcher* dispatcher = getEventDispatcher()) {
        dispatcher->addEventListenerWithSceneGraphPriority(_touchGuard, this);
    }
    return true;
}

void WebViewLayer::setMode(bool showCheckBox, const std::string& url, const std::string& text1,
                           const std::string& text2, const Callback& closeCallback,
                           const Callback& checkCallback) {
    _showCheckBox = showCheckBox;
    _url = url;
    _closeCallback = closeCallback;
    _checkCallback = checkCallback;
    // The frame must exist before its texts and visibility are set. initWindow leaves the
    // animation at step 0, and the last line here starts it, so the window never moves with unset
    // texts.
    initWindow();
    _frame->setText(0, text1);
    _frame->setText(1, text2);
    _frame->setIsNodeVisible(3, showCheckBox);
    _frame->setIsTextVisible(1, showCheckBox);
    _frame->setAnimeStep(kWindowRow, 1);
}

// Sets neither the check callback nor a check box, so getCheckBox() stays null when only this
// overload is used.
void WebViewLayer::setMode(const std::string& url, const std::string& title, const Callback& closeCallback) {
    _url = url;
    _closeCallback = closeCallback;
    initWindowFullScreen();
    _frame->setText(0, title);
    _webView->loadURL(_url);
}

void WebViewLayer::closePopUp() {
    // Full screen has no closing animation to play, and before setMode there is no frame.
    if (_isFullScreen || !_frame) return;
    // Set before the animation moves on. A window held at the trigger resumes from there; one
    // still opening passes the trigger without stopping or loading, because the trigger's callback
    // checks this flag.
    _isClosing = true;
    _frame->setAnimeStep(kWindowRow, 1);
    closeSound();
}

void WebViewLayer::exit() {
    // The exit callback or the removal may release the last outside reference; this one keeps the
    // object valid until the function returns.
    engine::RefPtr<WebViewLayer> keepAlive(this);
    if (_exitCallback) _exitCallback(this);
    removeFromParentAndCleanup(true);
}

void WebViewLayer::initWindow() {
    _isFullScreen = false;
    _frame = BaseUI::create();
    _frame->setData(kWindowScreen, 0);
    // Nodes 1 and 3 start hidden; setMode shows node 3 again when the check box is wanted.
    _frame->setIsNodeVisible({true, false, true, false, true});
    _frame->setAnime(kWindowRow, 1, 1);
    _frame->setAnimeStep(kWindowRow, 0);
    // The open pose: the window holds while the page is on it.
    _frame->setTriggerCallback(kWindowRow, kOpenTrigger, [this](engine::Ref*) {
        if (_isClosing) return;
        _frame->setAnimeStep(kWindowRow, 0);
        _webView->loadURL(_url);
        openSound();
    });
    // Reached only after closePopUp, since the trigger otherwise holds the animation at step 0.
    _frame->setPlayEndCallback(kWindowRow, [this](engine::Ref*) { exit(); });

    _webView = SimpleWebView::create("");
    _webView->setParam(612, 760);
    _frame->setNode(2, _webView);

    _checkBox = BaseUI::create();
    _checkBox->setData(kCheckBoxScreen, 0);
    _frame->setNode(3, _checkBox);
    _checkBox->setTouchCallback(
        0,
        [this](engine::Ref*) {
            // Press, cancel and release are paired through _isCheckPressed: a second press is
            // ignored, and a cancel or release without a press changes nothing.
            if (_isCheckPressed) return;
            _isCheckPressed = true;
            playButton(_checkBox, PRESSED);
        },
        [this](engine::Ref*) {
            if (!_isCheckPressed) return;
            _isCheckPressed = false;
            playButton(_checkBox, CANCELLED);
        },
        [this](engine::Ref*) {
            if (!_isCheckPressed) return;
            _isCheckPressed = false;
            playButton(_checkBox, RELEASED);
            // Flipped before the callback runs, so isChecked() already gives the new value there.
            // The first tap turns false into true and shows cell 51, the second goes back to cell
            // 50.
            _isChecked = !_isChecked;
            _checkBox->setPartsCell(kButtonRow, _isChecked ? kCellChecked : kCellUnchecked);
            Kob_SoundManager::PlaySound(kSelectSound);
            engine::RefPtr<WebViewLayer> keepAlive(this);
            if (_checkCallback) _checkCallback(this);
        },
        0.0f, kNoSound);

    _closeBar = BaseUI::create();
    _closeBar->setData(kCloseButtonScreen, 0);
    _closeBar->setText(4, "とじる");
    _closeBar->setIsImageVisible({false, false, false});
    _closeBar->setIsTextVisible({true, false, false});
    _closeBar->setTouchCallback(
        0, [this](engine::Ref*) { playButton(_closeBar, PRESSED); },
        [this](engine::Ref*) { playButton(_closeBar, CANCELLED); },
        [this](engine::Ref*) {
            playButton(_closeBar, RELEASED);
            Kob_SoundManager::PlaySound(kSelectSound);
            engine::RefPtr<WebViewLayer> keepAlive(this);
            // The window does not close by itself here: the callback has to call closePopUp() for
            // that.
            if (_closeCallback) _closeCallback(this);
        },
        0.0f, kNoSound);
    _frame->setNode(4, _closeBar);

    addChild(_frame);
}

void WebViewLayer::initWindowFullScreen() {
    _isFullScreen = true;
    _frame = BaseUI::create();
    _frame->setData(kFullScreen, 0);
    _closeBar = BaseUI::create();
    _closeBar->setData(kFullScreenBar, 0);
    _closeBar->setIsImageVisible({false, false, false});
    _closeBar->setIsTextVisible({true, false, false});
    _closeBar->setPartsCell(kButtonRow, kCellFullScreenBar);
    _closeBar->setTouchCallback(
        0, [this](engine::Ref*) { playButton(_closeBar, PRESSED); },
        [this](engine::Ref*) { playButton(_closeBar, CANCELLED); },
        [this](engine::Ref*) {
            playButton(_closeBar, RELEASED);
            // Needed across both calls: the callback may already have removed the layer, and
            // exit() still uses it.
            engine::RefPtr<WebViewLayer> keepAlive(this);
            if (_closeCallback) _closeCallback(this);
            exit();
        },
        0.0f, kNoSound);
    _frame->setNode(2, _closeBar);

    _webView = SimpleWebView::create("");
    _webView->setParam(750, 1250);
    _frame->setNode(0, _webView);

    addChild(_frame);
}
