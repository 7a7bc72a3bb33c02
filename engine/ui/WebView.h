#pragma once
// An embedded web page. Headless, nothing is fetched: every load asked for is journaled, waits until a
// test finishes or fails it, and then raises the matching callback. A load refused by the should-start
// callback is journaled as refused; a load replaced by a newer one before it ended as stopped. Only
// finished loads enter the back history. Owned by its parent. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine::ui {

class WebView : public Widget {
public:
    using ShouldStartLoading = std::function<bool(WebView* sender, const std::string& url)>;
    using LoadCallback = std::function<void(WebView* sender, const std::string& url)>;

    enum class LoadState { PENDING, FINISHED, FAILED, REFUSED, STOPPED };
    struct Load {
        std::string url;
        LoadState state = LoadState::PENDING;
        // A step back through the history rather than a new page.
        bool back = false;
    };

    WebView() = default;
    static WebView* create();
    std::string getDescription() const override { return "WebView"; }

    void loadURL(const std::string& url);
    // Loads the page before the current one of the history.
    void goBack();
    bool canGoBack() const { return historyIndex_ > 0; }

    void setOnShouldStartLoading(const ShouldStartLoading& callback) { shouldStart_ = callback; }
    void setOnDidFinishLoading(const LoadCallback& callback) { onFinished_ = callback; }
    void setOnDidFailLoading(const LoadCallback& callback) { onFailed_ = callback; }

    // --- Headless control ---------------------------------------------------------------------------
    // Every load asked for, in order.
    const std::vector<Load>& getLoads() const { return loads_; }
    bool hasPendingLoad() const { return pending_ >= 0; }
    // The URL of the pending load, or "".
    std::string getPendingURL() const;
    // The page the history is at ("" before the first finished load).
    std::string getCurrentURL() const;
    // End the pending load; false when there is none.
    bool finishPendingLoad();
    bool failPendingLoad();

private:
    void request(const std::string& url, bool back);
    bool endPendingLoad(LoadState state);

    ShouldStartLoading shouldStart_;
    LoadCallback onFinished_;
    LoadCallback onFailed_;
    std::vector<Load> loads_;
    int pending_ = -1;
    std::vector<std::string> history_;
    int historyIndex_ = -1;
};

}  // namespace engine::ui
