#pragma once
// The share plug-in's listener, called on the main thread. Owned by whoever registers it.
#include <string>

namespace platform {

enum class ShareState { Success, Failed, Cancelled };

class ShareListener {
public:
    virtual ~ShareListener() = default;
    virtual void onShareState(ShareState state, const std::string& message) = 0;
};

}  // namespace platform
