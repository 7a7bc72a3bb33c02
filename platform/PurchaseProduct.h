#pragma once
// One store product as the purchase kit reports it.
#include <string>

namespace platform {

struct PurchaseProduct {
    // The product's name in the kit's configuration, e.g. "item_dia_0".
    std::string name;
    // The store's price text.
    std::string price;
    // The store receipt of a purchase and the store's signature of it (empty outside a purchase).
    std::string receipt;
    std::string signature;
};

}  // namespace platform
