#pragma once
// The purchase kit of a device without a store: initialisation reports failure, there are no products,
// and every purchase fails with "not available" at the next frame. Owned by Platform; main thread only.
#include <memory>

#include "platform/ListenerSlot.h"
#include "platform/PurchaseKit.h"

namespace platform {

class DesktopPurchaseKit : public PurchaseKit {
public:
    void init() override;
    void setListener(PurchaseListener* listener) override { listener_.set(listener); }
    void removeListener(PurchaseListener* listener) override { listener_.remove(listener); }
    void setUserSideVerification(bool) override {}
    std::vector<PurchaseProduct> getProducts() const override { return {}; }
    void purchase(const std::string& name) override;

private:
    ListenerSlot<PurchaseListener> listener_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
