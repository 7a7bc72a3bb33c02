/*
 * Builds the popup's node tree and steps the page marker. A subclass calls buildPaged, adds the
 * frame itself and then calls refreshList, since buildPaged leaves the marker labels unset. The
 * frame's animation row drives the rest: its trigger holds the open pose and calls onOpened, and
 * its end calls finishWindow. Arrow taps reach pushArrow, which moves currentPage and relabels the
 * markers.
 */
#include "event/BingoPagedPopup.h"

#include "Util/CustomMenu.h"
#include "Util/Kob_SoundManager.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"
#include "ui/HeldButton.h"

namespace {

// The item's fixed size is what the menu aligns by, so the content can be shifted inside it
// without moving its neighbours.
engine::MenuItem* holderItem(float width, float height, engine::Node* content, float x, float y) {
    engine::MenuItem* item = engine::MenuItem::create();
    item->setContentSize(engine::Size(width, height));
    item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    content->setPosition(x, y);
    item->addChild(content);
    return item;
}

}  // namespace

void BingoPagedPopup::buildPaged(int frameScreen, int closeNode, int holderNode) {
    frame = BaseUI::create();
    frame->setData(frameScreen, 0);
    frame->setAnime(kFrameRow, 1, 1);
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        // A trigger that arrives during closing must not hold the row again, or the end callback
        // that removes the popup would not come.
        if (isClosing) return;
        frame->setAnimeStep(kFrameRow, 0);
        openSound();
        onOpened();
    });
    frame->setPlayEndCallback(kFrameRow, [this](engine::Ref*) { finishWindow(); });

    closeButton = BaseUI::create();
    closeButton->setData(kCloseScreen, 0);
    closeButton->setIsImageVisible(0, false);
    ui::bindHeldButton(closeButton, isPressed, [this] {
        // The close action may lead to the popup's removal; this reference keeps it alive until
        // the callback returns.
        engine::RefPtr<BingoPagedPopup> keep(this);
        Kob_SoundManager::PlaySound(kButtonSound);
        onClosePressed();
    });
    frame->setNode(closeNode, closeButton);

    pageHolder = BaseUI::create();
    pageHolder->setData(kHolderScreen, 0);
    frame->setNode(holderNode, pageHolder);

    leftArrow = BaseUI::create();
    leftArrow->setData(kArrowScreen, 0);
    leftArrow->setPartsCell(0, kLeftArrowCell);
    bindArrow(leftArrow, 0);
    rightArrow = BaseUI::create();
    rightArrow->setData(kArrowScreen, 0);
    rightArrow->setPartsCell(0, kRightArrowCell);
    bindArrow(rightArrow, 1);

    pageCount = kPageCount;
    markers.clear();
    for (int page = 0; page < pageCount; ++page) {
        BaseUI* marker = BaseUI::create();
        marker->setData(kMarkerScreen, 0);
        markers.push_back(marker);
    }
    // Left to right: arrow, three markers, arrow. Without padding the row is 70 + 3 * 38 + 70 =
    // 254 wide.
    std::vector<engine::MenuItem*> items;
    items.push_back(holderItem(kArrowItemWidth, kItemHeight, leftArrow, kArrowX, kArrowY));
    for (BaseUI* marker : markers)
        items.push_back(holderItem(kMarkerItemWidth, kItemHeight, marker, 0.0f, 0.0f));
    items.push_back(holderItem(kArrowItemWidth, kItemHeight, rightArrow, kArrowX, kArrowY));
    CustomMenu* menu = CustomMenu::createWithArray(items);
    menu->alignItemsHorizontallyWithPadding(0.0f);
    pageHolder->setNode(0, menu);
}

void BingoPagedPopup::bindArrow(BaseUI* arrow, int direction) {
    ui::bindHeldButton(arrow, isPressed, pressedArrow, direction, [this, direction] {
        Kob_SoundManager::PlaySound(kButtonSound);
        pushArrow(direction);
    });
}

void BingoPagedPopup::refreshList() {
    for (size_t page = 0; page < markers.size(); ++page)
        markers[page]->setBMFontText(0, static_cast<int>(page) == currentPage ? kLitMarker : kUnlitMarker);
}

// Steps first and clamps afterwards: right on page 2 gives 3, then 2 again; left on page 0 gives
// -1, then 0. The lower bound is tested last, so a page count of 0 still ends on page 0.
void BingoPagedPopup::pushArrow(int direction) {
    currentPage += direction == 0 ? -1 : 1;
    if (currentPage >= pageCount - 1) currentPage = pageCount - 1;
    if (currentPage < 0) currentPage = 0;
    refreshList();
}
