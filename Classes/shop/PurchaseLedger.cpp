#include "shop/PurchaseLedger.h"

#include <algorithm>

#include "Util/JsonConverter.h"
#include "Util/Kob_SoundManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/system/UserDefault.h"
#include "net/ServerApiCalls.h"
#include "platform/Platform.h"
#include "platform/PurchaseKit.h"
#include "shop/ShopDiamondLayer.h"

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

PurchaseLedger* instance = nullptr;

constexpr const char* kReceiptsMember = "receipts";

// The yen of pack `row` in the pack table; 0 when there is no such row.
int packYen(int row) {
    const engine::VariantList& packs =
        MasterDataManager::getInstance()->getMasterTable(ShopDiamondLayer::kPackTable);
    if (row < 0 || row >= static_cast<int>(packs.size()) ||
        packs[static_cast<size_t>(row)].getType() != Variant::Type::MAP)
        return 0;
    return valueOf(packs[static_cast<size_t>(row)].asVariantMap(), "yen").asInt();
}

// The stored list; false when the stored text is not one (it is then left as it is).
bool readStore(std::vector<PurchaseLedger::Receipt>& out) {
    out.clear();
    const std::string text = engine::UserDefault::getInstance()->getStringForKey(PurchaseLedger::kStoreKey);
    if (text.empty()) return true;
    const VariantMap root = JsonConverter::getInstance()->convertToValueMap(text.c_str());
    const Variant& list = valueOf(root, kReceiptsMember);
    if (list.getType() != Variant::Type::VECTOR) return false;
    for (const Variant& entry : list.asVariantList()) {
        if (entry.getType() != Variant::Type::MAP) continue;
        const VariantMap& m = entry.asVariantMap();
        PurchaseLedger::Receipt r;
        r.row = valueOf(m, "row").asInt();
        r.yen = valueOf(m, "yen").asInt();
        r.product = valueOf(m, "product").asString();
        r.receipt = valueOf(m, "receipt").asString();
        r.signature = valueOf(m, "signature").asString();
        if (r.row >= 0 && !r.receipt.empty()) out.push_back(std::move(r));
    }
    return true;
}

}  // namespace

PurchaseLedger* PurchaseLedger::getInstance() {
    if (instance == nullptr) instance = new PurchaseLedger();
    return instance;
}

void PurchaseLedger::destroyInstance() {
    delete instance;
    instance = nullptr;
}

PurchaseLedger::~PurchaseLedger() {
    stopPolling();
    platform::Platform::purchaseKit().removeListener(this);
}

std::string PurchaseLedger::productName(int row) {
    return kProductPrefix + std::to_string(row);
}

int PurchaseLedger::rowOf(const std::string& product) {
    const std::string prefix = kProductPrefix;
    if (product.size() <= prefix.size() || product.size() > prefix.size() + 4 ||
        product.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int row = 0;
    for (size_t i = prefix.size(); i < product.size(); ++i) {
        if (product[i] < '0' || product[i] > '9') return -1;
        row = row * 10 + (product[i] - '0');
    }
    return row;
}

void PurchaseLedger::attach() {
    platform::PurchaseKit& kit = platform::Platform::purchaseKit();
    kit.setListener(this);
    kit.setUserSideVerification(true);
}

bool PurchaseLedger::purchase(int row, int yen) {
    if (isBusy() || row < 0) return false;
    attach();
    inStore_ = true;
    storeRow_ = row;
    storeYen_ = yen;
    storeProduct_ = productName(row);
    platform::Platform::purchaseKit().purchase(storeProduct_);
    return true;
}

std::vector<PurchaseLedger::Receipt> PurchaseLedger::pending() const {
    std::vector<Receipt> receipts;
    readStore(receipts);
    return receipts;
}

int64_t PurchaseLedger::pendingYen() const {
    int64_t yen = 0;
    for (const Receipt& r : pending()) yen += r.yen;
    return yen;
}

void PurchaseLedger::store(const std::vector<Receipt>& receipts) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    std::vector<Receipt> current;
    if (!readStore(current)) {
        // Never write over what could not be read: it may hold a receipt.
        engine::log("purchase: the stored receipts could not be read; kept aside");
        settings->setStringForKey(kUnreadableKey, settings->getStringForKey(kStoreKey));
    }
    if (receipts.empty()) {
        settings->deleteValueForKey(kStoreKey);
        return;
    }
    VariantList list;
    for (const Receipt& r : receipts) {
        list.emplace_back(VariantMap{{"row", r.row},
                                     {"yen", r.yen},
                                     {"product", r.product},
                                     {"receipt", r.receipt},
                                     {"signature", r.signature}});
    }
    settings->setStringForKey(
        kStoreKey, JsonConverter::getInstance()->createToJsonData(VariantMap{{kReceiptsMember, list}}));
}

void PurchaseLedger::resumePending() {
    if (ServerApiCalls::getInstance()->getSessionId().empty()) return;
    if (!pending().empty()) sendNext();
}

bool PurchaseLedger::nextUnsent(Receipt& out) const {
    for (Receipt& r : pending()) {
        if (sentThisRun_.count(r.receipt) != 0) continue;
        out = std::move(r);
        return true;
    }
    return false;
}

void PurchaseLedger::sendNext() {
    if (sending_) return;
    Receipt next;
    if (!nextUnsent(next)) return;
    sending_ = true;
    sentReceipt_.clear();
    startPolling();
}

void PurchaseLedger::startPolling() {
    if (polling_) return;
    polling_ = true;
    // Before the scenes' updates, so the answer is seen here before a scene's error watch sees it.
    engine::Director::getInstance()->getScheduler()->scheduleUpdateFunc([this](float) { poll(); }, this,
                                                                        nullptr, kPollPriority, false);
}

void PurchaseLedger::stopPolling() {
    if (!polling_) return;
    polling_ = false;
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void PurchaseLedger::poll() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    if (refreshing_) {
        // The status after a receipt the server had already credited.
        refreshing_ = false;
        takeOwnReply(api);
    } else if (sentReceipt_.empty()) {
        // Sent alone, so the failure count tells how this command ended.
        Receipt next;
        if (!nextUnsent(next) || api->getSessionId().empty()) {
            sending_ = false;
            stopPolling();
            return;
        }
        sentThisRun_.insert(next.receipt);
        sentReceipt_ = next.receipt;
        failuresBefore_ = api->failedCount;
        outcomesBefore_ = api->answeredCount + api->failedCount;
        // Idle, so the code left after the answer is this command's own when it is the only outcome.
        api->resetApiResultCode();
        api->serverApi_BuyStone_Android(next.row + 1, next.receipt, next.signature);
        return;
    } else {
        const std::string answered = std::exchange(sentReceipt_, std::string());
        const bool alone = api->answeredCount + api->failedCount - outcomesBefore_ == 1;
        if (api->failedCount == failuresBefore_) {
            forget(answered);
            // The reply carries the player's diamond counts with the pack in them.
            takeOwnReply(api);
            Kob_SoundManager::PlaySound(kCreditSound);
        } else if (takeCreditedAnswer(api)) {
            // Credited by an earlier BuyStone whose reply was lost: kept no longer, and the status
            // brings the diamonds the record missed. Nothing went wrong for the player, so its answer
            // was taken off the error list before a scene's watch shows it.
            engine::log("purchase: the server had credited the receipt already; it is dropped");
            forget(answered);
            if (alone) api->resetApiResultCode();
            refreshing_ = true;
            api->serverApi_GetPlayerStatus();
            return;
        } else if (alone && api->apiResultCode != 0) {
            // The scene's error watch tells the player; the receipt waits for the next start.
            engine::log("purchase: BuyStone was refused (%d); the receipt is kept for the next start",
                        static_cast<int>(api->apiResultCode));
        } else {
            // No answer came through: sent again at the next screen or shop opening of this run. The
            // scene's error watch tells the player the exchange failed.
            engine::log("purchase: BuyStone had no answer; the receipt is kept and sent again");
            sentThisRun_.erase(answered);
            sending_ = false;
            stopPolling();
            return;
        }
    }
    // Polling goes on while receipts wait to be sent: the next frame sends the next one. Stopping and
    // scheduling again from inside this update would disturb the scheduler's walk.
    Receipt next;
    if (!nextUnsent(next)) {
        sending_ = false;
        stopPolling();
    }
}

void PurchaseLedger::takeOwnReply(ServerApiCalls* api) {
    // BuyStone and the status read bring the user information and the purchases. A screen's command may
    // have been answered in the same wait (the world loading's steps go out while a receipt is sent
    // again): what it brought stays for that screen, which would otherwise wait for it for ever.
    PlayerManager::getInstance()->mergeResultData(api->takeResultMembers({"user_info", "purchase_info"}));
}

bool PurchaseLedger::takeCreditedAnswer(ServerApiCalls* api) {
    // Only BuyStone answers this code, and one BuyStone is out at a time: the entry is this one's.
    auto& errors = api->connectResultData;
    const auto found = std::find_if(
        errors.begin(), errors.end(),
        [](const ServerApiCalls::ConnectResultData& e) { return e.resultCode == kUsedReceiptCode; });
    if (found == errors.end()) return false;
    errors.erase(found);
    return true;
}

void PurchaseLedger::onInitialized(bool) {}

void PurchaseLedger::forget(const std::string& receipt) {
    std::vector<Receipt> receipts = pending();
    std::erase_if(receipts, [&receipt](const Receipt& r) { return r.receipt == receipt; });
    store(receipts);
}

void PurchaseLedger::onSuccess(const platform::PurchaseProduct& product) {
    // The store delivers a purchase again at the next start when the app went before it was taken:
    // paid for, so it is kept like one asked for now, as the pack its product names.
    const bool asked = inStore_;
    inStore_ = false;
    if (product.receipt.empty()) {
        engine::log("purchase: the store's answer for %s holds no receipt", product.name.c_str());
        return;
    }
    std::vector<Receipt> receipts = pending();
    for (const Receipt& r : receipts) {
        if (r.receipt == product.receipt) {
            engine::log("purchase: the receipt for %s is kept already", product.name.c_str());
            sendNext();
            return;
        }
    }
    Receipt bought{storeRow_, storeYen_, product.name, product.receipt, product.signature};
    if (!asked) {
        bought.row = rowOf(product.name);
        engine::log("purchase: %s arrived with no purchase under way; it is kept", product.name.c_str());
        if (bought.row < 0) return;
        bought.yen = packYen(bought.row);
    } else if (product.name != storeProduct_) {
        // The store sold another product than the one asked for: its receipt is reported as that pack.
        const int row = rowOf(product.name);
        engine::log("purchase: the store answered %s for %s", product.name.c_str(), storeProduct_.c_str());
        if (row < 0) {
            return;
        }
        bought.row = row;
        bought.yen = 0;
    }
    receipts.push_back(std::move(bought));
    store(receipts);
    sendNext();
}

void PurchaseLedger::onFailure(const platform::PurchaseProduct& product, const std::string& message) {
    if (!inStore_ || product.name != storeProduct_) return;
    inStore_ = false;
    engine::log("purchase: %s failed: %s", product.name.c_str(), message.c_str());
}

void PurchaseLedger::onCanceled(const platform::PurchaseProduct& product) {
    if (!inStore_ || product.name != storeProduct_) return;
    inStore_ = false;
}

void PurchaseLedger::onRestored(const platform::PurchaseProduct&) {}
void PurchaseLedger::onProductRequestSuccess(const std::vector<platform::PurchaseProduct>&) {}
void PurchaseLedger::onProductRequestFailure(const std::string&) {}
void PurchaseLedger::onRestoreComplete(bool, const std::string&) {}
