#pragma once
// Live broadcasting on a device without it: never publishing; the publish view, the menu and a start
// report "not available" through the error event at the next frame. Owned by Platform; main thread only.
#include <memory>

#include "platform/LiveBroadcastSdk.h"

namespace platform {

class DesktopLiveBroadcastSdk : public LiveBroadcastSdk {
public:
    void init(const std::string&, const std::string&, LiveBroadcastFeatures*,
              LiveBroadcastListener* listener) override {
        listener_ = listener;
    }
    void setConfigurationMode(int) override {}
    bool isPublishing() const override { return false; }
    void showPublishView(const std::string&, const std::string&, const std::vector<std::string>&) override {
        reportNotAvailable();
    }
    void showPublishMenu() override { reportNotAvailable(); }
    void startPublishing() override { reportNotAvailable(); }
    void stopPublishing() override {}

private:
    void reportNotAvailable();

    LiveBroadcastListener* listener_ = nullptr;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
