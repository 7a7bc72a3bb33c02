#pragma once
// The live-broadcast SDK: initialised once with the application's registration (id and secret), a
// features object and an event listener; a publisher that shows the publish view or menu and starts and
// stops publishing. Installed in Platform; main thread only.
#include <string>
#include <vector>

#include "platform/LiveBroadcastFeatures.h"
#include "platform/LiveBroadcastListener.h"

namespace platform {

class LiveBroadcastSdk {
public:
    virtual ~LiveBroadcastSdk() = default;

    // features and listener are kept for the life of the application.
    virtual void init(const std::string& applicationId, const std::string& applicationSecret,
                      LiveBroadcastFeatures* features, LiveBroadcastListener* listener) = 0;
    virtual void setConfigurationMode(int mode) = 0;

    virtual bool isPublishing() const = 0;
    virtual void showPublishView(const std::string& title, const std::string& description,
                                 const std::vector<std::string>& tags) = 0;
    virtual void showPublishMenu() = 0;
    virtual void startPublishing() = 0;
    virtual void stopPublishing() = 0;
};

}  // namespace platform
