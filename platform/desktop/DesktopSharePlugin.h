#pragma once
// Sharing on a device without it: every share fails with "not available" at the next frame. Owned by
// Platform; main thread only.
#include <memory>

#include "platform/ListenerSlot.h"
#include "platform/SharePlugin.h"

namespace platform {

class DesktopSharePlugin : public SharePlugin {
public:
    void init() override {}
    void setListener(ShareListener* listener) override { listener_.set(listener); }
    void removeListener(ShareListener* listener) override { listener_.remove(listener); }
    void share(const ShareInfo& info) override;

private:
    ListenerSlot<ShareListener> listener_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
