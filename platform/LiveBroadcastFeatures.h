#pragma once
// Feature switches the live-broadcast SDK asks of the game; each answers the SDK's default unless
// overridden. Owned by the game; the SDK keeps a pointer for the life of the application.
namespace platform {

class LiveBroadcastFeatures {
public:
    virtual ~LiveBroadcastFeatures() = default;
    // Whether the SDK offers its own Twitter sharing.
    virtual bool enableShareTwitter() { return true; }
};

}  // namespace platform
