#pragma once
// What the bingo how-to and reward-list popups share: a frame screen that opens on its animation row 3
// and removes the popup when that row's animation ends, a close button (screen 53), and a page marker of
// three pages between a left and a right arrow (screens 131, 107 and 132). One pressed flag serves the
// close button and both arrows. The popups run none of the modal base's own set-up: the frame's
// full-screen background panel takes the touches that miss its buttons. Owned by the layer it is added
// to; main thread only.
#include <vector>

#include "ui/ModalLayer.h"

class BaseUI;

class BingoPagedPopup : public ModalLayer {
public:
    static constexpr int kPageCount = 3;
    static constexpr int kFrameRow = 3;
    static constexpr int kCloseScreen = 53;
    static constexpr int kHolderScreen = 131;
    static constexpr int kMarkerScreen = 132;
    static constexpr int kArrowScreen = 107;
    static constexpr int kLeftArrowCell = 54;
    static constexpr int kRightArrowCell = 55;
    static constexpr int kButtonSound = 56;
    static constexpr float kArrowItemWidth = 70.0f;
    static constexpr float kMarkerItemWidth = 38.0f;
    static constexpr float kItemHeight = 50.0f;
    static constexpr float kArrowX = 10.0f;
    static constexpr float kArrowY = 50.0f;
    static constexpr const char* kLitMarker = "f";
    static constexpr const char* kUnlitMarker = "g";

    // Every marker's label: lit for the current page, unlit for the others.
    void refreshList();
    // 0 one page back, any other value one page forward, kept within the pages; then refreshList.
    void pushArrow(int direction);

    int getCurrentPage() const { return currentPage; }
    int getPageCount() const { return pageCount; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getCloseButton() const { return closeButton; }
    BaseUI* getPageHolder() const { return pageHolder; }
    BaseUI* getLeftArrow() const { return leftArrow; }
    BaseUI* getRightArrow() const { return rightArrow; }
    const std::vector<BaseUI*>& getMarkers() const { return markers; }

protected:
    // Builds the frame from frameScreen (not yet added), the close button into its node closeNode and
    // the page holder into its node holderNode, and starts the opening.
    void buildPaged(int frameScreen, int closeNode, int holderNode);
    // Runs at the open pose, after the row is held and the open sound has played.
    virtual void onOpened() {}
    // The close button's action, after its sound.
    virtual void onClosePressed() = 0;

    int currentPage = 0;
    int pageCount = 0;
    int pressedArrow = 0;
    bool isPressed = false;
    BaseUI* frame = nullptr;
    BaseUI* closeButton = nullptr;
    BaseUI* pageHolder = nullptr;
    BaseUI* leftArrow = nullptr;
    BaseUI* rightArrow = nullptr;
    std::vector<BaseUI*> markers;

private:
    void bindArrow(BaseUI* arrow, int direction);
};
