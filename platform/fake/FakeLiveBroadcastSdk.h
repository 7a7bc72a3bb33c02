#pragma once
// A live-broadcast SDK for tests: journals "broadcast.<operation>" (the secret never appears: its
// argument is journaled as "***"); the publish view reports ready after its frames (or never), a start
// sets publishing and reports it a frame later, a stop clears it. Owned by FakePlatform; main thread only.
#include <memory>
#include <string>

#include "platform/CallJournal.h"
#include "platform/FrameDelay.h"
#include "platform/LiveBroadcastSdk.h"

namespace platform {

class FakeLiveBroadcastSdk : public LiveBroadcastSdk {
public:
    explicit FakeLiveBroadcastSdk(CallJournal& journal) : journal_(journal) {}

    // Frames from showing the publish view until the SDK is ready; FrameDelay::kNever for never.
    void setReadyFrames(int frames) { readyFrames_ = frames; }
    void setPublishing(bool publishing) { publishing_ = publishing; }

    const std::string& applicationId() const { return applicationId_; }
    const std::string& applicationSecret() const { return applicationSecret_; }
    LiveBroadcastFeatures* features() const { return features_; }
    LiveBroadcastListener* listener() const { return listener_; }
    int configurationMode() const { return configurationMode_; }

    void init(const std::string& applicationId, const std::string& applicationSecret,
              LiveBroadcastFeatures* features, LiveBroadcastListener* listener) override;
    void setConfigurationMode(int mode) override;
    bool isPublishing() const override { return publishing_; }
    void showPublishView(const std::string& title, const std::string& description,
                         const std::vector<std::string>& tags) override;
    void showPublishMenu() override { journal_.record("broadcast", "showPublishMenu"); }
    void startPublishing() override;
    void stopPublishing() override;

private:
    void notify(int frames, void (LiveBroadcastListener::*event)());

    CallJournal& journal_;
    std::string applicationId_;
    std::string applicationSecret_;
    LiveBroadcastFeatures* features_ = nullptr;
    LiveBroadcastListener* listener_ = nullptr;
    int configurationMode_ = 0;
    int readyFrames_ = 1;
    bool publishing_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
