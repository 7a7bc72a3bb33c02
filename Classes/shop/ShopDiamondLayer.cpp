/*
 * Builds the popup from the pack, limit and bonus tables and turns a tap on a price into a
 * purchase request. init reads the tables and the age before it hooks up the frame, because the
 * frame's trigger callback fills the list and the limit notice from them. Buttons go through
 * bindButton and share isButtonHeld; selectedPack, set when a price button is pressed, carries the
 * choice to shopSelect. That method refuses while the ledger is busy, weighs price and spending
 * against the limit, then hands row and price to the ledger. Closing has two stages: closePop
 * starts it, and the frame's play-end callback removes the layer.
 */
#include "shop/ShopDiamondLayer.h"

#include <algorithm>
#include <ctime>

#include "Util/CsvLoader.h"
#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"
#include "net/ServerApiCalls.h"
#include "shop/IapLimit.h"
#include "shop/PurchaseLedger.h"
#include "ui/BaseUI.h"
#include "ui/MultiResolutionLayer.h"
#include "ui/UI_Part.h"

using engine::valueOf;

namespace {

// An index past the end gives an empty string, so a text row with fewer entries than the layout
// asks for leaves a blank instead of reading outside the vector. With two entries, i = 1 gives the
// second and i = 2 gives the blank.
std::string line(const std::vector<std::string>& lines, size_t i) {
    return i < lines.size() ? lines[i] : std::string();
}

// Returns a reference into the live player record and follows player without a check, so callers
// test player for null first, as playerAge and spentThisMonth do.
engine::VariantMap& userInfo() {
    return PlayerManager::getInstance()->player->playerParam.user_info;
}

// The player's age, or IapLimit::kUnknownAge when the birth year is not known.
int playerAge() {
    PlayerManager* players = PlayerManager::getInstance();
    if (players->player == nullptr) return IapLimit::kUnknownAge;
    const engine::VariantMap& info = userInfo();
    // The key is looked up before valueOf reads it, and a zero or negative year counts as unknown
    // too, so no age is worked out from an unset year.
    if (info.find("year") == info.end() || valueOf(info, "year").asInt() <= 0) return IapLimit::kUnknownAge;
    // Before any reply has brought the server's time, the device's clock.
    const int serverTime = ServerApiCalls::getInstance()->serverTime;
    return players->getPlayerAge(serverTime > 0 ? serverTime : static_cast<int>(std::time(nullptr)));
}

}  // namespace

ShopDiamondLayer::~ShopDiamondLayer() = default;

bool ShopDiamondLayer::init() {
    if (!engine::Layer::init()) return false;
    selectedPack = 0;
    heldNoticeButton = 0;
    isButtonHeld = false;
    packTable = MasterDataManager::getInstance()->getMasterTable(kPackTable);
    // Worked out once and kept, so the limit notice and the check in shopSelect judge the player
    // by the same age for as long as the popup is open.
    age = playerAge();
    limitTable = CsvLoader::getInstance()->load(kLimitTablePath);
    bonusTable = CsvLoader::getInstance()->load(kBonusTablePath);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kFrameRow, 1, 1);
    // The list and the notice wait for this trigger instead of being built in init. Until showList
    // and showIapInfo have run, getPriceButtons is empty and getLimitNotice is null.
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        openSound();
        frame->setAnimeStep(kFrameRow, 0);
        showList();
        showIapInfo();
    });
    // This can destroy the layer, so nothing that touches a member may follow it in the callback.
    frame->setPlayEndCallback(kFrameRow, [this](engine::Ref*) { removeFromParentAndCleanup(true); });
    frame->setIsTextVisible(std::vector<bool>{true, false, false});

    closeButton = BaseUI::create();
    closeButton->setData(kCloseButtonScreen, 0);
    closeButton->setIsImageVisible(0, false);
    bindButton(
        closeButton, [] { return true; }, [] { return true; },
        [this] {
            Kob_SoundManager::PlaySound(kButtonSound);
            closePop();
        });

    StringManager* strings = StringManager::getInstance();
    for (int i = 0; i < 2; ++i) {
        // The index i ties URL, label, node and button together: notice 0 takes access URL 5 and
        // node 3, notice 1 takes URL 6 and node 4, which leaves node 5 to the close button.
        noticeUrls[i] = strings->getAccessURL(kFirstNoticeUrl + i);
        BaseUI* button = BaseUI::create();
        button->setData(kNoticeButtonScreen, 0);
        button->setIsImageVisible(0, false);
        button->setText(0, noticeLabels[i]);
        frame->setNode(kNoticeNode + i, button);
        noticeButtons[i] = button;
        bindButton(
            button,
            [this, i] {
                heldNoticeButton = i;
                return true;
            },
            [this, i] { return heldNoticeButton == i; },
            [this, i] {
                Kob_SoundManager::PlaySound(kButtonSound);
                showWebView(i);
            });
    }
    frame->setNode(kCloseButtonNode, closeButton);
    addChild(frame);

    PurchaseLedger* ledger = PurchaseLedger::getInstance();
    ledger->attach();
    // A receipt whose exchange failed earlier in this run is tried again here.
    ledger->resumePending();
    scheduleUpdate();
    return true;
}

// Registers three handlers on touch area 0: press, release without a tap, and tap. The handlers
// copy the std::function arguments because the references end with this call, while the handlers
// live on in ui. They hold ui as a plain pointer, since a counted one stored inside ui itself
// would keep it alive forever.
void ShopDiamondLayer::bindButton(BaseUI* ui, const std::function<bool()>& onPress,
                                  const std::function<bool()>& holds, const std::function<void()>& onTap) {
    ui->setTouchCallback(
        0,
        [this, ui, onPress](engine::Ref*) {
            // The order of the two tests matters: onPress is not called while a button is held, so
            // a second finger's press cannot change selectedPack or heldNoticeButton under the
            // first.
            if (isButtonHeld || !onPress()) return;
            isButtonHeld = true;
            ui->setAnime(0, 1, 1);
        },
        [this, ui, holds](engine::Ref*) {
            if (!isButtonHeld || !holds()) return;
            isButtonHeld = false;
            ui->setAnime(0, 2, 1);
        },
        [this, ui, holds, onTap](engine::Ref*) {
            if (!isButtonHeld || !holds()) return;
            // The flag is cleared before onTap runs, so whatever the tap opens or closes finds no
            // button marked as held.
            isButtonHeld = false;
            ui->setAnime(0, 3, 1);
            onTap();
        },
        0, -1);
}

void ShopDiamondLayer::closePop() {
    // The opener's callback may drop its references to the popup or take it out of its parent.
    // This extra reference keeps the object alive until closeSound has run.
    engine::RefPtr<ShopDiamondLayer> keep(this);
    frame->setAnimeStep(kFrameRow, 1);
    if (closeCallback) {
        // A copy is called, because the callback may replace or clear closeCallback, and that
        // would destroy the function while it is still running.
        Callback callback = closeCallback;
        callback(this);
    }
    closeSound();
}

void ShopDiamondLayer::showWebView(int index) {
    // noticeUrls and noticeLabels have two entries each, so any other index is ignored before it
    // can reach them.
    if (index != 0 && index != 1) return;
    WebViewLayer* page = WebViewLayer::create();
    if (page == nullptr) return;
    // The counted reference keeps the page valid for getWebView even after the page has left the
    // node tree. Opening another page replaces it.
    webView = page;
    page->setMode(noticeUrls[index], noticeLabels[index], nullptr);
    addChild(page);
}

void ShopDiamondLayer::showList() {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> titles = strings->getListTitle(kListTextRow);
    const std::vector<std::string> texts = strings->getListText(kListTextRow);
    const std::vector<std::string> buttons = strings->getListButton(kListTextRow);
    const std::vector<int> cells = strings->getListButtonCell(kListTextRow);
    const int cell = cells.empty() ? 0 : cells[0];
    const std::string icon = ItemManager::getInstance()->getIconFileNameActive(kPackIcon);

    // Pointers from an earlier call are dropped first, so that entry n of priceButtons stays the
    // button of pack row n.
    priceButtons.clear();
    CustomMenu* menu = CustomMenu::create();
    const int rows = static_cast<int>(packTable.size());
    for (int n = 0; n < rows; ++n) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize({kRowWidth, kRowHeight});
        item->setAnchorPoint({0.5f, 0.5f});

        BaseUI* row = BaseUI::create();
        row->setData(kPackRowScreen, 0);
        row->setText(0,
                     StringManager::changeString(line(titles, 0), "ZZZ", std::to_string(getDiamondValue(n))));
        // The pack's free_diamond_id is used directly as a zero-based position in bonusTable, not
        // matched against an id column: an id of 2 reads the third row. Reordering the bonus file
        // therefore changes which pack gets which amount.
        row->setText(1, StringManager::changeString(line(texts, 0), "YYY",
                                                    std::to_string(getFreeDiamond(getFreeDiamondId(n)))));
        row->setText(2, line(texts, 1));
        row->setIsTextVisible(1, false);
        row->setIsTextVisible(2, false);
        item->addChild(row);

        BaseUI* price = BaseUI::create();
        price->setData(kPriceButtonScreen, 0);
        price->setIsBMFontVisble(std::vector<bool>{false, false});
        price->setIsImageVisible(0, false);
        price->setPartsCell(0, cell + 4);
        price->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell), 3);
        price->setText(0, StringManager::changeString(
                              line(buttons, 0), "ZZZ",
                              StringManager::convertNumericText(std::to_string(getYenValue(n)))));
        price->setTag(n);
        priceButtons.push_back(price);
        bindButton(
            price,
            [this, n] {
                // The press stores the row and the tap handler passes none on: shopSelect reads
                // selectedPack. The holds test compares against the same field to tell one price
                // button from another.
                selectedPack = n;
                return true;
            },
            [this, n] { return selectedPack == n; }, [this] { shopSelect(); });
        row->setNode(0, price);
        row->setImageFile(0, icon);
        menu->addChild(item);
    }
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* list = CustomScrollNode::create();
    list->initialize({0.0f, 0.0f}, {kRowWidth, kListHeight});
    list->setScrollHeight(menu, rows, static_cast<int>(kRowHeight), 0);
    frame->setNode(kListNode, list);
}

void ShopDiamondLayer::showIapInfo() {
    const int limit = getIapLimitMoney(age);
    // A limit of 0 means that none applies to this age, so the popup opens without the notice and
    // limitNotice stays as it was.
    if (limit == 0) return;
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> t = strings->getTitle(kLimitTextRow);
    const std::vector<std::string> p = strings->getPopupText(kLimitTextRow);

    limitNotice = BaseUI::create();
    limitNotice->setData(kLimitNoticeScreen, 0);
    limitNotice->setAnime(kLimitNoticeRow, 1, 1);
    // The callbacks capture this local pointer, because the limitNotice member may have been
    // cleared or may point to a newer notice by the time they run.
    BaseUI* notice = limitNotice;
    limitNotice->setTriggerCallback(kLimitNoticeRow, 0,
                                    [notice](engine::Ref*) { notice->setAnimeStep(kLimitNoticeRow, 0); });
    limitNotice->setPlayEndCallback(kLimitNoticeRow, [this, notice](engine::Ref*) {
        // The members are cleared only if they still belong to the notice that is ending, and
        // before it is removed, so the getters do not hand out pointers to a notice that is gone.
        if (limitNotice == notice) {
            limitNotice = nullptr;
            noticeOkButton = nullptr;
        }
        notice->removeFromParentAndCleanup(true);
    });
    // Starts from the same sum that checkIapLimitMoney uses, with unconfirmed receipts included,
    // so the notice and the purchase check work from one figure.
    const std::string left = std::to_string(IapLimit::remainder(limit, spentThisMonth()));
    char band[32];
    // Gives "16〜19", which fits the buffer with its terminator even though the wave dash takes
    // several bytes.
    std::snprintf(band, sizeof band, "%d〜%d", 16, 19);
    // The position in this list is the text slot on the notice: the remaining yen is entry 6 and
    // the closing line entry 12. Inserting or removing an entry shifts all the later texts to
    // other slots.
    const std::vector<std::string> lines = {
        line(t, 0),
        line(p, 0),
        line(p, 1),
        line(p, 2),
        line(p, 3),
        line(t, 1),
        StringManager::changeString(line(p, 4), "UUU", setCommaNumeric(left)),
        StringManager::changeString(line(p, 5), "VVV", "15"),
        StringManager::changeString(line(p, 6), "WWW", setCommaNumeric("5000")),
        StringManager::changeString(line(p, 7), "XXX", band),
        StringManager::changeString(line(p, 8), "YYY", setCommaNumeric("20000")),
        StringManager::changeString(line(p, 9), "ZZZ", "20"),
        line(p, 10),
    };
    for (size_t i = 0; i < lines.size(); ++i) limitNotice->setText(static_cast<int>(i), lines[i]);
    addChild(limitNotice);

    noticeOkButton = BaseUI::create();
    noticeOkButton->setData(kOkButtonScreen, 0);
    noticeOkButton->setIsImageVisible(std::vector<bool>{false, false, false});
    noticeOkButton->setIsTextVisible(std::vector<bool>{true, false, false});
    // The tap just moves the notice on to its closing step. Removing it and clearing the two
    // pointers is left to the play-end callback above.
    bindButton(
        noticeOkButton, [] { return true; }, [] { return true; },
        [notice] {
            Kob_SoundManager::PlaySound(kButtonSound);
            notice->setAnimeStep(kLimitNoticeRow, 1);
        });
    limitNotice->setNode(0, noticeOkButton);
}

void ShopDiamondLayer::shopSelect() {
    PurchaseLedger* ledger = PurchaseLedger::getInstance();
    // Tested first, so that while a purchase is under way a tap neither raises the limit alert nor
    // starts a second purchase.
    if (ledger->isBusy()) {
        engine::log("purchase: one is under way; the tap is refused");
        return;
    }
    // The same price value goes to the limit check and to the ledger, so the amount recorded is
    // the amount that was checked.
    const int price = getYenValue(selectedPack);
    if (!checkIapLimitMoney(age, price)) {
        showIapAlert();
        return;
    }
    Kob_SoundManager::PlaySound(kButtonSound);
    ledger->purchase(selectedPack, price);
}

void ShopDiamondLayer::showIapAlert() {
    SceneManager* scenes = SceneManager::getInstance();
    if (MultiResolutionLayer* scene = scenes->getScene(scenes->currentSceneId))
        scene->showAlert(kAlertOverLimit, nullptr);
}

// Works on the string rather than a number, so the length is not bound by an integer type. For
// "20000" the length is 5; at i = 2 the distance from the end is 3, so a comma goes in before that
// character and the result is "20,000".
std::string ShopDiamondLayer::setCommaNumeric(const std::string& text) {
    // A comma before every character whose distance from the end is a positive multiple of three.
    const size_t length = text.size();
    std::string out;
    out.reserve(length + length / 3);
    for (size_t i = 0; i < length; ++i) {
        const size_t fromEnd = length - i;
        // Without the i > 0 test, "500" would come out as ",500", because its first character is
        // already three from the end.
        if (i > 0 && fromEnd % 3 == 0) out.push_back(',');
        out.push_back(text[i]);
    }
    return out;
}

// Shared reader behind the three pack getters. A row outside the table, or one that is not a map,
// gives 0 instead of a bad access, so a caller cannot tell such a row from a real 0.
int ShopDiamondLayer::packValue(int row, const char* column) const {
    if (row < 0 || row >= static_cast<int>(packTable.size()) ||
        packTable[static_cast<size_t>(row)].getType() != engine::Variant::Type::MAP)
        return 0;
    return valueOf(packTable[static_cast<size_t>(row)].asVariantMap(), column).asInt();
}

int ShopDiamondLayer::getDiamondValue(int row) const {
    return packValue(row, "diamond");
}

int ShopDiamondLayer::getYenValue(int row) const {
    return packValue(row, "yen");
}

int ShopDiamondLayer::getFreeDiamondId(int row) const {
    return packValue(row, "free_diamond_id");
}

// Takes a position in bonusTable, not a pack row. Unlike packValue it logs a position it cannot
// use, then returns 0, so the list still gets built.
int ShopDiamondLayer::getFreeDiamond(int position) const {
    if (position < 0 || position >= static_cast<int>(bonusTable.size()) ||
        bonusTable[static_cast<size_t>(position)].getType() != engine::Variant::Type::MAP) {
        engine::log("diamond shop: no bonus row %d", position);
        return 0;
    }
    return valueOf(bonusTable[static_cast<size_t>(position)].asVariantMap(), "num").asInt();
}

int ShopDiamondLayer::getIapLimitMoney(int playerAge) const {
    return IapLimit::limitFor(limitTable, playerAge);
}

// The sum is 64 bits wide, so adding pending yen to the recorded spending does not overflow an
// int. Without a player record the pending receipts still count.
int64_t ShopDiamondLayer::spentThisMonth() const {
    int64_t spent = 0;
    if (PlayerManager::getInstance()->player != nullptr) spent = valueOf(userInfo(), "now_money").asInt();
    return spent + PurchaseLedger::getInstance()->pendingYen();
}

// Looks up the limit and the month's spending afresh on each call, so yen that has become pending
// since the popup opened counts when the next price is judged.
bool ShopDiamondLayer::checkIapLimitMoney(int playerAge, int price) const {
    return IapLimit::allows(getIapLimitMoney(playerAge), spentThisMonth(), price);
}
