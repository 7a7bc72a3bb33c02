/*
 * Shows the player's overflow rows and leads on to the town detail or to closing. init makes the
 * frame and must run before setMode, which takes the rows from the player record and places the
 * buttons. In plant mode refreshList then lays the rows out as nested menus in a scroll node, and
 * a tap on an icon reaches selectItem through its tag. Giving everything up goes through a
 * confirmation dialog, which ends in the same closePopUp as the animal mode's close button. The
 * player's overflow rows are not changed here.
 */
#include "world/TradePopUpLayer.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/SceneManager.h"
#include "data/PlantManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "world/town/TownInfo.h"

using engine::valueOf;

namespace {

// Frame nodes: the plant part, the list holder, the give-up-all place, the decide place, the animal part
// and the close place of the animal mode.
constexpr int kPlantPart = 0;
constexpr int kListNode = 1;
constexpr int kGiveUpNode = 2;
constexpr int kDecideNode = 3;
constexpr int kAnimalPart = 4;
constexpr int kCloseNode = 6;
constexpr int kSelectedImage = 2;
constexpr int kDimImage = 5;
// Five cells of 109 with four gaps of 1 take 549, which fits the list width of 566.
constexpr float kItemWidth = 109.0f;
constexpr float kItemHeight = 126.0f;
// Half of kItemHeight, which puts the row menu at mid-height of the item that carries it.
constexpr float kRowMenuY = 63.0f;
constexpr float kItemScale = 0.94f;
constexpr float kListWidth = 566.0f;
// Slightly less than two rows, which would need 252.
constexpr float kListHeight = 248.0f;
// The kind numbers run opposite to the modes: mode 0 asks for kind 1 and mode 1 for kind 0.
constexpr int kPlantKind = 1;
constexpr int kAnimalKind = 0;
constexpr int kNotPlaced = 2;

}  // namespace

TradePopUpLayer::~TradePopUpLayer() = default;

bool TradePopUpLayer::init() {
    engine::log("-- TradePopUpLayer init --");
    if (!ModalLayer::init()) return false;
    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kWindowRow, 1, 1);
    BaseUI* f = frame;
    frame->setTriggerCallback(kWindowRow, 0, [this, f](engine::Ref*) {
        // A close requested during the opening must not be held here, or the window would not
        // reach the end that removes it.
        if (isClosing) return;
        f->setAnimeStep(kWindowRow, 0);
        openSound();
    });
    frame->setPlayEndCallback(kWindowRow, [this](engine::Ref*) { removeFromParentAndCleanup(true); });
    addChild(frame);
    // The towers and the ground behind the window must not take the taps meant for it.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    scheduleUpdate();
    selectedItem = 0;
    return true;
}

// Places a button in the given frame node and binds it to a member function, which runs when the
// touch ends. The frame must already exist.
BaseUI* TradePopUpLayer::makeButton(const std::string& label, bool firstImage, int node,
                                    void (TradePopUpLayer::*action)()) {
    BaseUI* button = BaseUI::create();
    button->setData(kButtonScreen, 0);
    button->setText(0, label);
    button->setIsImageVisible(std::vector<bool>{firstImage, false, false});
    button->setIsTextVisible(std::vector<bool>{true, false, false});
    button->setTouchCallback(
        0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
        [button](engine::Ref*) { button->setAnime(0, 2, 1); },
        [this, button, action](engine::Ref*) {
            // The action can lead to the popup's removal, so a reference is held until the handler
            // is done.
            engine::RefPtr<TradePopUpLayer> keep(this);
            button->setAnime(0, 3, 1);
            (this->*action)();
        },
        0.0f, -1);
    frame->setNode(node, button);
    return button;
}

void TradePopUpLayer::setMode(int m) {
    mode = m;
    Player* player = PlayerManager::getInstance()->player;
    // The list is read once, here; refreshList works on this copy and does not ask the player
    // again. Without a player it is empty, and plant mode shows no icons.
    list = player ? player->getResultOverFlowObjs(m == 0 ? kPlantKind : kAnimalKind, kNotPlaced)
                  : engine::VariantList{};
    if (m == 0) {
        frame->setIsNodeVisible(kPlantPart, true);
        frame->setIsNodeVisible(kAnimalPart, false);
        firstButton = makeButton("全部いらない", false, kGiveUpNode, &TradePopUpLayer::openConfirmation);
        decideButton = makeButton("決定", true, kDecideNode, &TradePopUpLayer::decide);
        refreshList();
    } else {
        frame->setIsNodeVisible(kPlantPart, false);
        frame->setIsNodeVisible(kAnimalPart, true);
        // Animal mode makes no decide button and no icon list, so decideButton and scroll stay
        // null if this is the only mode set.
        firstButton = makeButton("とじる", false, kCloseNode, &TradePopUpLayer::closePopUp);
    }
}

void TradePopUpLayer::refreshList() {
    // These pointers refer to screens inside the old scroll node, so they are dropped before that
    // node is removed.
    itemScreens.clear();
    if (scroll) {
        frame->removeNode(kListNode, scroll);
        scroll = nullptr;
    }
    const int n = static_cast<int>(list.size());
    // Rounds up to whole rows: 5 plants give 4 / 5 + 1 = 1 row, 7 give 6 / 5 + 1 = 2. Zero needs
    // its own case, because -1 / 5 truncates to 0 and would yield one row.
    const int rows = n > 0 ? (n - 1) / kColumns + 1 : 0;
    CustomMenu* listMenu = CustomMenu::create();
    std::vector<CustomMenu*> rowMenus;
    for (int r = 0; r < rows; ++r) {
        // Only the last row can be short. With 7 plants it holds 7 % 5 = 2; with 10 the remainder
        // is 0, so it counts as a full five.
        const int inRow = r < rows - 1 || n % kColumns == 0 ? kColumns : n % kColumns;
        CustomMenu* rowMenu = CustomMenu::create();
        // A short row still gets five items, the rest without icon or callback. They keep its
        // width equal to the others, so its icons line up with the columns above.
        for (int c = 0; c < kColumns; ++c) {
            engine::MenuItem* item = engine::MenuItem::create();
            item->setContentSize(engine::Size(kItemWidth, kItemHeight));
            item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            // The tag is the index into list and also into itemScreens, because filled cells are
            // appended in the same order. Row 1, column 1 has tag 6. selectItem depends on this
            // match.
            item->setTag(r * kColumns + c);
            if (c < inRow) {
                const engine::VariantMap& row = list[static_cast<size_t>(r * kColumns + c)].asVariantMap();
                item->setCallback([this](engine::Ref* sender) { selectItem(sender); });
                BaseUI* screen = BaseUI::create();
                screen->setData(kItemScreen, 0);
                screen->setIsButtonTouch(0, false);
                screen->setIsImageVisible(std::vector<bool>{true, false, false, false, false, false});
                screen->setIsTextVisible(0, false);
                screen->setIsBMFontVisble(std::vector<bool>{false, false});
                screen->setScale(kItemScale);
                screen->setImageFile(0,
                                     PlantManager::getInstance()->getIconName(valueOf(row, "type").asInt()));
                item->addChild(screen);
                itemScreens.push_back(screen);
            }
            rowMenu->addChild(item);
        }
        rowMenu->alignItemsHorizontallyWithPadding(1.0f);
        rowMenu->setPositionY(kRowMenuY);
        engine::MenuItem* rowItem = engine::MenuItem::create();
        rowItem->setContentSize(engine::Size(0.0f, kItemHeight));
        rowItem->addChild(rowMenu);
        listMenu->addChild(rowItem);
        rowMenus.push_back(rowMenu);
    }
    listMenu->alignItemsVerticallyWithPadding(0.0f);
    scroll = CustomScrollNode::create();
    scroll->initialize(engine::Vec2(0.0f, 0.0f),
                       TownInfo::fitList(frame, kListNode, engine::Size(kListWidth, kListHeight)));
    scroll->setScrollHeight(listMenu, rows, static_cast<int>(kItemHeight), 0);
    // The row menus sit inside items of the outer menu, so they are handed to the scroll node
    // separately.
    scroll->setSubMenu(rowMenus);
    frame->setNode(kListNode, scroll);
}

void TradePopUpLayer::selectItem(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A null sender, or one that is not a node, leaves the selection as it was.
    if (node == nullptr) return;
    selectedItem = node->getTag();
    for (size_t i = 0; i < itemScreens.size(); ++i) {
        // Exactly the tapped icon gets the selected image and the others the dim one. Before the
        // first tap neither image is shown, although selectedItem is already 0.
        const bool selected = static_cast<int>(i) == selectedItem;
        itemScreens[i]->setIsImageVisible(kSelectedImage, selected);
        itemScreens[i]->setIsImageVisible(kDimImage, !selected);
    }
    // Turns off the image makeButton switched on for this button. It is display only: decide uses
    // town and does not read selectedItem.
    if (decideButton) decideButton->setIsImageVisible(0, false);
}

void TradePopUpLayer::openConfirmation() {
    DialogLayer* dialog = engine::createAutoreleased<DialogLayer>();
    confirmation = dialog;
    dialog->setData("確認", {"本当にすべていりませんか？", "", "", ""}, {"いいえ", "はい"}, {2, 1},
                    {[dialog](engine::Ref*) { dialog->closeDialog(); },
                     [this, dialog](engine::Ref*) {
                         dialog->closeDialog();
                         // Yes closes the dialog first and then starts the popup's own closing
                         // animation; No leaves the popup open.
                         closePopUp();
                     }});
    dialog->closeCallback = [this](engine::Ref* closed) {
        // The pointer is cleared only for the dialog it refers to, so a late close of an earlier
        // dialog does not lose a newer one.
        if (confirmation == closed) confirmation = nullptr;
    };
    addChild(dialog);
}

void TradePopUpLayer::decide() {
    // The town detail opens on the town this popup stands over, on its plant page, where room is made.
    if (Player* player = PlayerManager::getInstance()->player) {
        player->playerParam.townDetailIndex = town;
        player->playerParam.townDetailTab = 0;
    }
    // The scene changes even without a player, but then no town or tab has been stored for it.
    SceneManager::getInstance()->changeScene(kTownDetailScene, 3);
}

void TradePopUpLayer::closePopUp() {
    // Set before the animation moves on, since the opening trigger checks it. Removal happens
    // later, in the frame's play-end callback, so the popup still exists when this returns.
    isClosing = true;
    frame->setAnimeStep(kWindowRow, 1);
    closeSound();
}
