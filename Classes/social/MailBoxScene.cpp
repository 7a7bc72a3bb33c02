/*
 * Shows the mailbox and lets the player take presents one at a time or together. Once the frame's
 * opening animation reaches its trigger the list is requested; a polling wait merges the reply and
 * refreshMailList rebuilds the rows from the player record. A tap on a row opens a popup, and
 * taking a present sends the open command, whose own wait shows the result dialog and requests the
 * list again. Both waits share one action tag, so only one is pending at a time, and the rows and
 * the receive-all button share isTouch and touchIndex, so only one is held at a time.
 */
#include "social/MailBoxScene.h"

#include <algorithm>
#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlantManager.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "net/ServerApiCalls.h"
#include "social/MailPopUpLayer.h"
#include "social/SocialCommon.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/GridBuilder.h"
#include "ui/HeldButton.h"

namespace {

constexpr int kListNode = 2;
constexpr int kReceiveAllNode = 3;
// Both waits carry this tag, so startWait can stop whichever one is pending without knowing which
// it is.
constexpr int kWaitTag = 0x3a11;
constexpr const char* kClose = "とじる";
constexpr const char* kReceive = "受け取る";
constexpr const char* kDoneTitle = "受け取り完了";
constexpr const char* kDoneLine = "アイテムを受け取りました。";

using social::player;

int intOf(const engine::VariantMap& entry, const char* key) {
    return engine::valueOf(entry, key).asInt();
}

// What the receive-all command hands out: every present but the living ones.
bool takenByReceiveAll(const MailBoxScene::mailParam& mail) {
    // Keep this in step with the confirm dialog, which tells the player that living things are
    // left out. It decides whether the receive-all button is enabled.
    return mail.presentType == MailBoxScene::ITEM || mail.presentType == MailBoxScene::DIAMOND ||
           mail.presentType == MailBoxScene::GOLD;
}

}  // namespace

engine::Scene* MailBoxScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    MailBoxScene* layer = engine::createAutoreleased<MailBoxScene>();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

MailBoxScene::~MailBoxScene() {
    engine::log("MailBoxScene destructor");
}

bool MailBoxScene::init() {
    engine::log("-- MailBoxScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    category = ALL;
    page = 1;
    isTouch = false;
    touchIndex = 0;
    maxPresentCount = 0;
    mailCount = 0;
    createHeadLine(kTitleRow, 0, 0);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kFrameRow, 1, 1);
    // The first list request is tied to the frame's animation and not sent from init itself. The
    // trigger halts the animation, shows the guide if it has not been done yet, and then asks for
    // page 1 of all mails.
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        frame->setAnimeStep(kFrameRow, 0);
        if (!TutorialManager::getInstance()->getFirstAction(kGuide)) showFirstAction(kGuide);
        getMailList(ALL, 1);
    });
    addChild(frame, kFrameZ);
    frame->setText(0, "メール容量");
    frame->setIsTextVisible(1, true);
    frame->setIsTextVisible(2, false);
    frame->setIsImageVisible(std::vector<bool>{false, false});
    frame->setBMFontText(0, "0/999");

    listScroll = nullptr;
    receiveAllUi = BaseUI::create();
    // The button must exist before bindReceiveAll attaches the touch handling to it.
    receiveAllUi->setData(kReceiveAllScreen, 0);
    receiveAllUi->setIsImageVisible(0, false);
    bindReceiveAll();
    frame->setNode(kReceiveAllNode, receiveAllUi);
    scheduleUpdate();
    return true;
}

void MailBoxScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

// --- Waits ------------------------------------------------------------------------------------------

void MailBoxScene::startWait(void (MailBoxScene::*wait)()) {
    // One wait at a time: a new command's wait replaces the one before.
    stopActionByTag(kWaitTag);
    (this->*wait)();
}

void MailBoxScene::getMailList(MailBoxType type, int pageNo) {
    // The command goes out before the wait starts, so the first poll inside startWait already
    // looks at this request.
    ServerApiCalls::getInstance()->serverApi_GetPresentBoxList(pageNo, type);
    startWait(&MailBoxScene::waitCatchMailList);
}

void MailBoxScene::waitCatchMailList() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (!api->isWorking() && api->isResultReady) {
        // Emptied before the merge, so that the list is built from this reply's mails and not from
        // those of an earlier one.
        player()->playerParam.mail_info.clear();
        PlayerManager::getInstance()->serverDataUpdate();
        refreshMailList();
        setIsLoading(false, 0);
        return;
    }
    // Each poll is a one-shot delay that calls the method again; no repeating action has to be
    // stopped when the reply comes.
    auto* again =
        engine::Sequence::create(engine::DelayTime::create(kWaitSeconds),
                                 engine::CallFunc::create([this] { waitCatchMailList(); }), nullptr);
    again->setTag(kWaitTag);
    runAction(again);
}

void MailBoxScene::waitCatchOpenMail() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // A refused or lost command never raises the result flag; the wait ends on it, with the box as it
    // was and the scene base's alert, rather than taking whichever reply comes next for its own.
    const bool failed = api->getFailureCount() != failuresAtOpen;
    if (!api->isWorking() && failed) return;
    if (!api->isWorking() && api->isResultReady) {
        player()->playerParam.mail_info.clear();
        PlayerManager::getInstance()->serverDataUpdate();
        // Raised only after a successful open, since a failed one has already returned above.
        PlayerManager::getInstance()->isWorldRefresh = true;
        // The dialog goes up first and the list is fetched again behind it, so that the received
        // present can drop out of the rows. getMailList starts its own wait, and this one ends
        // here.
        showResultDialog(openAll);
        getMailList(category, 1);
        return;
    }
    auto* again =
        engine::Sequence::create(engine::DelayTime::create(kWaitSeconds),
                                 engine::CallFunc::create([this] { waitCatchOpenMail(); }), nullptr);
    again->setTag(kWaitTag);
    runAction(again);
}

// --- The list ---------------------------------------------------------------------------------------

void MailBoxScene::splitIndention(const std::string& text, std::vector<std::string>& pieces) {
    // The result has two or three pieces, so readEntry may index 0 and 1 without a test. "a" gives
    // "a" and "", "a\nb" gives "a" and "b", and "a\nb\nc\nd" gives "a", "b" and "c": text after
    // the third newline is dropped.
    pieces.clear();
    size_t start = 0;
    for (int found = 0; found < 3; ++found) {
        const size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, newline - start));
        start = newline + 1;
    }
    if (pieces.size() == 1) pieces.emplace_back();
}

MailBoxScene::mailParam MailBoxScene::readEntry(const engine::VariantMap& entry) {
    mailParam mail;
    mail.id = intOf(entry, "id");
    mail.title = engine::valueOf(entry, "title").asString();
    mail.count = intOf(entry, "count");
    mail.time = intOf(entry, "time");
    mail.is_already_read = intOf(entry, "is_already_read");
    mail.creation_date = engine::valueOf(entry, "creation_date").asString();
    splitIndention(engine::valueOf(entry, "message").asString(), mail.messageLines);
    mail.messageLine1 = mail.messageLines[0];
    mail.messageLine2 = mail.messageLines[1];
    // The first match wins, in the order item, animal, plant, gems, money. An entry with item_id 5
    // and money_count 100 is therefore listed as item 5, and its money is not reflected in the
    // row. Gems and money set no presentId, and an entry with none of these keeps the type that
    // mailParam starts with.
    if (intOf(entry, "item_id") != 0) {
        mail.presentType = ITEM;
        mail.presentId = intOf(entry, "item_id");
    } else if (intOf(entry, "animal_id") != 0) {
        mail.presentType = ANIMAL;
        mail.presentId = intOf(entry, "animal_id");
    } else if (intOf(entry, "plant_id") != 0) {
        mail.presentType = PLANT;
        mail.presentId = intOf(entry, "plant_id");
    } else if (intOf(entry, "free_gem_count") > 0) {
        mail.presentType = DIAMOND;
    } else if (intOf(entry, "money_count") > 0) {
        mail.presentType = GOLD;
    }
    return mail;
}

std::string MailBoxScene::iconOf(const mailParam& mail) {
    ItemManager* items = ItemManager::getInstance();
    // Items need two steps, from item id to icon id to file name. Gems and money have fixed icons,
    // and every other type falls back to the message icon.
    switch (mail.presentType) {
        case ITEM:
            return items->getIconFileNameActive(items->getIconIdfromItemId(mail.presentId));
        case ANIMAL:
            return AnimalManager::getInstance()->getAnimalIconName(mail.presentId);
        case PLANT:
            return PlantManager::getInstance()->getIconName(mail.presentId);
        case DIAMOND:
            return items->getIconFileNameActive(kDiamondIcon);
        case GOLD:
            return items->getIconFileNameActive(kGoldIcon);
        default:
            return items->getIconFileNameActive(kMessageIcon);
    }
}

void MailBoxScene::refreshMailList() {
    // The scroll offset has to be read before the old list is removed, so that the new list can
    // open at the same place.
    float fromTop = ui::scrolledFromTop(listScroll);
    if (listScroll) {
        listScroll->removeAllChildren();
        frame->removeNode(kListNode, listScroll);
        listScroll = nullptr;
    }
    mailList.clear();
    const engine::VariantMap& mails = player()->playerParam.mail_info;
    // Rows follow the iteration order of mail_info; nothing here sorts them. The index in mailList
    // is from now on the row number used by tags, buttons and selectRow.
    for (const auto& [key, value] : mails) mailList.push_back(readEntry(value.asVariantMap()));
    // Presents already received are not listed again; read plain messages stay.
    std::erase_if(mailList,
                  [](const mailParam& mail) { return mail.is_already_read == 1 && mail.presentType != 0; });
    rowButtonList.clear();
    selectRow = 0;
    // The buttons of the old rows can no longer report a release, so a hold on one of them would
    // block further touches. A hold on the receive-all button is kept, because that button
    // survives the rebuild.
    if (isTouch && touchIndex != kReceiveAllTouch) isTouch = false;  // a held row went with the rows

    // The first number on the counter comes from the player record, not from the number of rows,
    // so the two can differ after received presents are filtered out.
    maxPresentCount = engine::valueOf(player()->playerParam.user_info, "max_present_count").asInt();
    mailCount = static_cast<int>(mailList.size());
    char count[48];
    std::snprintf(count, sizeof count, "%d/%d", maxPresentCount, kShownMax);
    frame->setBMFontText(0, count);

    if (mailList.empty()) {
        frame->setIsTextVisible(1, true);
        frame->setIsTextVisible(2, false);
    } else {
        frame->setIsTextVisible(1, false);
        frame->setIsTextVisible(2, false);
        listMenu = CustomMenu::create();
        addScrollMail(0, mailCount);
        rowCount = mailCount;
        listScroll = CustomScrollNode::create();
        listScroll->initialize(engine::Vec2(0, 0), engine::Size(kRowWidth, kViewHeight));
        listScroll->setScrollHeight(listMenu, rowCount, kRowHeight, 0);
        listScroll->setScrollCallback([](CustomScrollNode*) { engine::log("-- scroll top --"); },
                                      [](CustomScrollNode*) { engine::log("-- scroll bottom --"); }, nullptr,
                                      nullptr, nullptr);
        frame->setNode(kListNode, listScroll);
        // place compares the current ids with those marked at the last row tap and gives a shift
        // in rows. A result of -1 takes one row height off the offset, and 0 leaves it unchanged.
        fromTop += static_cast<float>(place.moved(mailIds()) * kRowHeight);
        ui::scrollFromTop(listScroll, fromTop);
    }
    bool receivable = false;
    for (const mailParam& mail : mailList) receivable = receivable || takenByReceiveAll(mail);
    // Image 0 is the unavailable look. A box holding only messages, animals and plants leaves the
    // button off.
    receiveAllUi->setIsImageVisible(0, !receivable);
    receiveAllUi->setIsButtonTouch(0, receivable);
}

std::vector<int> MailBoxScene::mailIds() const {
    std::vector<int> ids;
    // Ids are in row order, which place.mark and place.moved depend on when they are given a row
    // number.
    for (const mailParam& mail : mailList) ids.push_back(mail.id);
    return ids;
}

void MailBoxScene::addScrollMail(int first, int end) {
    // Covers rows first up to but not including end; both must lie within mailList. The row number
    // n becomes the item tag, the button tag and the value that the touch callbacks compare with
    // selectRow.
    for (int n = first; n < end; ++n) {
        const mailParam& mail = mailList[static_cast<size_t>(n)];
        engine::MenuItem* item = engine::MenuItem::create();
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(n);
        item->setContentSize(engine::Size(kRowWidth, static_cast<float>(kRowHeight)));
        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        row->setText(0, mail.title);
        row->setText(1, mail.messageLine1);
        row->setText(2, mail.messageLine2);
        char number[24];
        // The shown number starts at one, so row 0 reads "1.".
        std::snprintf(number, sizeof number, "%d.", n + 1);
        row->setText(3, std::string(number) + "届いた日時　" + mail.creation_date);
        row->setImageFile(0, iconOf(mail));
        // Plain messages keep the unread look even after they were read; for presents the read
        // flag decides.
        const bool unread = mail.presentType == MESSAGE || mail.is_already_read == 0;
        row->setIsImageVisible(1, unread);
        row->setIsImageVisible(2, !unread);

        BaseUI* button = BaseUI::create();
        button->setData(kRowButtonScreen, 0);
        button->setIsBMFontVisble(std::vector<bool>{false, false});
        button->setIsImageVisible(0, false);
        button->setTag(n);
        row->setNode(0, button);
        rowButtonList.push_back(button);
        bindRowButton(button, n);
        item->addChild(row);
        listMenu->addChild(item);
    }
    // Runs after the loop because the alignment needs all items in the menu.
    listMenu->alignItemsVerticallyWithPadding(0);
}

// --- Touches ----------------------------------------------------------------------------------------

void MailBoxScene::bindRowButton(BaseUI* button, int n) {
    // A press claims isTouch and records its row; the other two callbacks act only for that row.
    // The touchIndex test is needed because selectRow goes back to 0 on a refresh: with
    // receive-all held, row 0 would otherwise match and release a touch that is not its own.
    button->setTouchCallback(
        0,
        [this, button, n](engine::Ref*) {
            if (isTouch) return;
            isTouch = true;
            touchIndex = 0;
            selectRow = n;
            button->setAnime(0, 1, 1);
        },
        [this, button, n](engine::Ref*) {
            if (!isTouch || n != selectRow || touchIndex == kReceiveAllTouch) return;
            isTouch = false;
            button->setAnime(0, 2, 1);
        },
        [this, button, n](engine::Ref*) {
            if (!isTouch || n != selectRow || touchIndex == kReceiveAllTouch) return;
            // Released before onTouchItem, so the touch state is free again when the popup opens.
            isTouch = false;
            button->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            onTouchItem();
        },
        0, -1);
}

void MailBoxScene::bindReceiveAll() {
    // Works on the same isTouch and touchIndex as the rows, so a held row and this button exclude
    // each other. touchIndex goes back to 0 before the dialog opens, or the row callbacks would go
    // on treating the touch as this button's.
    ui::bindHeldButton(receiveAllUi, isTouch, touchIndex, kReceiveAllTouch, [this] {
        touchIndex = 0;
        getAllGift();
    });
}

// --- Mails ------------------------------------------------------------------------------------------

void MailBoxScene::onTouchItem() {
    // selectRow may be out of range for a list that has changed since the press; such a tap is
    // ignored.
    if (selectRow < 0 || selectRow >= static_cast<int>(mailList.size())) return;
    mailParam& mail = mailList[static_cast<size_t>(selectRow)];
    // Remembers the tapped row together with the ids around it, which lets the next refresh work
    // out how far the rows have shifted.
    place.mark(selectRow, mailIds());
    MailPopUpLayer* popup = engine::createAutoreleased<MailPopUpLayer>();
    if (!popup) return;
    mailPopUp = popup;
    if (mail.presentType == MESSAGE) {
        // A plain message has only a close button and sends no open command; closing it just
        // rebuilds the list from the record already held.
        popup->setMailDataNormal(mail.title, mail.messageLines, {kClose}, {[this](engine::Ref* sender) {
                                     static_cast<MailPopUpLayer*>(sender)->closeMail();
                                     refreshMailList();
                                 }});
    } else {
        mail.iconFileName = iconOf(mail);
        // The id is copied because a refresh may rebuild mailList while the popup is open, which
        // would leave the reference mail dangling inside the callback.
        const int32_t mailId = mail.id;
        // Labels and callbacks pair up by position: the first only closes, the second closes and
        // sends the open command.
        popup->setMailDataGift(
            mail.title, mail.messageLines, {kClose, kReceive},
            {[](engine::Ref* sender) { static_cast<MailPopUpLayer*>(sender)->closeMail(); },
             [this, mailId](engine::Ref* sender) { receive(static_cast<MailPopUpLayer*>(sender), mailId); }},
            mail.iconFileName, {mail.messageLine1, mail.messageLine2});
    }
    addChildUi(popup, kPopUpZ);
    engine::log("-- select mail %d --", selectRow);
}

void MailBoxScene::receive(MailPopUpLayer* popup, int32_t mailId) {
    popup->closeMail();
    sendOpenMail(mailId);
}

void MailBoxScene::sendOpenMail(int32_t mailId) {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // Read before the command is sent, so waitCatchOpenMail can tell a failure of this command
    // from earlier ones. openAll is also set now, because the wait passes it to the result dialog.
    failuresAtOpen = api->getFailureCount();
    openAll = false;
    api->serverApi_OpenMail(mailId, page, category, 0, player()->currentTownNo,
                            PlayerManager::getInstance()->isStb ? 1 : 0);
    startWait(&MailBoxScene::waitCatchOpenMail);
}

void MailBoxScene::sendOpenMailAll() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    failuresAtOpen = api->getFailureCount();
    openAll = true;
    // Receive-all differs from a single open in two arguments: the mail id is 0 and the all flag
    // is 1.
    api->serverApi_OpenMail(0, page, category, 1, player()->currentTownNo,
                            PlayerManager::getInstance()->isStb ? 1 : 0);
    startWait(&MailBoxScene::waitCatchOpenMail);
}

void MailBoxScene::getAllGift() {
    DialogLayer* dialog = engine::createAutoreleased<DialogLayer>();
    if (!dialog) return;
    confirmDialog = dialog;
    // Nothing is sent until the second button is tapped; the first one only closes the dialog.
    dialog->setData("確認", {"いきもの以外のアイテムを", "全て受け取りますか？", "", ""}, {"いいえ", "はい"},
                    {0, 1},
                    {[](engine::Ref* sender) { static_cast<DialogLayer*>(sender)->closeDialog(); },
                     [this](engine::Ref* sender) {
                         sendOpenMailAll();
                         static_cast<DialogLayer*>(sender)->closeDialog();
                     }});
    addChildUi(dialog, kDialogZ);
}

void MailBoxScene::showResultDialog(bool all) {
    DialogLayer* dialog = engine::createAutoreleased<DialogLayer>();
    if (!dialog) return;
    resultDialog = dialog;
    dialog->setData(kDoneTitle, {kDoneLine, "", "", ""}, {kClose}, {[this, all](engine::Ref* sender) {
                        static_cast<DialogLayer*>(sender)->closeDialog();
                        // After receive-all, closing the dialog also rebuilds the rows from
                        // whatever the record holds by then. After a single open, the list request
                        // that follows the dialog does that alone.
                        if (all) refreshMailList();
                    }});
    addChildUi(dialog, kDialogZ);
}

// --- First-action guide -------------------------------------------------------------------------------

void MailBoxScene::showFirstAction(int guide) {
    // The scene holds on to the guide layer while it is shown and drops it in the callback passed
    // here.
    firstActionLayer = FirstActionLayer::showGuide(this, guide, [this] { firstActionLayer.reset(); });
}
