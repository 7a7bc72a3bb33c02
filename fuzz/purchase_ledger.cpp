// The stored receipts of diamond purchases on hostile bytes: reading them never crashes, every receipt
// read has a pack row of 0 or more and a receipt text, and the yen they add up to is their sum.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "WritableFolder.h"
#include "engine/system/UserDefault.h"
#include "shop/PurchaseLedger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzWritableFolder();
    const std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    engine::UserDefault::getInstance()->setStringForKey(PurchaseLedger::kStoreKey, text);
    PurchaseLedger* ledger = PurchaseLedger::getInstance();
    int64_t yen = 0;
    for (const PurchaseLedger::Receipt& r : ledger->pending()) {
        if (r.row < 0 || r.receipt.empty()) std::abort();
        PurchaseLedger::rowOf(r.product);
        yen += r.yen;
    }
    if (ledger->pendingYen() != yen) std::abort();
    return 0;
}
