#pragma once
// Where the game finds the device's platform pieces: the host activity and the plug-ins. Each is the
// desktop default until something else is installed (the tests install fakes). Installed pieces are
// owned by whoever installed them and must stay alive until replaced. Main thread only.
#include "platform/AdPlugin.h"
#include "platform/FacebookPlugin.h"
#include "platform/GamesPlugin.h"
#include "platform/HostActivity.h"
#include "platform/LiveBroadcastSdk.h"
#include "platform/PurchaseKit.h"
#include "platform/SharePlugin.h"

namespace platform {

class Platform {
public:
    // The pieces to install; a null member puts back that piece's desktop default.
    struct Pieces {
        HostActivity* host = nullptr;
        PurchaseKit* purchaseKit = nullptr;
        FacebookPlugin* facebook = nullptr;
        SharePlugin* share = nullptr;
        AdPlugin* ads = nullptr;
        GamesPlugin* games = nullptr;
        LiveBroadcastSdk* broadcast = nullptr;
    };

    static HostActivity& host();
    static PurchaseKit& purchaseKit();
    static FacebookPlugin& facebook();
    static SharePlugin& share();
    static AdPlugin& ads();
    static GamesPlugin& games();
    static LiveBroadcastSdk& broadcast();

    static void install(const Pieces& pieces);
    static void useDesktopDefaults() { install(Pieces{}); }
};

}  // namespace platform
