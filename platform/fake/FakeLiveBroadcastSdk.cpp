/*
 * Plays the SDK's event flow around one listener pointer: init() stores it, and the publish calls
 * post their events through notify(). The publishing flag changes at the call and its event
 * follows, so isPublishing() can be true before the start is reported. Start and stop do not check
 * the current state, so a repeated call is journaled and reported again.
 */
#include "platform/fake/FakeLiveBroadcastSdk.h"

namespace platform {

void FakeLiveBroadcastSdk::init(const std::string& applicationId, const std::string& applicationSecret,
                                LiveBroadcastFeatures* features, LiveBroadcastListener* listener) {
    journal_.record("broadcast", "init", {applicationId, "***"});
    applicationId_ = applicationId;
    applicationSecret_ = applicationSecret;
    features_ = features;
    // Not owned: it must stay valid until another init() replaces it, since pending events call
    // through it.
    listener_ = listener;
}

void FakeLiveBroadcastSdk::setConfigurationMode(int mode) {
    journal_.record("broadcast", "setConfigurationMode", {std::to_string(mode)});
    configurationMode_ = mode;
}

// Takes the event as a member function pointer, so one helper serves them all. The listener is
// read at delivery, not at the call.
void FakeLiveBroadcastSdk::notify(int frames, void (LiveBroadcastListener::*event)()) {
    FrameDelay::post(frames, alive_, [this, event] {
        if (listener_ != nullptr) (listener_->*event)();
    });
}

void FakeLiveBroadcastSdk::showPublishView(const std::string& title, const std::string& description,
                                           const std::vector<std::string>& tags) {
    std::vector<std::string> args{title, description};
    // Tags become separate journal arguments: a title, a description and two tags make four.
    args.insert(args.end(), tags.begin(), tags.end());
    journal_.record("broadcast", "showPublishView", std::move(args));
    notify(readyFrames_, &LiveBroadcastListener::niconicoReadyForPublishing);
}

void FakeLiveBroadcastSdk::startPublishing() {
    journal_.record("broadcast", "startPublishing");
    publishing_ = true;
    notify(1, &LiveBroadcastListener::niconicoDidStartPublishing);
}

void FakeLiveBroadcastSdk::stopPublishing() {
    journal_.record("broadcast", "stopPublishing");
    publishing_ = false;
    notify(1, &LiveBroadcastListener::niconicoDidFinishPublishing);
}

}  // namespace platform
