#pragma once
// Video advertisements of a device without them: none can be shown, and a show ends at the next frame
// as a video that was not watched. Owned by DesktopHostActivity; main thread only.
#include <memory>

#include "platform/VideoAdService.h"

namespace platform {

class DesktopVideoAdService : public VideoAdService {
public:
    int canShow() override { return 0; }
    void show(Completion done) override;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
