#pragma once
// The stamina recovery popup: over a background picture, a title, a question and the price of one
// diamond, with yes (refill for one diamond), no (close) and shop. The refill goes to the server:
// "UseStone" for the recovery and, only once that is accepted, "SendStaminaResult" paid with diamonds;
// the diamonds and the stamina shown are their replies'. The shop button opens the diamond shop, and once
// that closes the yes button shows whether diamonds are held. The opener adds it to a scene and shows it with
// setIsActive(true); it then belongs to that scene and removes itself when it closes. Main thread only.
#include <cstdint>
#include <string>

#include "engine/base/RefPtr.h"
#include "ui/ModalLayer.h"

namespace engine {
class Label;
class MenuItemImage;
}  // namespace engine

class StaminaLayer : public ModalLayer {
public:
    static constexpr int kBackGroundZ = -1160;
    static constexpr int kRecoveryUse = 2;
    static constexpr int kStaminaRecovery = 1;
    static constexpr int kPaidWithDiamonds = 1;
    static constexpr int kPrice = 1;
    static constexpr float kFontSize = 48.0f;
    static constexpr const char* kBackGround = "texture/dungeonScene/continue/continue_background.png";
    static constexpr const char* kButton = "texture/dungeonScene/continue/continue_button.png";
    static constexpr const char* kButtonOff = "texture/dungeonScene/continue/continue_button_off.png";
    static constexpr const char* kGrayButton = "texture/dungeonScene/continue/continue_button_gray.png";
    static constexpr const char* kGrayButtonOff =
        "texture/dungeonScene/continue/continue_button_gray_off.png";

    StaminaLayer() = default;
    ~StaminaLayer() override;
    bool init() override;
    std::string getDescription() const override { return "StaminaLayer"; }
    void update(float dt) override;

    void yesCallback(engine::Ref* sender);
    void noCallback(engine::Ref* sender);
    void shopCallback(engine::Ref* sender);

    engine::MenuItemImage* getYesButton() const { return yesButton; }
    engine::MenuItemImage* getNoButton() const { return noButton; }
    engine::MenuItemImage* getShopButton() const { return shopButton; }
    engine::Label* getPriceLabel() const { return priceLabel; }
    ModalLayer* getDiamondShop() const { return diamondShop.get(); }
    bool isRefillUnderWay() const { return refill != Refill::None; }

private:
    // Each step waits for the command layer to be idle, so the failure count tells how its command ended.
    enum class Refill { None, Waiting, Paying, Refilling };

    // The yes button's normal picture: the plain one while diamonds are held, the grey one otherwise.
    void showYesPicture();

    engine::MenuItemImage* yesButton = nullptr;
    engine::Label* priceLabel = nullptr;
    engine::MenuItemImage* noButton = nullptr;
    engine::MenuItemImage* shopButton = nullptr;
    engine::RefPtr<ModalLayer> diamondShop;
    Refill refill = Refill::None;
    uint32_t failuresBefore = 0;
};
