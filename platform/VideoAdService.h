#pragma once
// Rewarded video advertisements shown by the host activity. Owned by the host activity that forwards to
// it; main thread only. The end of a video arrives later, on the main thread, through the completion.
#include <functional>
#include <string>

namespace platform {

class VideoAdService {
public:
    // flag false: the video was watched to its end (the reward is due); true: it was not.
    using Completion = std::function<void(const std::string& placement, bool flag)>;

    virtual ~VideoAdService() = default;
    // Non-zero when a video can be shown now.
    virtual int canShow() = 0;
    virtual void show(Completion done) = 0;
};

}  // namespace platform
