#pragma once
// The diamond shop popup: the packs of master table 8 with their amount and price, the two legal notices
// as web pages, the spending-limit notice when the player's age has a limit, and the purchase of a pack
// through the purchase ledger (which outlives the popup, so a purchase is never lost with it). The
// opener makes it with engine::createAutoreleased<ShopDiamondLayer>(), adds it to a layer (which owns
// it) and sets closeCallback, which runs with the popup as its closing starts. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Util/WebViewLayer.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "ui/ModalLayer.h"

class ShopDiamondLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 51;
    static constexpr int kCloseButtonScreen = 53;
    static constexpr int kNoticeButtonScreen = 118;
    static constexpr int kPackRowScreen = 58;
    static constexpr int kPriceButtonScreen = 3;
    static constexpr int kLimitNoticeScreen = 140;
    static constexpr int kOkButtonScreen = 8;
    static constexpr int kFrameRow = 3;
    static constexpr int kLimitNoticeRow = 2;
    static constexpr int kListNode = 2;
    static constexpr int kNoticeNode = 3;
    static constexpr int kCloseButtonNode = 5;
    static constexpr int kButtonSound = 56;
    static constexpr int kPackTable = 8;
    static constexpr int kListTextRow = 5;
    static constexpr int kLimitTextRow = 53;
    static constexpr int kPackIcon = 127;
    static constexpr int kFirstNoticeUrl = 5;
    static constexpr int kAlertOverLimit = 2;
    static constexpr float kRowWidth = 612.0f;
    static constexpr float kRowHeight = 154.0f;
    static constexpr float kListHeight = 740.0f;
    static constexpr const char* kLimitTablePath = "csv/iapLimitTable.csv";
    static constexpr const char* kBonusTablePath = "csv/freeDiamondTable.csv";

    ShopDiamondLayer() = default;
    ~ShopDiamondLayer() override;
    bool init() override;
    std::string getDescription() const override { return "ShopDiamondLayer"; }

    // The window plays its closing part, closeCallback runs with the popup, the close sound plays; the
    // popup removes itself when the animation ends.
    void closePop();
    void showWebView(int index);
    void showList();
    void showIapInfo();
    // Starts the purchase of the selected pack, or shows the limit alert.
    void shopSelect();
    void showIapAlert();

    // Thousands commas, every character counted (a leading minus sign too).
    static std::string setCommaNumeric(const std::string& text);
    int getDiamondValue(int row) const;
    int getYenValue(int row) const;
    int getFreeDiamondId(int row) const;
    int getFreeDiamond(int position) const;
    // The monthly limit in yen for that age, 0 for none; fails closed (see IapLimit).
    int getIapLimitMoney(int age) const;
    // Whether `price` yen stay within the limit, counting this month's spending and the receipts the
    // server has not confirmed yet.
    bool checkIapLimitMoney(int age, int price) const;

    BaseUI* getFrame() const { return frame; }
    BaseUI* getCloseButton() const { return closeButton; }
    BaseUI* getNoticeButton(int i) const { return i == 0 || i == 1 ? noticeButtons[i] : nullptr; }
    const std::vector<BaseUI*>& getPriceButtons() const { return priceButtons; }
    BaseUI* getLimitNotice() const { return limitNotice; }
    BaseUI* getNoticeOkButton() const { return noticeOkButton; }
    WebViewLayer* getWebView() const { return webView.get(); }
    int getAge() const { return age; }
    int getSelectedPack() const { return selectedPack; }

private:
    // The "now_money" of the player record plus the yen of unconfirmed receipts.
    int64_t spentThisMonth() const;
    int packValue(int row, const char* column) const;
    // The popup's shared held flag: onPress runs when no button is held and may refuse the hold; holds
    // tells whether the held button is this one; onTap runs on its tap.
    void bindButton(BaseUI* ui, const std::function<bool()>& onPress, const std::function<bool()>& holds,
                    const std::function<void()>& onTap);

    BaseUI* frame = nullptr;
    BaseUI* closeButton = nullptr;
    std::vector<BaseUI*> priceButtons;
    int selectedPack = 0;
    int heldNoticeButton = 0;
    bool isButtonHeld = false;
    int age = 0;
    engine::VariantList packTable;
    engine::VariantList limitTable;
    engine::VariantList bonusTable;
    BaseUI* noticeButtons[2] = {nullptr, nullptr};
    std::string noticeLabels[2] = {"資金決済法に基づく表記", "特定商取引法の表記"};
    std::string noticeUrls[2];
    BaseUI* limitNotice = nullptr;
    BaseUI* noticeOkButton = nullptr;
    engine::RefPtr<WebViewLayer> webView;
};
