#pragma once
// Advertisements on a device without them: every load fails at the next frame, nothing is ever
// available, and showing does nothing. Owned by Platform; main thread only.
#include <memory>

#include "platform/AdPlugin.h"
#include "platform/ListenerSlot.h"

namespace platform {

class DesktopAdPlugin : public AdPlugin {
public:
    void init() override {}
    void setListener(AdListener* listener) override { listener_.set(listener); }
    void removeListener(AdListener* listener) override { listener_.remove(listener); }
    void cache(const std::string& name) override;
    bool isAvailable(const std::string&) const override { return false; }
    void show(const std::string&) override {}

private:
    ListenerSlot<AdListener> listener_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
