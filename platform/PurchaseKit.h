#pragma once
// The in-app purchase kit: initialised once at start, one listener (the last registered wins), products
// by name, purchases by product name. A purchase's result goes to the listener that was registered when
// it started, and only while that registration lasts. Installed in Platform; main thread only.
#include <string>
#include <vector>

#include "platform/PurchaseListener.h"

namespace platform {

class PurchaseKit {
public:
    virtual ~PurchaseKit() = default;

    virtual void init() = 0;
    virtual void setListener(PurchaseListener* listener) = 0;
    // Unregisters listener if it is the registered one; results still due to it are dropped.
    virtual void removeListener(PurchaseListener* listener) = 0;
    virtual void setUserSideVerification(bool on) = 0;
    // The products of the kit's configuration.
    virtual std::vector<PurchaseProduct> getProducts() const = 0;
    virtual void purchase(const std::string& name) = 0;
};

}  // namespace platform
