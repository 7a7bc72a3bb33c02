#pragma once
// The plug-in kit's banner and interstitial advertisements, addressed by the ad names of the kit's
// configuration. Events go to the one registered listener. Installed in Platform; main thread only.
#include <string>

#include "platform/AdListener.h"

namespace platform {

class AdPlugin {
public:
    virtual ~AdPlugin() = default;

    virtual void init() = 0;
    virtual void setListener(AdListener* listener) = 0;
    virtual void removeListener(AdListener* listener) = 0;
    // Starts loading the ad; it is available once loaded.
    virtual void cache(const std::string& name) = 0;
    virtual bool isAvailable(const std::string& name) const = 0;
    virtual void show(const std::string& name) = 0;
};

}  // namespace platform
