/*
 * Shows the shop's menu and sends each row to its place: the diamond popup, the life upgrade, or
 * another scene with the mode to open it in. init requests the item list and builds the rows; a
 * tap stores selectedRow and buttonMenu acts on it. Every update polls the server layer, lets
 * lifeUpgrade advance when that layer is idle, and merges ready replies once no upgrade is under
 * way. The life upgrade goes from showLifeAdd, which compares diamonds with the price, through the
 * popup's second button to confirmLifeUp.
 */
#include "shop/ShopScene.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "data/DiamondTotal.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"
#include "ui/PopUpLayer.h"

using engine::valueOf;

namespace {

Player* player() {
    return PlayerManager::getInstance()->player;
}

// Reads 0 when there is no player record, so callers need no null check of their own.
int infoInt(const char* key) {
    return player() ? valueOf(player()->playerParam.user_info, key).asInt() : 0;
}

}  // namespace

engine::Scene* ShopScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (ShopScene* layer = engine::createAutoreleased<ShopScene>()) scene->addChild(layer);
    return scene;
}

ShopScene::~ShopScene() {
    engine::log("ShopScene destructor");
}

bool ShopScene::init() {
    engine::log("-- ShopScene init --");
    if (!WorldSceneLayer::init(3, false)) return false;
    const std::vector<std::string> labels = StringManager::getInstance()->getCommandButtonName(kLabelRow);

    isMenuFrameHeld = false;
    // Stays on until pollReplies merges a reply; an idle server layer alone does not end it.
    setIsLoading(true, 0);
    ServerApiCalls::getInstance()->serverApi_GetItemList();
    createHeadLine(kTitleRow, 0, 0);

    menuFrame = BaseUI::create();
    menuFrame->setData(kMenuFrameScreen, 0);
    menuFrame->setIsNodeVisible(0, false);
    menuFrame->setAnime(3, 1, 1);
    menuFrame->setTriggerCallback(3, 0, [this](engine::Ref*) {
        menuFrame->setAnimeStep(3, 0);
        isMenuFrameHeld = true;
    });
    menuFrame->setAnimeFrameChecker(3, 13, 0);
    addChild(menuFrame, kMenuFrameZ);

    CustomMenu* menu = CustomMenu::create();
    for (int n = 0; n < kMenuRows; ++n) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize({kRowWidth, kRowHeight});
        item->setAnchorPoint({0.5f, 0.5f});
        item->setTag(n);
        BaseUI* rowFrame = BaseUI::create();
        rowFrame->setData(kMenuRowFrameScreen, 0);
        BaseUI* row = BaseUI::create();
        row->setData(kMenuRowScreen, 0);
        // If there are fewer labels than kMenuRows, the extra rows get an empty text but can still
        // be tapped.
        row->setText(0, n < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(n)] : std::string());
        row->setIsImageVisible(std::vector<bool>{false, false});
        row->setTag(n);
        menuRows.push_back(row);
        row->setTouchCallback(
            0,
            [this, row](engine::Ref*) {
                // One flag serves all the rows, so a press on a second row is ignored while
                // another is down.
                if (isRowPressed) return;
                isRowPressed = true;
                row->setAnime(0, 1, 1);
            },
            [this, row](engine::Ref*) {
                isRowPressed = false;
                row->setAnime(0, 2, 1);
            },
            [this, row, n](engine::Ref*) {
                isRowPressed = false;
                row->setAnime(0, 3, 1);
                // The row number has to be stored before buttonMenu, which takes no argument and
                // switches on selectedRow.
                selectedRow = n;
                Kob_SoundManager::PlaySound(kButtonSound);
                buttonMenu();
            },
            0, -1);
        rowFrame->setNode(0, row);
        item->addChild(rowFrame);
        menu->addChild(item);
    }
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* list = CustomScrollNode::create();
    list->initialize({0.0f, 0.0f}, {kRowWidth, kMenuHeight});
    list->setScrollHeight(menu, kMenuRows, static_cast<int>(kRowHeight), 0);
    menuFrame->setNode(1, list);

    navigator = makeNavigator("いらっしゃい！", "買いたい商品を選んでね！");
    addChildUi(navigator, kNavigatorZ);
    scheduleUpdate();
    return true;
}

// Builds the speaking character but does not attach it; the caller adds it to the scene or to a
// popup. The callbacks hold nav as a plain pointer because they are stored on nav itself.
BaseUI* ShopScene::makeNavigator(const std::string& first, const std::string& second) {
    BaseUI* nav = BaseUI::create();
    nav->setData(kNavigatorScreen, 0);
    nav->setText(std::vector<std::string>{first, second, "", ""});
    nav->setAnime(2, 1, 1);
    nav->setTriggerCallback(2, 0, [nav](engine::Ref*) { nav->setAnimeStep(2, 0); });
    nav->setAnime(3, 0, 1);
    // Each time animation 3 ends, it is started again after a pause of one second, so it keeps
    // repeating with a gap. The nullptr marks the end of the action list for Sequence.
    nav->setPlayEndCallback(3, [nav](engine::Ref*) {
        nav->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                                engine::CallFunc::create([nav] { nav->setAnime(3, 0, 0); }),
                                                nullptr));
    });
    nav->setAnime(4, 1, 1);
    nav->setTriggerCallback(4, 0, [nav](engine::Ref*) { nav->setAnimeStep(4, 0); });
    nav->setIsAnimeVisible(6, false);
    return nav;
}

void ShopScene::update(float dt) {
    MultiResolutionLayer::update(dt);
    pollReplies();
}

// Merges whatever has arrived, whenever it arrives (not only before the menu frame holds); the upgrade
// waits for the command layer to be idle, so the failure count tells how its own "UseStone" ended.
void ShopScene::pollReplies() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    lifeUpgrade.poll();
    // A ready result is left unmerged while the upgrade is under way, and the loading state stays
    // as it is until a later frame.
    if (lifeUpgrade.isUnderWay()) return;
    if (api->isResultReady) {
        PlayerManager::getInstance()->serverDataUpdate();
        PlayerManager::getInstance()->updateUserItemData();
        setIsLoading(false, 0);
    }
}

void ShopScene::buttonMenu() {
    Player* p = player();
    switch (selectedRow) {
        case 0:
            showDiamondShop();
            break;
        case 1:
            showLifeAdd();
            break;
        case 2:
        // Both rows go to the same scene and differ just in the mode stored. The mode is written
        // before the change of scene, so it is in place when the new scene starts. Without a
        // player the scene still changes, but no mode is set.
        case 3:
            if (p) p->playerParam.shopOpenTab = selectedRow == 2 ? kAvatarShopMode : kGuardianShopMode;
            SceneManager::getInstance()->changeScene(kAvatarShopScene, 3);
            break;
        case 4:
            if (p) p->playerParam.shopOpenTab = kItemShopMode;
            SceneManager::getInstance()->changeScene(kItemShopScene, 3);
            break;
        default:
            break;
    }
}

void ShopScene::showLifeAdd() {
    Player* p = player();
    if (p == nullptr) return;
    p->playerParam.shopOpenTab = kItemShopMode;
    PopUpLayer* popup = engine::createAutoreleased<PopUpLayer>();
    if (popup == nullptr) return;
    upgradePopUp = popup;
    addChildUi(popup);

    const int64_t held = diamondTotal(p->playerParam.user_info);
    // Worked out in 64 bits and allowed to go negative, since the sign decides which popup is
    // shown. Holding exactly the price leaves 0, which still counts as enough.
    const int64_t remaining = held - kLifeUpPrice;
    const int n = p->playerParam.lifeAddCount;
    const int base = PlayerManager::getInstance()->getPlayerLife(infoInt("level"));
    // Both values share the base for the player's level and differ in the number of upgrades:
    // after three upgrades, now uses the bonus for 3 and next the bonus for 4.
    const int now = base + p->getLifeAddValue(n);
    const int next = base + p->getLifeAddValue(n + 1);
    const bool enough = remaining >= 0;
    auto close = [popup](engine::Ref*) { popup->closePopUp(); };
    PopUpLayer::Callback second;
    // The second button either confirms the upgrade or leads to the diamond shop. Both close this
    // popup first, so that the next step does not open on top of it.
    if (enough) {
        second = [this, popup](engine::Ref*) {
            popup->closePopUp();
            confirmLifeUp();
        };
    } else {
        second = [this, popup](engine::Ref*) {
            popup->closePopUp();
            showDiamondShop();
        };
    }
    // The popup takes int values, so the two diamond amounts are clamped to that range here.
    // enough was decided before the clamping and is not affected by it.
    popup->setData(enough ? 4 : 5, {"購入確認", "ライフ上限をアップしますか？", "", "", ""},
                   {kLifeUpIcon, 0, 0, 0, 0}, {now, next, saturateToInt32(held), saturateToInt32(remaining)},
                   {2, 1, 0}, {"いいえ", enough ? "はい" : "ダイヤを購入"}, {close, second});
    popup->closeCallback = [this, popup](engine::Ref*) {
        // Released only if this is still the current popup, so a late close cannot drop the
        // reference to a newer one.
        if (upgradePopUp == popup) upgradePopUp.reset();
    };
    upgradeNavigator = makeNavigator("ダイヤを使って", "ライフ上限をアップするよ！");
    // As a child of the popup, this character goes away with it, unlike the one init adds to the
    // scene.
    popup->addChild(upgradeNavigator);
}

void ShopScene::confirmLifeUp() {
    // One upgrade at a time: a second confirmation while one is under way buys nothing.
    if (lifeUpgrade.request()) pollReplies();
}

void ShopScene::returnCallback(engine::Ref*) {
    engine::log("return push");
}
