/*
 * Exercises the stamina popup through a refill paid with a diamond, a refused payment, and a trip
 * to the diamond shop with no diamonds held. open() gives the server account and the client record
 * the same diamonds and stamina and clears the request log before the popup is shown over a world
 * screen, so commands() then holds what the popup sent. The refill tests check the client record
 * and the server account once the replies are in.
 */
#include <gtest/gtest.h>

#include "Util/JsonConverter.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "shop/ShopDiamondLayer.h"
#include "shop/StaminaLayer.h"
#include "ui/DialogLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

constexpr int kFadeFrames = 40;

class StaminaLayerTest : public UiServerTest {
protected:
    // Logged in on a town-side screen with those diamonds and stamina 10 of 50 on both sides; the popup
    // shown over it.
    StaminaLayer* open(int freeStones, int paidStones) {
        launch();
        createAccount();
        account([=](loopback::Account& a) {
            a.freeStone = freeStones;
            a.paymentStone = paidStones;
            a.stamina = 10;
            a.maxStamina = 50;
        });
        setInfo({{"free_stone", freeStones},
                 {"payment_stone", paidStones},
                 {"stamina", 10},
                 {"max_stamina", 50}});
        scene_ = showWorld();
        if (scene_ == nullptr) return nullptr;
        server_->clearRequests();
        StaminaLayer* popup = engine::createAutoreleased<StaminaLayer>();
        if (popup == nullptr) return nullptr;
        scene_->addChildUi(popup);
        popup->setIsActive(true);
        driver().step(kFadeFrames);
        // The RefPtr keeps the popup alive after it leaves the scene, so gone() can still read its
        // parent. gone() needs an open() that succeeded.
        popup_ = popup;
        return popup;
    }
    static std::string picture(const engine::MenuItemImage* item) {
        // A null item, or a normal image that is not a Sprite, gives "(none)". A name such as
        // "res/texture/a.png" comes back as "texture/a.png".
        auto* sprite = item ? dynamic_cast<engine::Sprite*>(item->getNormalImage()) : nullptr;
        if (sprite == nullptr) return "(none)";
        // The package path the picture was asked for, without the folder it was found in.
        const std::string name = sprite->getResourceName();
        const size_t at = name.rfind("texture/");
        return at == std::string::npos ? name : name.substr(at);
    }
    // Adds free and paid diamonds, so a test need not say which kind a refill is charged to.
    static int held() { return info()["free_stone"].asInt() + info()["payment_stone"].asInt(); }
    bool gone() const { return popup_->getParent() == nullptr; }

    WorldProbe* scene_ = nullptr;
    engine::RefPtr<StaminaLayer> popup_;
};

TEST_F(StaminaLayerTest, YesRefillsThroughTheServerForOneDiamond) {
    StaminaLayer* popup = open(3, 2);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(picture(popup->getYesButton()), StaminaLayer::kButton);
    ASSERT_NE(popup->getPriceLabel(), nullptr);
    EXPECT_EQ(popup->getPriceLabel()->getString(), "魔法石x1 必要");
    tap(popup->getYesButton());
    // The second tap comes while the first refill is under way and must not start another: 3 + 2
    // diamonds go to 4, not to 3.
    tap(popup->getYesButton());
    ASSERT_TRUE(waitUntil([popup] { return !popup->isRefillUnderWay(); }));
    ASSERT_TRUE(waitIdle());
    driver().step(kFadeFrames);
    // The two commands are compared unsorted, because the payment has to go out before the stamina
    // result.
    EXPECT_EQ(commands(), (Strings{"UseStone", "SendStaminaResult"})) << "one refill for two taps";
    EXPECT_EQ(held(), 4);
    EXPECT_EQ(info()["stamina"].asInt(), 50);
    account([](loopback::Account& a) {
        EXPECT_EQ(a.stones(), 4);
        EXPECT_EQ(a.stamina, 50);
    });
    EXPECT_TRUE(gone());
}

TEST_F(StaminaLayerTest, ARefusedRefillChangesNothingAndTheNoButtonCloses) {
    StaminaLayer* popup = open(3, 2);
    ASSERT_NE(popup, nullptr);
    fault("UseStone:result=37,times=1");
    tap(popup->getYesButton());
    ASSERT_TRUE(waitUntil([popup] { return !popup->isRefillUnderWay(); }));
    ASSERT_TRUE(waitIdle());
    driver().step(2);
    EXPECT_EQ(commands(), Strings{"UseStone"}) << "no refill without the payment";
    EXPECT_EQ(held(), 5);
    EXPECT_EQ(info()["stamina"].asInt(), 10);
    account([](loopback::Account& a) { EXPECT_EQ(a.stamina, 10); });
    EXPECT_FALSE(gone()) << "the popup stays for another try";
    DialogLayer* alert = nullptr;
    // The alert hangs on the scene and not on the popup, so it is looked for among the scene's
    // children. It is closed before the no button is tried.
    for (engine::Node* child : scene_->getChildren()) {
        if (auto* dialog = dynamic_cast<DialogLayer*>(child)) alert = dialog;
    }
    ASSERT_NE(alert, nullptr) << "the refusal is reported";
    tapButton(alert->getButtons().at(0));
    driver().step(kFadeFrames);
    tap(popup->getNoButton());
    driver().step(kFadeFrames);
    EXPECT_TRUE(gone());
}

TEST_F(StaminaLayerTest, WithoutDiamondsYesIsGreyAndDoesNothingAndTheShopOpensTheDiamondShop) {
    StaminaLayer* popup = open(0, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(picture(popup->getYesButton()), StaminaLayer::kGrayButton);
    tap(popup->getYesButton());
    driver().step(10);
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(gone());
    EXPECT_EQ(held(), 0);

    tap(popup->getShopButton());
    ASSERT_NE(popup->getDiamondShop(), nullptr);
    EXPECT_EQ(held(), 0) << "no diamonds out of nothing";
    // Diamonds bought meanwhile: once the shop has closed, yes shows they are held.
    setInfo({{"free_stone", 10}});
    auto* shop = dynamic_cast<ShopDiamondLayer*>(popup->getDiamondShop());
    ASSERT_NE(shop, nullptr);
    driver().step(kFadeFrames);
    // The notice may or may not be up, so it is dismissed just when present, before the close
    // button is tapped.
    if (shop->getLimitNotice()) {
        tapButton(shop->getNoticeOkButton());
        driver().step(kFadeFrames);
    }
    tapButton(shop->getCloseButton());
    driver().step(kFadeFrames);
    EXPECT_EQ(popup->getDiamondShop(), nullptr);
    // With 10 free and 0 paid diamonds now in the record, the yes button is back to its normal
    // picture.
    EXPECT_EQ(picture(popup->getYesButton()), StaminaLayer::kButton);
}

}  // namespace
}  // namespace uitest
