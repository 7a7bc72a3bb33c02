/*
 * Plays a store from a script: purchase() picks an outcome, prepares the product to report and
 * posts the result. All of a result is fixed at the call; the posted callback only delivers it or
 * counts it as dropped.
 */
#include "platform/fake/FakePurchaseKit.h"

#include "engine/base/Log.h"

namespace platform {

FakePurchaseKit::FakePurchaseKit(CallJournal& journal) : journal_(journal) {}

// Names count from zero, so a count of 2 gives item_dia_0 and item_dia_1; zero or less gives an
// empty list.
std::vector<PurchaseProduct> FakePurchaseKit::diamondPacks(int count) {
    std::vector<PurchaseProduct> packs;
    for (int i = 0; i < count; ++i)
        packs.push_back(PurchaseProduct{"item_dia_" + std::to_string(i), "", "", ""});
    return packs;
}

void FakePurchaseKit::init() {
    journal_.record("purchase", "init");
    // The result is copied now, so changing it before the frame passes does not alter this answer.
    listener_.deliver(1, alive_, [ok = initResult_](PurchaseListener& l) { l.onInitialized(ok); });
}

void FakePurchaseKit::setListener(PurchaseListener* listener) {
    journal_.record("purchase", "setListener");
    listener_.set(listener);
}

void FakePurchaseKit::removeListener(PurchaseListener* listener) {
    journal_.record("purchase", "removeListener");
    listener_.remove(listener);
}

void FakePurchaseKit::setUserSideVerification(bool on) {
    journal_.record("purchase", "setUserSideVerification", {on ? "true" : "false"});
    userSideVerification_ = on;
}

// Points into products_, so the result holds only until that list changes. With duplicate names
// the first wins.
const PurchaseProduct* FakePurchaseKit::findProduct(const std::string& name) const {
    for (const auto& product : products_) {
        if (product.name == name) return &product;
    }
    return nullptr;
}

void FakePurchaseKit::purchase(const std::string& name) {
    journal_.record("purchase", "purchase", {name});
    // Counts failed, cancelled and unknown purchases too, so generated order numbers can have
    // gaps: if purchase 4 fails, the next success carries 5.
    const int number = ++purchases_;
    const PurchaseProduct* known = findProduct(name);
    // An unknown name takes no scripted answer, which leaves the script in step with purchases of
    // known products.
    PurchaseAnswer answer = known ? purchaseAnswers_.next() : PurchaseAnswer::fail("unknown product");
    // A copy, so the receipt and signature set below do not end up in the product list.
    PurchaseProduct product = known ? *known : PurchaseProduct{name, "", "", ""};
    if (answer.outcome == PurchaseAnswer::Outcome::Succeed) {
        // A scripted receipt wins. Otherwise one is built: purchase 3 of item_dia_0 with the
        // prefix P gives orderId P3 and productId item_dia_0.
        product.receipt = answer.receipt.empty() ? "{\"orderId\":\"" + orderPrefix_ + std::to_string(number) +
                                                       "\",\"productId\":\"" + name + "\"}"
                                                 : answer.receipt;
        product.signature =
            answer.signature.empty() ? "fake-signature-" + std::to_string(number) : answer.signature;
    }
    FrameDelay::post(
        answer.frames, alive_,
        [this, ticket = listener_.ticket(), answer = std::move(answer), product = std::move(product)] {
            // Resolved at delivery, because the listener may have been removed while the answer
            // was pending.
            PurchaseListener* listener = listener_.resolve(ticket);
            if (listener == nullptr) {
                // The count lets a lost result be noticed, as no listener hears of it.
                ++droppedResults_;
                engine::log("purchase kit: result of %s dropped, its listener is gone", product.name.c_str());
                return;
            }
            switch (answer.outcome) {
                case PurchaseAnswer::Outcome::Succeed:
                    listener->onSuccess(product);
                    break;
                case PurchaseAnswer::Outcome::Fail:
                    listener->onFailure(product, answer.message);
                    break;
                case PurchaseAnswer::Outcome::Cancel:
                    listener->onCanceled(product);
                    break;
            }
        });
}

}  // namespace platform
