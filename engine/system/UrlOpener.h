#pragma once
// The system's open-URL operation. Headless there is no browser: every URL asked for is kept in a journal
// that tests read and handed to an optional host handler (the desktop host reports it). The opener
// itself never logs a URL, since some carry the account token. Safe from any thread.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class UrlOpener {
public:
    static UrlOpener* getInstance();

    // Records the URL and hands it to the handler; true (the system browser takes any address).
    bool openURL(const std::string& url);

    std::vector<std::string> getOpenedUrls() const;
    void clear();
    // Receives every URL after it is recorded; an empty function removes it.
    void setHandler(std::function<void(const std::string&)> handler);

private:
    UrlOpener() = default;

    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    std::function<void(const std::string&)> handler_;
};

}  // namespace engine
