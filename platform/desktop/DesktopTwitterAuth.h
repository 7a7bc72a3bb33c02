#pragma once
// The Twitter login of a device without it: every login answers "not available" at the next frame.
// Owned by DesktopHostActivity; main thread only.
#include <memory>

#include "platform/TwitterAuth.h"

namespace platform {

class DesktopTwitterAuth : public TwitterAuth {
public:
    void login(Completion done) override;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
