/*
 * Sets up the how-to popup on the paged popup base, and starts its closing animation when the
 * close button is pressed.
 */
#include "event/BingoHowToLayer.h"

#include "ui/BaseUI.h"

namespace {
// Frame widgets.
constexpr int kSecondBackgroundNode = 1;
constexpr int kHolderNode = 2;
constexpr int kCloseNode = 3;
}  // namespace

BingoHowToLayer::~BingoHowToLayer() = default;

bool BingoHowToLayer::init() {
    if (!engine::Layer::init()) return false;
    currentPage = 0;
    pageCount = 0;
    isPressed = false;
    // Comes before the lines below because they use the frame it builds.
    buildPaged(kFrameScreen, kCloseNode, kHolderNode);
    frame->setIsNodeVisible(kSecondBackgroundNode, false);
    addChild(frame);
    refreshList();
    return true;
}

void BingoHowToLayer::closeDialog() {
    isClosing = true;
    playWindowClose(frame, kFrameRow, kCloseRetrySeconds);
}
