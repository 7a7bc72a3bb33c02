#pragma once
// Events of the live-broadcast SDK, called on the main thread; each does nothing unless overridden.
// Owned by the game; the SDK keeps a pointer for the life of the application.
#include <string>

namespace platform {

class LiveBroadcastListener {
public:
    virtual ~LiveBroadcastListener() = default;

    // The publish view has been confirmed and publishing may start.
    virtual void niconicoReadyForPublishing() {}
    virtual void niconicoDidStartPublishing() {}
    virtual void niconicoDidFinishPublishing() {}
    virtual void niconicoDidPausePublishing() {}
    virtual void niconicoDidBeginWaitingForPublishing() {}
    virtual void niconicoDidUpdateProgramStatistics(int viewers, int comments) {}
    virtual void niconicoDidUpdateElapsedTime(double seconds) {}
    virtual void niconicoDidReceiveComment(const std::string& comment) {}
    virtual void niconicoDidReceiveCommentWhileDisconnected(const std::string& comment) {}
    virtual void niconicoDidFailWithError(const std::string& message) {}
};

}  // namespace platform
