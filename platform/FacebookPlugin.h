#pragma once
// The plug-in kit's Facebook login: log in and out, the current access token, the friend list. Events go
// to the one registered listener (the last registered wins). Installed in Platform; main thread only.
#include <string>

#include "platform/FacebookListener.h"

namespace platform {

class FacebookPlugin {
public:
    virtual ~FacebookPlugin() = default;

    virtual void init() = 0;
    virtual void setListener(FacebookListener* listener) = 0;
    virtual void removeListener(FacebookListener* listener) = 0;
    virtual void login() = 0;
    virtual void logout() = 0;
    virtual bool isLoggedIn() const = 0;
    // The access token of the current login, empty when logged out.
    virtual std::string getAccessToken() const = 0;
    virtual void fetchFriends() = 0;
};

}  // namespace platform
