/*
 * Answers a share with a Failed state, without looking at what was to be shared.
 */
#include "platform/desktop/DesktopSharePlugin.h"

namespace platform {

void DesktopSharePlugin::share(const ShareInfo&) {
    listener_.deliver(1, alive_,
                      [](ShareListener& l) { l.onShareState(ShareState::Failed, "not available"); });
}

}  // namespace platform
