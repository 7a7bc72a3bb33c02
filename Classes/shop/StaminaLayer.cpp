/*
 * Runs the refill popup as a small state machine on top of a fixed layout of one picture, three
 * buttons and six text lines. init builds the nodes and schedules update; yesCallback only moves
 * refill from None to Waiting, and update then sends the two server commands one at a time. While
 * refill is not None the yes, no and shop callbacks all return at once, so nothing closes the
 * layer or opens the shop between the commands. A failure puts refill back to None, and success
 * copies the replies into the player data before closing.
 */
#include "shop/StaminaLayer.h"

#include "data/DiamondTotal.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "net/ServerApiCalls.h"
#include "ui/ScenePopups.h"

using engine::valueOf;

namespace {

// With no player loaded the count is 0, so the yes button is built grey and yesCallback refuses to
// start.
int64_t held() {
    Player* p = PlayerManager::getInstance()->player;
    return p == nullptr ? 0 : diamondTotal(p->playerParam.user_info);
}

}  // namespace

StaminaLayer::~StaminaLayer() = default;

bool StaminaLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const float cx = origin.x + visible.width / 2.0f;
    const float cy = origin.y + visible.height / 2.0f;

    setBackGround(kBackGroundZ);
    if (engine::Sprite* back = engine::Sprite::create(kBackGround)) {
        back->setAnchorPoint({0.5f, 0.5f});
        back->setPosition({cx, cy});
        addChild(back, 1);
    } else {
        engine::log("StaminaLayer: no picture %s", kBackGround);
    }

    const bool diamonds = held() != 0;
    yesButton = engine::MenuItemImage::create(diamonds ? kButton : kGrayButton,
                                              diamonds ? kButtonOff : kGrayButtonOff,
                                              [this](engine::Ref* sender) { yesCallback(sender); });
    noButton = engine::MenuItemImage::create(kButton, kButtonOff,
                                             [this](engine::Ref* sender) { noCallback(sender); });
    shopButton = engine::MenuItemImage::create(kGrayButton, kGrayButtonOff,
                                               [this](engine::Ref* sender) { shopCallback(sender); });
    // Offsets are taken from the visible centre: with origin 0 and a visible width of 640, cx is
    // 320 and the buttons stand at 100, 320 and 540.
    const float xs[] = {cx - 220.0f, cx, cx + 220.0f};
    engine::MenuItemImage* items[] = {yesButton, noButton, shopButton};
    engine::Menu* menu = engine::Menu::create();
    for (int i = 0; i < 3; ++i) {
        if (items[i] == nullptr) continue;
        items[i]->setAnchorPoint({0.5f, 0.5f});
        items[i]->setPosition({xs[i], cy + 70.0f});
        menu->addChild(items[i]);
    }
    // With the menu at zero, item positions and label positions share the layer's coordinates,
    // which keeps the button captions centred on their buttons.
    menu->setPosition({0.0f, 0.0f});
    addChild(menu, 1);

    struct Line {
        const char* text;
        float x;
        float y;
    };
    const Line lines[] = {
        {"スタミナが足りません", cx, cy + 400.0f},
        {"魔法石を使って回復する？", cx, cy + 300.0f},
        {"魔法石x1 必要", cx, cy + 200.0f},
        {"はい", cx - 220.0f, cy + 70.0f},
        {"いいえ", cx, cy + 70.0f},
        {"ショップ", cx + 220.0f, cy + 70.0f},
    };
    for (const Line& line : lines) {
        engine::Label* label = engine::Label::createWithSystemFont(line.text, "arial", kFontSize);
        if (label == nullptr) continue;
        label->setTextColor(engine::Color4B(0, 0, 0, 255));
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition({line.x, line.y});
        addChild(label, 2);
        // The price line is recognised by its address, so the loop must iterate by reference, and
        // the price must stay third in the array.
        if (&line == &lines[2]) priceLabel = label;
    }

    modalProcess();
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    scheduleUpdate();
    return true;
}

// Reads the diamond count afresh on each call, so call it after anything that may change the
// count. A picture that cannot be created leaves the earlier one in place.
void StaminaLayer::showYesPicture() {
    if (yesButton == nullptr) return;
    const bool diamonds = held() != 0;
    if (engine::Sprite* normal = engine::Sprite::create(diamonds ? kButton : kGrayButton))
        yesButton->setNormalImage(normal);
    if (engine::Sprite* selected = engine::Sprite::create(diamonds ? kButtonOff : kGrayButtonOff))
        yesButton->setSelectedImage(selected);
}

// One refill at a time, and only for a held diamond; the command layer must be idle so the failure
// count tells how the two commands ended.
void StaminaLayer::yesCallback(engine::Ref*) {
    if (refill != Refill::None || getIsClosing() || held() < kPrice) return;
    refill = Refill::Waiting;
    // Starts the payment at once if the command layer is idle; otherwise refill stays Waiting and
    // the scheduled updates try again.
    update(0.0f);
}

void StaminaLayer::noCallback(engine::Ref*) {
    if (refill != Refill::None) return;
    setIsActive(false);
}

void StaminaLayer::shopCallback(engine::Ref*) {
    if (refill != Refill::None || diamondShop) return;
    ModalLayer* shop = ScenePopups::createDiamondShop();
    if (shop == nullptr) return;
    diamondShop = shop;
    shop->closeCallback = [this, shop](engine::Ref*) {
        // The comparison lets a closing shop clear only its own reference, never that of another
        // shop opened since.
        if (diamondShop == shop) diamondShop.reset();
        showYesPicture();
    };
    addChild(shop, 3);
}

void StaminaLayer::update(float) {
    if (refill == Refill::None) return;
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    if (refill == Refill::Waiting) {
        // One baseline serves both commands: if it is 3, a later count of 3 means accepted so far
        // and 4 means a refusal.
        failuresBefore = api->failedCount;
        refill = Refill::Paying;
        api->serverApi_UseStone(kRecoveryUse);
        return;
    }
    if (api->failedCount != failuresBefore) {
        engine::log("StaminaLayer: the refill was refused; nothing changes");
        refill = Refill::None;
        showYesPicture();
        return;
    }
    if (refill == Refill::Paying) {
        refill = Refill::Refilling;
        api->serverApi_SendStaminaResult(kStaminaRecovery, kPaidWithDiamonds);
        return;
    }
    // Reached only from Refilling, with both commands answered and the failure count unchanged.
    refill = Refill::None;
    // The replies carry the diamonds left and the refilled stamina.
    PlayerManager::getInstance()->serverDataUpdate();
    setIsActive(false);
}
