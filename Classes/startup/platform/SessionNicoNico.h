#pragma once
// Live broadcasting of play through the live-broadcast SDK: initialises the SDK at start, opens its
// publish view with the game's title, description and tags (or its publish menu while a broadcast runs)
// and starts publishing as soon as the SDK is ready. Also serves as the SDK's features object and event
// listener. Singleton, created on first use and never destroyed; main thread only.
#include "platform/LiveBroadcastFeatures.h"
#include "platform/LiveBroadcastListener.h"

class SessionNicoNico : public platform::LiveBroadcastListener, public platform::LiveBroadcastFeatures {
public:
    static constexpr int kConfigurationMode = 1;

    static SessionNicoNico* getInstance();

    // Registers the game with the SDK (id and secret from the settings), with a features object and an
    // event listener of their own, which the SDK keeps for the life of the application.
    void init();
    void showPublishView();
    void startPublishing();

    void niconicoReadyForPublishing() override;
    void niconicoDidStartPublishing() override {}
    void niconicoDidFinishPublishing() override {}
    void niconicoDidPausePublishing() override {}
    void niconicoDidBeginWaitingForPublishing() override {}
    void niconicoDidUpdateProgramStatistics(int, int) override {}
    void niconicoDidUpdateElapsedTime(double) override {}
    void niconicoDidReceiveComment(const std::string&) override {}
    void niconicoDidReceiveCommentWhileDisconnected(const std::string&) override {}

    // The SDK's own Twitter sharing is off.
    bool enableShareTwitter() override { return false; }

    SessionNicoNico() = default;
};
