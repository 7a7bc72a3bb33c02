#pragma once
// The popup that frames a web page: a window with a close button and an optional "don't show again" check
// box, whose page loads when the opening animation reaches its trigger; or full screen with a title bar,
// loading at once. It swallows the touches that reach it, so the screen below stays untouched while it is
// open. Owned by the scene layer it is added to; it removes itself when closed. Main thread only.
#include <functional>
#include <string>

#include "ui/ModalLayer.h"

class BaseUI;
class SimpleWebView;
namespace engine {
class EventListenerTouchOneByOne;
}

class WebViewLayer : public ModalLayer {
public:
    using Callback = std::function<void(WebViewLayer* layer)>;

    static constexpr int kWindowScreen = 106;
    static constexpr int kCheckBoxScreen = 107;
    static constexpr int kCloseButtonScreen = 53;
    static constexpr int kFullScreen = 121;
    static constexpr int kFullScreenBar = 122;

    WebViewLayer() = default;
    ~WebViewLayer() override;
    static WebViewLayer* create();
    bool init() override;
    std::string getDescription() const override { return "WebViewLayer"; }

    // Window mode: texts 0 and 1 of the window; the check box and its label only when showCheckBox.
    void setMode(bool showCheckBox, const std::string& url, const std::string& text1,
                 const std::string& text2, const Callback& closeCallback, const Callback& checkCallback);
    // Full-screen mode with the title on the bar; loads url at once.
    void setMode(const std::string& url, const std::string& title, const Callback& closeCallback);
    // Runs just before the layer removes itself.
    void setExitCallback(const Callback& callback) { _exitCallback = callback; }
    // Window mode: plays the closing part of the window's animation and the close sound; the layer removes
    // itself when the animation ends. A close asked for before the page is on shows no page.
    void closePopUp();

    void initWindow();
    void initWindowFullScreen();

    bool isChecked() const { return _isChecked; }
    bool isFullScreen() const { return _isFullScreen; }
    BaseUI* getFrame() const { return _frame; }
    BaseUI* getCloseBar() const { return _closeBar; }
    BaseUI* getCheckBox() const { return _checkBox; }
    SimpleWebView* getWebView() const { return _webView; }

private:
    // Runs the exit callback and leaves the parent.
    void exit();

    BaseUI* _frame = nullptr;
    BaseUI* _closeBar = nullptr;
    BaseUI* _checkBox = nullptr;
    Callback _closeCallback;
    Callback _checkCallback;
    Callback _exitCallback;
    SimpleWebView* _webView = nullptr;
    bool _showCheckBox = false;
    bool _isChecked = false;
    bool _isCheckPressed = false;
    std::string _url;
    bool _isFullScreen = false;
    // Set by closePopUp: the opening pose reached after it is passed by, so the window plays on to its end.
    bool _isClosing = false;
    engine::EventListenerTouchOneByOne* _touchGuard = nullptr;
};
