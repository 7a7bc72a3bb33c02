/*
 * Connects the game to the live-broadcast SDK. init must run before the publish view is opened, as
 * it passes the SDK its credentials, features object and listener. When the SDK reports that it is
 * ready, the listener starts publishing at once.
 */
#include "startup/platform/SessionNicoNico.h"

#include "platform/Platform.h"
#include "startup/platform/PlatformSettings.h"

namespace {

constexpr const char* kTitle = "『ピクモ』生放送中!!";
constexpr const char* kDescription =
    "古代文明発掘アクションパズルゲーム『ピクモ』をアプリから実況放送中!<br>配信中のゲーム：ピクモ<br>"
    "公式サイト：";
constexpr const char* kOfficialPagePath = "/feature/pikumo/";

}  // namespace

SessionNicoNico* SessionNicoNico::getInstance() {
    static SessionNicoNico* session = new SessionNicoNico();
    return session;
}

void SessionNicoNico::init() {
    // Static, so the pointers given to the SDK stay valid after init returns. Neither object is
    // the one getInstance returns; that works because the callbacks use no member state.
    static SessionNicoNico features;
    static SessionNicoNico listener;
    const PlatformSettings& settings = PlatformSettings::getInstance();
    platform::LiveBroadcastSdk& sdk = platform::Platform::broadcast();
    sdk.init(settings.broadcastApplicationId, settings.broadcastApplicationSecret, &features, &listener);
    sdk.setConfigurationMode(kConfigurationMode);
}

void SessionNicoNico::showPublishView() {
    platform::LiveBroadcastSdk& sdk = platform::Platform::broadcast();
    // A running broadcast gets the menu and returns early, so the publish view is not opened over
    // it.
    if (sdk.isPublishing()) {
        sdk.showPublishMenu();
        return;
    }
    const PlatformSettings& settings = PlatformSettings::getInstance();
    sdk.showPublishView(kTitle, std::string(kDescription) + settings.officialSiteUrl + kOfficialPagePath,
                        {"ゲーム", "ピクモ", settings.broadcastPublisherName});
}

void SessionNicoNico::startPublishing() {
    platform::Platform::broadcast().startPublishing();
}

void SessionNicoNico::niconicoReadyForPublishing() {
    startPublishing();
}
