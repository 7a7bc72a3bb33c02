#pragma once
// The host activity of the desktop program: the full method table over services that are not
// available here (logins answer "not available", no video can be shown), with the device facts of the
// machine. Owned by Platform; main thread only.
#include "platform/StandInHostActivity.h"
#include "platform/desktop/DesktopAccountSdk.h"
#include "platform/desktop/DesktopTwitterAuth.h"
#include "platform/desktop/DesktopVideoAdService.h"

namespace platform {

// The services are a base so they exist before the activity that refers to them.
struct DesktopHostServices {
    DesktopAccountSdk account;
    DesktopTwitterAuth twitter;
    DesktopVideoAdService video;
};

class DesktopHostActivity : private DesktopHostServices, public StandInHostActivity {
public:
    DesktopHostActivity();
};

}  // namespace platform
