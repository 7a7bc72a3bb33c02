// The stored receipts of diamond purchases on hostile bytes: reading them never crashes, every receipt
// read has a pack row of 0 or more and a receipt text, and the yen they add up to is their sum.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UserDefault.h"
#include "shop/PurchaseLedger.h"

namespace {

void setUp() {
    static const bool done = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvessa-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        engine::setLogQuiet(true);
        engine::FileUtils::getInstance()->setWritablePath(pattern);
        std::atexit([] {
            engine::UserDefault::destroyInstance();
            std::error_code ignored;
            std::filesystem::remove_all(engine::FileUtils::getInstance()->getWritablePath(), ignored);
        });
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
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
