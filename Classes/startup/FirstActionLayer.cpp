#include "startup/FirstActionLayer.h"

#include "Util/Kob_SoundManager.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"

bool FirstActionLayer::init() {
    if (!engine::Layer::init()) return false;
    closeCallback = nullptr;
    setBackGround(kBackGroundZ);

    layout = BaseUI::create();
    layout->setData(kScreen, 0);
    layout->setAnime(kFrameRow, 1, 1);
    layout->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) { layout->setAnimeStep(kFrameRow, 0); });
    layout->setAnimeFrameChecker(kFrameRow, kHoldFrame, 0);
    layout->setPlayEndCallback(kFrameRow, [this](engine::Ref*) {
        if (isClosed) return;
        isClosed = true;
        engine::RefPtr<FirstActionLayer> keep(this);
        if (closeCallback) {
            Callback callback = closeCallback;
            callback(this);
        }
        removeFromParentAndCleanup(true);
    });
    layout->setIsAnimeVisible(kHiddenRow, false);
    addChild(layout, kLayoutZ);

    modalProcess();
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    return true;
}

void FirstActionLayer::initParam(int /*guide*/, int naviAnime, int positionAnime, int backGround,
                                 const std::vector<std::string>& texts) {
    layout->setAnime(kNaviRow, naviAnime, 0);
    layout->setAnime(kPositionRow, positionAnime, 1);
    layout->setText(texts);
    setBackGroundColor(backGround);
    Kob_SoundManager::PlaySound(kGuideSound);
}

void FirstActionLayer::setTouchCallback(const Callback& began, const Callback& cancelled,
                                        const Callback& ended) {
    layout->setTouchCallback(0, began, cancelled, ended, 0, -1);
}

void FirstActionLayer::closeLayer() {
    layout->setAnimeStep(kFrameRow, 1);
}
