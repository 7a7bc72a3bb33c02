#pragma once
// Every platform piece as a scriptable fake, all sharing one call journal, installed in Platform for the
// object's lifetime; the destructor puts the desktop defaults back. Answers still due when it goes are
// never delivered. Created by a test on the main thread; one at a time.
#include "platform/CallJournal.h"
#include "platform/fake/FakeAccountSdk.h"
#include "platform/fake/FakeAdPlugin.h"
#include "platform/fake/FakeFacebookPlugin.h"
#include "platform/fake/FakeGamesPlugin.h"
#include "platform/fake/FakeHostActivity.h"
#include "platform/fake/FakeLiveBroadcastSdk.h"
#include "platform/fake/FakePurchaseKit.h"
#include "platform/fake/FakeSharePlugin.h"
#include "platform/fake/FakeTwitterAuth.h"
#include "platform/fake/FakeVideoAdService.h"

namespace platform {

class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    CallJournal& journal() { return journal_; }
    FakeHostActivity& host() { return host_; }
    FakeAccountSdk& accountSdk() { return accountSdk_; }
    FakeTwitterAuth& twitter() { return twitter_; }
    FakeVideoAdService& videoAds() { return videoAds_; }
    FakePurchaseKit& purchaseKit() { return purchaseKit_; }
    FakeFacebookPlugin& facebook() { return facebook_; }
    FakeSharePlugin& share() { return share_; }
    FakeAdPlugin& ads() { return ads_; }
    FakeGamesPlugin& games() { return games_; }
    FakeLiveBroadcastSdk& broadcast() { return broadcast_; }

private:
    CallJournal journal_;
    FakeAccountSdk accountSdk_;
    FakeTwitterAuth twitter_;
    FakeVideoAdService videoAds_;
    FakeHostActivity host_;
    FakePurchaseKit purchaseKit_;
    FakeFacebookPlugin facebook_;
    FakeSharePlugin share_;
    FakeAdPlugin ads_;
    FakeGamesPlugin games_;
    FakeLiveBroadcastSdk broadcast_;
};

}  // namespace platform
