#pragma once
// A scriptable purchase kit for tests. Each purchase takes the next scripted answer: success with a
// receipt and signature, failure, cancellation, after any number of frames, or never. A result whose
// listener has been removed or replaced meanwhile is dropped (counted, never delivered). Journals
// "purchase.<operation>". Owned by FakePlatform; main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/AnswerScript.h"
#include "platform/CallJournal.h"
#include "platform/FrameDelay.h"
#include "platform/ListenerSlot.h"
#include "platform/PurchaseKit.h"

namespace platform {

struct PurchaseAnswer {
    enum class Outcome { Succeed, Fail, Cancel };
    Outcome outcome = Outcome::Succeed;
    int frames = 1;
    // Success: the store receipt and signature; empty ones are made up per purchase.
    std::string receipt;
    std::string signature;
    // Failure: the kit's message.
    std::string message = "purchase failed";

    static PurchaseAnswer succeed(int frames = 1) { return make(Outcome::Succeed, frames); }
    static PurchaseAnswer fail(std::string message, int frames = 1) {
        PurchaseAnswer answer = make(Outcome::Fail, frames);
        answer.message = std::move(message);
        return answer;
    }
    static PurchaseAnswer cancel(int frames = 1) { return make(Outcome::Cancel, frames); }
    static PurchaseAnswer never() { return make(Outcome::Succeed, FrameDelay::kNever); }

private:
    static PurchaseAnswer make(Outcome outcome, int frames) {
        PurchaseAnswer answer;
        answer.outcome = outcome;
        answer.frames = frames;
        return answer;
    }
};

class FakePurchaseKit : public PurchaseKit {
public:
    explicit FakePurchaseKit(CallJournal& journal);

    // Products named "item_dia_0" to "item_dia_<count - 1>".
    static std::vector<PurchaseProduct> diamondPacks(int count);

    void setProducts(std::vector<PurchaseProduct> products) { products_ = std::move(products); }
    AnswerScript<PurchaseAnswer>& purchaseAnswers() { return purchaseAnswers_; }
    void setInitResult(bool ok) { initResult_ = ok; }
    // The start of the order ids of made-up receipts (then the purchase's number): a kit that lives
    // beside others against one server (a road's device) gives its own, so no receipt comes twice.
    void setOrderPrefix(std::string prefix) { orderPrefix_ = std::move(prefix); }

    PurchaseListener* listener() const { return listener_.current(); }
    bool userSideVerification() const { return userSideVerification_; }
    // Results that were due to a listener that had gone.
    int droppedResults() const { return droppedResults_; }

    void init() override;
    void setListener(PurchaseListener* listener) override;
    void removeListener(PurchaseListener* listener) override;
    void setUserSideVerification(bool on) override;
    std::vector<PurchaseProduct> getProducts() const override { return products_; }
    void purchase(const std::string& name) override;

private:
    const PurchaseProduct* findProduct(const std::string& name) const;

    CallJournal& journal_;
    std::vector<PurchaseProduct> products_ = diamondPacks(6);
    AnswerScript<PurchaseAnswer> purchaseAnswers_;
    ListenerSlot<PurchaseListener> listener_;
    bool initResult_ = true;
    bool userSideVerification_ = false;
    int purchases_ = 0;
    std::string orderPrefix_ = "fake-order-";
    int droppedResults_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
