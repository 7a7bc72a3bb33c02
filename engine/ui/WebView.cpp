/*
 * Journals page loads and keeps at most one of them pending. loadURL and goBack both go through
 * request, which asks the should-start callback first; finishPendingLoad and failPendingLoad both
 * go through endPendingLoad, which updates the history and then calls back. pending_ and
 * historyIndex_ are indexes into loads_ and history_, with -1 for none.
 */
#include "engine/ui/WebView.h"

#include "engine/base/RefPtr.h"

namespace engine::ui {

WebView* WebView::create() {
    return createAutoreleased<WebView>();
}

void WebView::loadURL(const std::string& url) {
    request(url, false);
}

void WebView::goBack() {
    if (canGoBack()) request(history_[static_cast<size_t>(historyIndex_ - 1)], true);
}

void WebView::request(const std::string& url, bool back) {
    RefPtr<WebView> keepAlive(this);
    if (shouldStart_) {
        ShouldStartLoading shouldStart = shouldStart_;
        if (!shouldStart(this, url)) {
            // Returns before pending_ is touched, so an earlier load stays pending.
            loads_.push_back({url, LoadState::REFUSED, back});
            return;
        }
    }
    if (pending_ >= 0) loads_[static_cast<size_t>(pending_)].state = LoadState::STOPPED;
    loads_.push_back({url, LoadState::PENDING, back});
    pending_ = static_cast<int>(loads_.size()) - 1;
}

std::string WebView::getPendingURL() const {
    return pending_ >= 0 ? loads_[static_cast<size_t>(pending_)].url : std::string();
}

std::string WebView::getCurrentURL() const {
    return historyIndex_ >= 0 ? history_[static_cast<size_t>(historyIndex_)] : std::string();
}

bool WebView::finishPendingLoad() {
    return endPendingLoad(LoadState::FINISHED);
}

bool WebView::failPendingLoad() {
    return endPendingLoad(LoadState::FAILED);
}

bool WebView::endPendingLoad(LoadState state) {
    if (pending_ < 0) return false;
    Load& load = loads_[static_cast<size_t>(pending_)];
    pending_ = -1;
    load.state = state;
    // A copy, as a load started by the callback may grow loads_ and leave the reference dangling.
    std::string url = load.url;
    if (state == LoadState::FINISHED) {
        if (load.back) {
            --historyIndex_;
        } else {
            // A new page drops the pages ahead: with A, B, C and the index at 1, finishing D
            // leaves A, B, D and index 2.
            history_.resize(static_cast<size_t>(historyIndex_ + 1));
            history_.push_back(url);
            historyIndex_ = static_cast<int>(history_.size()) - 1;
        }
    }
    RefPtr<WebView> keepAlive(this);
    LoadCallback callback = state == LoadState::FINISHED ? onFinished_ : onFailed_;
    if (callback) callback(this, url);
    return true;
}

}  // namespace engine::ui
