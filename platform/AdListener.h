#pragma once
// The advertisement plug-in's listener, called on the main thread. Owned by whoever registers it.
#include <string>

namespace platform {

enum class AdEvent { Loaded, LoadFailed, Shown, Closed };

class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void onAdEvent(const std::string& name, AdEvent event) = 0;
};

}  // namespace platform
