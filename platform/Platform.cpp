/*
 * Keeps one shared set of pointers to the pieces in use and hands them out as references. The set
 * starts with the desktop objects, and install() replaces it as a whole, filling each null with
 * the desktop object. The pointers are therefore non-null after either path, which is why the
 * accessors dereference them without a check.
 */
#include "platform/Platform.h"

#include "platform/desktop/DesktopAdPlugin.h"
#include "platform/desktop/DesktopFacebookPlugin.h"
#include "platform/desktop/DesktopGamesPlugin.h"
#include "platform/desktop/DesktopHostActivity.h"
#include "platform/desktop/DesktopLiveBroadcastSdk.h"
#include "platform/desktop/DesktopPurchaseKit.h"
#include "platform/desktop/DesktopSharePlugin.h"

namespace platform {
namespace {

// The desktop defaults live as long as the program; the installed pieces point at them or at others.
struct Defaults {
    DesktopHostActivity host;
    DesktopPurchaseKit purchaseKit;
    DesktopFacebookPlugin facebook;
    DesktopSharePlugin share;
    DesktopAdPlugin ads;
    DesktopGamesPlugin games;
    DesktopLiveBroadcastSdk broadcast;
};

Defaults& defaults() {
    static Defaults instance;
    return instance;
}

Platform::Pieces& installed() {
    // Filled on the first call only. The initialiser is positional, so its order must follow the
    // fields of Pieces.
    static Platform::Pieces pieces = [] {
        Defaults& d = defaults();
        return Platform::Pieces{&d.host, &d.purchaseKit, &d.facebook, &d.share,
                                &d.ads,  &d.games,       &d.broadcast};
    }();
    return pieces;
}

template <class T, class D>
T* orDefault(T* piece, D& fallback) {
    return piece != nullptr ? piece : &fallback;
}

}  // namespace

HostActivity& Platform::host() {
    return *installed().host;
}
PurchaseKit& Platform::purchaseKit() {
    return *installed().purchaseKit;
}
FacebookPlugin& Platform::facebook() {
    return *installed().facebook;
}
SharePlugin& Platform::share() {
    return *installed().share;
}
AdPlugin& Platform::ads() {
    return *installed().ads;
}
GamesPlugin& Platform::games() {
    return *installed().games;
}
LiveBroadcastSdk& Platform::broadcast() {
    return *installed().broadcast;
}

void Platform::install(const Pieces& pieces) {
    Defaults& d = defaults();
    // Null does not mean "leave as it is": installing a fake ads piece and later only a fake share
    // piece brings the desktop ads back. A reference taken from an accessor earlier still refers
    // to the old piece.
    installed() = Pieces{orDefault(pieces.host, d.host),
                         orDefault(pieces.purchaseKit, d.purchaseKit),
                         orDefault(pieces.facebook, d.facebook),
                         orDefault(pieces.share, d.share),
                         orDefault(pieces.ads, d.ads),
                         orDefault(pieces.games, d.games),
                         orDefault(pieces.broadcast, d.broadcast)};
}

}  // namespace platform
