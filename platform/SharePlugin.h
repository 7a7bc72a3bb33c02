#pragma once
// The plug-in kit's sharing: a text, a link and an optional picture, posted to a service. The result goes
// to the one registered listener. Installed in Platform; main thread only.
#include "platform/ShareInfo.h"
#include "platform/ShareListener.h"

namespace platform {

class SharePlugin {
public:
    virtual ~SharePlugin() = default;

    virtual void init() = 0;
    virtual void setListener(ShareListener* listener) = 0;
    virtual void removeListener(ShareListener* listener) = 0;
    virtual void share(const ShareInfo& info) = 0;
};

}  // namespace platform
