#pragma once
// The Facebook plug-in's listener, called on the main thread. Owned by whoever registers it.
#include <string>

namespace platform {

class FacebookListener {
public:
    virtual ~FacebookListener() = default;

    virtual void onLogin(bool ok, const std::string& message) = 0;
    // The friend list as the service's JSON text, or an error message when ok is false.
    virtual void onFetchFriends(bool ok, const std::string& message) = 0;
};

}  // namespace platform
