#pragma once
// Diamond purchases from the store to the game server's credit. It is the purchase kit's listener for the
// whole run, so a purchase that completes after the diamond shop closed is not lost: every completed
// receipt goes into the stored settings first and leaves them only when "BuyStone" has answered without
// an error or with the server's answer that it credited the receipt before (no error to the player: no
// alert, and its credit comes with a status request); any other refusal keeps it and the scene's error
// watch shows it. Receipts still there are sent again once a session exists (resumePending, at
// every screen made and at the shop's opening). A kept receipt the server refuses is sent once per run,
// so it does not hold back those kept after it; one whose exchange failed is sent again at the next
// resume. A purchase the store delivers with none under way (again, at a start after the app went) is
// kept as the pack it names. One purchase at a time; the pack is fixed when the purchase starts and the
// kit's answer must name its product. The credit is the reply's own diamond counts, merged into the
// player record, with sound 24. A singleton created on first use and never destroyed while the game runs
// (destroyInstance is for tests); main thread only.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/PurchaseListener.h"

class ServerApiCalls;

class PurchaseLedger : public platform::PurchaseListener {
public:
    static constexpr const char* kStoreKey = "pending_diamond_receipts";
    static constexpr const char* kUnreadableKey = "pending_diamond_receipts_unreadable";
    static constexpr const char* kProductPrefix = "item_dia_";
    static constexpr int kCreditSound = 24;
    // The server's answer for a receipt it credited before: the one refusal after which it is dropped.
    // Any other (35 for an unknown pack, a receipt it cannot take now, ...) keeps it.
    static constexpr int kUsedReceiptCode = 36;
    static constexpr int kPollPriority = -1000;

    // A completed store purchase the server has not confirmed yet.
    struct Receipt {
        int row = 0;
        int yen = 0;
        std::string product;
        std::string receipt;
        std::string signature;
    };

    static PurchaseLedger* getInstance();
    // Tests only: drops the ledger (unregistering it from the kit), as a restart would.
    static void destroyInstance();

    // The product name of pack `row`.
    static std::string productName(int row);
    // The pack row a product name stands for; -1 for a name of another form.
    static int rowOf(const std::string& product);

    // Registers with the kit and switches on its user-side verification.
    void attach();
    // Starts the store purchase of pack `row` costing `yen`; false (nothing asked of the store) while a
    // purchase is under way.
    bool purchase(int row, int yen);
    // From the start of a purchase until its receipt is answered by the server or the store gave up.
    bool isBusy() const { return inStore_ || sending_; }
    // The receipts kept, oldest first.
    std::vector<Receipt> pending() const;
    // Yen of the kept receipts: spent already, although the server does not count them yet.
    int64_t pendingYen() const;
    // Sends the kept receipts not sent yet this run (or whose exchange failed), oldest first; nothing before
    // a session exists.
    void resumePending();

    void onInitialized(bool ok) override;
    void onSuccess(const platform::PurchaseProduct& product) override;
    void onFailure(const platform::PurchaseProduct& product, const std::string& message) override;
    void onCanceled(const platform::PurchaseProduct& product) override;
    void onRestored(const platform::PurchaseProduct& product) override;
    void onProductRequestSuccess(const std::vector<platform::PurchaseProduct>& products) override;
    void onProductRequestFailure(const std::string& message) override;
    void onRestoreComplete(bool ok, const std::string& message) override;

    PurchaseLedger(const PurchaseLedger&) = delete;
    PurchaseLedger& operator=(const PurchaseLedger&) = delete;

private:
    PurchaseLedger() = default;
    ~PurchaseLedger() override;

    void store(const std::vector<Receipt>& receipts);
    void forget(const std::string& receipt);
    // Sends the oldest kept receipt not sent yet this run once the command layer is idle, then waits for
    // its answer.
    void sendNext();
    bool nextUnsent(Receipt& out) const;
    void poll();
    // Takes the answer that the receipt was credited before off the client's error list; false when
    // there is none.
    static bool takeCreditedAnswer(ServerApiCalls* api);
    // Merges the members of its own command's reply into the player record, and only those.
    static void takeOwnReply(ServerApiCalls* api);
    void startPolling();
    void stopPolling();

    bool inStore_ = false;
    bool sending_ = false;
    bool polling_ = false;
    // A status request after a receipt refused as taken already is on its way.
    bool refreshing_ = false;
    // The receipts sent this run and refused or on their way: each is tried once per run; one whose
    // exchange failed leaves it, to be tried again.
    std::set<std::string> sentThisRun_;
    int storeRow_ = 0;
    int storeYen_ = 0;
    std::string storeProduct_;
    // The receipt in flight and the failure count of the command layer when it was sent.
    std::string sentReceipt_;
    uint32_t failuresBefore_ = 0;
    uint32_t outcomesBefore_ = 0;
};
