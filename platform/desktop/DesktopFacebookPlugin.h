#pragma once
// Facebook on a device without it: logins and friend requests fail with "not available" at the next
// frame; never logged in. Owned by Platform; main thread only.
#include <memory>

#include "platform/FacebookPlugin.h"
#include "platform/ListenerSlot.h"

namespace platform {

class DesktopFacebookPlugin : public FacebookPlugin {
public:
    void init() override {}
    void setListener(FacebookListener* listener) override { listener_.set(listener); }
    void removeListener(FacebookListener* listener) override { listener_.remove(listener); }
    void login() override;
    void logout() override {}
    bool isLoggedIn() const override { return false; }
    std::string getAccessToken() const override { return {}; }
    void fetchFriends() override;

private:
    ListenerSlot<FacebookListener> listener_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
