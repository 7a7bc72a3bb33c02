/*
 * Turns the prize records of one card into a scrollable column of rows. init builds the frame
 * through buildPaged, and the list follows when the opening animation reaches onOpened, so setCard
 * has to be called before that moment. showList asks BingoManager for the prizes and rewardView
 * for each row's icon and text. closePop lets the frame's animation run out, which ends in the
 * base's finishWindow.
 */
#include "event/BingoRewardLayer.h"

#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlantManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"

namespace {

// Frame widgets.
constexpr int kListNode = 2;
constexpr int kHolderNode = 5;
constexpr int kCloseNode = 6;
// Reward row widgets.
constexpr int kRowTitleText = 0;
constexpr int kRowRewardText = 1;
constexpr int kRowIconImage = 0;

// The values are the type numbers carried by the prize records, so they must stay in step with
// that data.
enum RewardType { kItem = 1, kAnimal = 2, kPlant = 3, kGold = 4, kDiamond = 5 };

// The format must take exactly one int. Text beyond 63 bytes is cut off, and the Japanese
// characters take several bytes each.
std::string formatted(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

BingoRewardLayer::~BingoRewardLayer() = default;

bool BingoRewardLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::log("-- BingoRewardLayer init --");
    // The reset has to precede buildPaged, which sets pageCount to 3. With a count of 0, pushArrow
    // would clamp every step to page 0.
    currentPage = 0;
    pageCount = 0;
    pressedArrow = 0;
    isPressed = false;
    buildPaged(kFrameScreen, kCloseNode, kHolderNode);
    frame->setIsTextVisible(std::vector<bool>{true, false, false});
    addChild(frame);
    refreshList();
    return true;
}

std::pair<std::string, std::string> BingoRewardLayer::rewardView(const BingoManager::bingoReward& reward) {
    ItemManager* items = ItemManager::getInstance();
    switch (reward.type) {
        case kItem:
            // An item id is first translated into an icon id. Gold and diamonds skip that step, as
            // their constants are icon ids already, and their reward.no is not read.
            return {items->getIconFileNameActive(items->getIconIdfromItemId(reward.no)),
                    items->getItemName(reward.no) + formatted("：%d個", reward.num)};
        case kAnimal: {
            const AnimalManager* animals = AnimalManager::getInstance();
            return {animals->getAnimalIconName(reward.no),
                    animals->getAnimalName(reward.no) + formatted("：%d匹", reward.num)};
        }
        case kPlant: {
            const PlantManager* plants = PlantManager::getInstance();
            return {plants->getIconName(reward.no),
                    plants->getName(reward.no) + formatted("：%d本", reward.num)};
        }
        // The amount stands before the unit here: 500 gives "500ゴールド", while 3 diamonds give
        // "ダイヤ：3個".
        case kGold:
            return {items->getIconFileNameActive(kGoldIcon), formatted("%dゴールド", reward.num)};
        case kDiamond:
            return {items->getIconFileNameActive(kDiamondIcon),
                    std::string("ダイヤ") + formatted("：%d個", reward.num)};
        default:
            engine::log("BingoRewardLayer: no reward type %d", reward.type);
            return {};
    }
}

// Can run again for a rebuild: the old list leaves the frame and rows is emptied first, because
// its raw pointers name nodes of that old list.
void BingoRewardLayer::showList() {
    if (list) frame->removeNode(kListNode, list);
    list = nullptr;
    rows.clear();
    const std::vector<BingoManager::bingoReward> prizes =
        BingoManager::getInstance()->getBingoPrizeList(cardIndex);
    std::vector<engine::MenuItem*> items;
    for (size_t n = 0; n < prizes.size(); ++n) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kRowWidth, kRowHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        const auto [icon, text] = rewardView(prizes[n]);
        row->setImageFile(kRowIconImage, icon);
        // The line number is the prize's position plus one, so the order of the player record
        // decides it; the first row reads "1列目達成の報酬".
        row->setText(kRowTitleText, formatted(kTitleFormat, static_cast<int>(n) + 1));
        row->setText(kRowRewardText, text);
        item->addChild(row);
        items.push_back(item);
        rows.push_back(row);
    }
    CustomMenu* menu = CustomMenu::createWithArray(items);
    menu->alignItemsVerticallyWithPadding(0.0f);
    list = CustomScrollNode::create();
    // The view shows 740 / 154, about 4.8 rows; from the fifth row on (770) the content is taller
    // than the view.
    list->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kRowWidth, kViewHeight));
    list->setScrollHeight(menu, static_cast<int>(prizes.size()), static_cast<int>(kRowHeight), 0);
    frame->setNode(kListNode, list);
}

void BingoRewardLayer::closePop() {
    // Set before the row plays on, since the frame's trigger tests it to tell closing from
    // opening.
    isClosing = true;
    playWindowClose(frame, kFrameRow, 0.0f);
}
