#pragma once
// The purchase kit's listener: eight callbacks, delivered on the main thread. Owned by whoever registers
// it, who must remove it before it dies.
#include <string>
#include <vector>

#include "platform/PurchaseProduct.h"

namespace platform {

class PurchaseListener {
public:
    virtual ~PurchaseListener() = default;

    virtual void onInitialized(bool ok) = 0;
    virtual void onSuccess(const PurchaseProduct& product) = 0;
    virtual void onFailure(const PurchaseProduct& product, const std::string& message) = 0;
    virtual void onCanceled(const PurchaseProduct& product) = 0;
    virtual void onRestored(const PurchaseProduct& product) = 0;
    virtual void onProductRequestSuccess(const std::vector<PurchaseProduct>& products) = 0;
    virtual void onProductRequestFailure(const std::string& message) = 0;
    virtual void onRestoreComplete(bool ok, const std::string& message) = 0;
};

}  // namespace platform
