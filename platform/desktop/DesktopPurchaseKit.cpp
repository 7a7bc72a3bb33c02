/*
 * Reports failure for both initialisation and purchases through the listener slot.
 */
#include "platform/desktop/DesktopPurchaseKit.h"

namespace platform {

void DesktopPurchaseKit::init() {
    listener_.deliver(1, alive_, [](PurchaseListener& l) { l.onInitialized(false); });
}

void DesktopPurchaseKit::purchase(const std::string& name) {
    // The callback owns this product, built from the requested name alone.
    listener_.deliver(1, alive_, [product = PurchaseProduct{name, "", "", ""}](PurchaseListener& l) {
        l.onFailure(product, "not available");
    });
}

}  // namespace platform
