/*
 * Shows the login bonus as a window with a scrolling row of reward icons and a close button,
 * beside a navigator who speaks. init builds the fixed parts, and setMode then fills in the texts,
 * rewards and button action, so it must come after init. A tap on the button runs the stored
 * action, and closePopUp starts the closing animation by releasing the held rows. isClosing keeps
 * the navigator from stopping again on the way out, and the layer's own update drives both
 * screens.
 */
#include "startup/LoginBonusLayer.h"

#include <algorithm>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"

namespace {

// Nodes of the window screen: refreshList hangs the reward list on the first, init the close
// button on the second.
constexpr int kRewardListNode = 0;
constexpr int kCloseButtonNode = 1;
constexpr int kNaviLines = 4;
constexpr int kNaviRows[] = {2, 3, 4};
constexpr int kNaviWindowRow = 2;
constexpr int kNaviCharacterRow = 3;
constexpr int kNaviSpeechRow = 4;
constexpr int kNaviHiddenRow = 6;
constexpr int kIconImages = 6;
// The day count of the continued-login record.
constexpr const char* kContinuedDaysKey = "day";

// The string table may have no line for a row; an empty text is shown then.
std::string firstLine(const std::vector<std::string>& lines) {
    return lines.empty() ? std::string() : lines.front();
}

}  // namespace

LoginBonusLayer::~LoginBonusLayer() = default;

bool LoginBonusLayer::init() {
    if (!ModalLayer::init()) return false;
    // Clears the callback, so setCloseCallback has an effect only when called after init.
    closeCallback = nullptr;
    // Once the bonus is on screen the next world load does not ask for it again.
    if (Player* player = PlayerManager::getInstance()->player)
        player->playerParam.user_info["first_login"] = false;
    engine::log("-- LoginBonusLayer init --");

    window = BaseUI::create();
    window->setData(kWindowScreen, 0);

    closeButton = BaseUI::create();
    closeButton->setData(kCloseButtonScreen, 0);
    // A starting label; setMode replaces it with the button text of the chosen mode.
    closeButton->setText(0, kCloseText);
    closeButton->setIsImageVisible(std::vector<bool>{false, false, false});
    closeButton->setIsTextVisible(std::vector<bool>{true, false, false});
    closeButton->setTouchCallback(
        0,
        [this](engine::Ref*) {
            isButtonHeld = true;
            closeButton->setAnime(0, 1, 1);
        },
        [this](engine::Ref*) {
            isButtonHeld = false;
            closeButton->setAnime(0, 2, 1);
        },
        [this](engine::Ref*) {
            // A release counts only after a press that was not cancelled.
            if (!isButtonHeld) return;
            isButtonHeld = false;
            // The action may close and release the popup, so this reference keeps the layer alive
            // until the handler returns.
            engine::RefPtr<LoginBonusLayer> keep(this);
            closeButton->setAnime(0, 3, 1);
            if (buttonAction) {
                // Copied first, because an action that calls setMode replaces buttonAction while
                // it is still running.
                PopupCallback action = buttonAction;
                action(this);
            }
            Kob_SoundManager::PlaySound(kButtonSound);
        },
        0, -1);
    window->setNode(kCloseButtonNode, closeButton);
    addChild(window);

    navigator = BaseUI::create();
    navigator->setData(kNavigatorScreen, 0);
    navigator->setText(std::vector<std::string>{kNaviTitle, "", "", ""});
    navigator->setIsAnimeVisible(kNaviHiddenRow, false);
    // The speech window's button has no use here and would take the taps meant for the close button.
    navigator->setIsButtonTouch(0, false);
    addChild(navigator);
    scheduleUpdate();
    return true;
}

void LoginBonusLayer::update(float) {
    // The layer passes its own frame updates on to the two screens, which is why init calls
    // scheduleUpdate.
    window->update();
    navigator->update();
}

// Can be called again to show other content: the rewards and action are replaced and the old list
// is removed. The unnamed fourth argument is ignored. A mode outside 0 to kModeCount - 1 is logged
// and shown as mode 0, so the row numbers worked out below stay within the known modes.
void LoginBonusLayer::setMode(int newMode, const std::string& message, const std::vector<int>& ids,
                              const std::vector<std::string>&, const PopupCallback& action) {
    if (newMode < 0 || newMode >= kModeCount) {
        engine::log("-- LoginBonusLayer: no mode %d, shown as mode 0 --", newMode);
        newMode = 0;
    }
    mode = newMode;
    StringManager* strings = StringManager::getInstance();
    // Navigator rows start at 1, so mode 0 reads row 1; the window's title and button texts start
    // at kPopupTextRow instead.
    const int naviRow = mode + 1;
    const int naviAnime = strings->getNaviAnime(naviRow);
    std::vector<std::string> lines[kNaviLines];
    for (int page = 0; page < kNaviLines; ++page) lines[page] = strings->getNaviText(naviRow, page);

    rewardIds = ids;
    buttonAction = action;
    // The window opens from its first frame and holds at its trigger; its end finishes the popup.
    playWindowOpen(window, kWindowRow);

    const int textRow = kPopupTextRow + mode;
    const std::vector<std::string> titles = strings->getTitle(textRow);
    const std::vector<std::string> buttons = strings->getButtonName(textRow);
    if (mode == kContinuedMode) {
        // The first line frames the day count the reply gives: line 0, the count, line 1.
        const Player* player = PlayerManager::getInstance()->player;
        const int days =
            player ? engine::valueOf(player->playerParam.loginBonus, kContinuedDaysKey).asInt() : 0;
        // Only the first line of each page is shown at the end, so the whole sentence must be
        // folded into entry 0. With lines "A" and "B" and a count of 5 it becomes "A5B". The
        // resize makes both entries exist when the table gives fewer, and without a player the
        // count is 0.
        std::vector<std::string>& first = lines[0];
        first.resize(std::max<size_t>(first.size(), 2));
        first[0] = first[0] + std::to_string(days) + first[1];
    }
    window->setText(0, firstLine(titles));
    closeButton->setText(0, firstLine(buttons));
    window->setText(1, message);
    refreshList();
    playNavigator(naviAnime);
    std::vector<std::string> shown;
    for (const std::vector<std::string>& page : lines) shown.push_back(firstLine(page));
    navigator->setText(shown);
}

void LoginBonusLayer::playNavigator(int naviAnime) {
    // Each row is reset before it gets its own animation. The step is then set to 1, so a row that
    // an earlier call left held at its trigger runs again.
    for (int row : kNaviRows) navigator->setAnime(row, 0, 0);
    navigator->setAnime(kNaviWindowRow, 1, 1);
    navigator->setAnimeStep(kNaviWindowRow, 1);
    navigator->setTriggerCallback(kNaviWindowRow, 0,
                                  [this](engine::Ref*) { navigator->setAnimeStep(kNaviWindowRow, 0); });
    navigator->setAnime(kNaviCharacterRow, naviAnime, 1);
    navigator->setAnimeStep(kNaviCharacterRow, 1);
    navigator->setTriggerCallback(kNaviCharacterRow, 0, [this](engine::Ref*) {
        // closePopUp sets this row going again, so a trigger reached during the close must not
        // hold it.
        if (!isClosing) navigator->setAnimeStep(kNaviCharacterRow, 0);
    });
    navigator->setAnime(kNaviSpeechRow, 0, 1);
    navigator->setPlayEndCallback(kNaviSpeechRow, [this](engine::Ref*) {
        engine::log("-- navi play end --");
        BaseUI* speaker = navigator;
        // The speech row plays once, rests for kNaviLoopDelaySeconds and then loops without end.
        // The wait runs as an action of the navigator, so it is tied to that node.
        navigator->runAction(engine::Sequence::create(
            engine::DelayTime::create(kNaviLoopDelaySeconds),
            engine::CallFunc::create([speaker] { speaker->setAnime(kNaviSpeechRow, 0, 0); }), nullptr));
    });
}

// Rebuilds the whole list from rewardIds. The old list leaves its node first, and rewardIcons is
// emptied with it because its pointers belong to icons of that list.
void LoginBonusLayer::refreshList() {
    if (rewardList) window->removeNode(kRewardListNode, rewardList);
    rewardList = nullptr;
    rewardIcons.clear();

    ItemManager* items = ItemManager::getInstance();
    std::vector<engine::MenuItem*> cells;
    for (size_t i = 0; i < rewardIds.size(); ++i) {
        // A cell only takes up space in the row: its callback is empty and the icon's button is
        // switched off, so tapping a reward does nothing.
        engine::MenuItem* cell = engine::MenuItem::create([](engine::Ref*) {});
        cell->setContentSize(engine::Size(kIconWidth, kIconHeight));
        cell->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        cell->setTag(static_cast<int>(i));
        BaseUI* icon = BaseUI::create();
        icon->setData(kIconScreen, 0);
        icon->setScale(kIconScale);
        icon->setIsButtonTouch(0, false);
        // The icon screen has further images, texts and number fonts; all but image 0, which takes
        // the reward's picture, are hidden.
        std::vector<bool> images(kIconImages, false);
        images[0] = true;
        icon->setIsImageVisible(images);
        icon->setIsTextVisible(0, false);
        icon->setIsBMFontVisble(std::vector<bool>{false, false});
        // A reward id is an item id, so it is turned into an icon id before the file name is
        // looked up.
        icon->setImageFile(0, items->getIconFileNameActive(items->getIconIdfromItemId(rewardIds[i])));
        cell->addChild(icon);
        rewardIcons.push_back(icon);
        cells.push_back(cell);
    }
    // One row of icons side by side, in a list that scrolls only when it is taller than its view.
    CustomMenu* row = CustomMenu::createWithArray(cells);
    row->alignItemsHorizontallyWithPadding(0.0f);
    row->setPositionY(kRowY);
    engine::MenuItem* rowItem = engine::MenuItem::create();
    // The wrapper item carries the row's height, which the vertical layout and the scroll range
    // work with.
    rowItem->setContentSize(engine::Size(0.0f, kIconHeight));
    rowItem->addChild(row);
    CustomMenu* rows = CustomMenu::createWithArray({rowItem});
    rows->alignItemsVerticallyWithPadding(0.0f);

    rewardList = CustomScrollNode::create();
    rewardList->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kViewWidth, kViewHeight));
    rewardList->setScrollHeight(rows, 1, static_cast<int>(kIconHeight), 0);
    // The inner row sits inside rowItem, so it is handed to the scroll node separately from the
    // outer menu.
    rewardList->setSubMenu({row});
    window->setNode(kRewardListNode, rewardList);
}

// Wraps the typed callback to fit the stored form, which takes a plain Ref. The cast relies on the
// sender being this popup. An empty callback is accepted and does nothing when called.
void LoginBonusLayer::setCloseCallback(const PopupCallback& callback) {
    closeCallback = [callback](engine::Ref* sender) {
        if (callback) callback(static_cast<LoginBonusLayer*>(sender));
    };
}

// Later calls return at once, so the closing sound plays once. The flag is set before the rows are
// released, since the character's trigger callback reads it; the window row then runs on to its
// end, which finishes the popup.
void LoginBonusLayer::closePopUp() {
    if (isClosing) return;
    isClosing = true;
    window->setAnimeStep(kWindowRow, 1);
    navigator->setAnimeStep(kNaviCharacterRow, 1);
    closeSound();
}
