/*
 * Keeps a journal of requested URLs and passes each one to a replaceable handler, with one mutex
 * guarding both.
 */
#include "engine/system/UrlOpener.h"

namespace engine {

UrlOpener* UrlOpener::getInstance() {
    static UrlOpener opener;
    return &opener;
}

bool UrlOpener::openURL(const std::string& url) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        opened_.push_back(url);
        // Copied under the lock but called after its release, so a handler may use the opener
        // again without deadlocking.
        handler = handler_;
    }
    if (handler) handler(url);
    return true;
}

std::vector<std::string> UrlOpener::getOpenedUrls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

void UrlOpener::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_.clear();
}

void UrlOpener::setHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

}  // namespace engine
