/*
 * Shows one guide over the screen and takes it through opening, holding and closing. init sets up
 * the layout and its animation callbacks, so it must run before the initParam forms, which fill in
 * the content. A tap reaches closeLayer, which releases the held frame; when the frame row ends,
 * onFrameEnd gives the arrows back, runs the close callback and removes the layer. isClosing keeps
 * the hold callbacks from stopping a closing frame, and isClosed lets the ending run once.
 */
#include "startup/FirstActionLayer.h"

#include <algorithm>
#include <memory>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"
#include "ui/MultiResolutionLayer.h"

namespace {

// Gives a sprite back to the animation manager when it still holds it.
void giveBack(AnimeSprite* sprite) {
    // The pointer is looked up in the manager's list before it is used. onFrameEnd leaves its
    // entries in arrows, so the destructor comes here again with the same pointers, finds them
    // unregistered and does nothing.
    AnimeManager* animes = AnimeManager::getInstance();
    const auto& registered = animes->getSpriteList();
    if (std::find(registered.begin(), registered.end(), sprite) != registered.end())
        animes->removeSprite(sprite);
}

// The origin counts too: an origin of (10, 0) with a size of 640 by 1136 gives (330, 568).
engine::Vec2 visibleCentre() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size size = director->getVisibleSize();
    return {origin.x + size.width / 2.0f, origin.y + size.height / 2.0f};
}

}  // namespace

FirstActionLayer::~FirstActionLayer() {
    // A guide torn down with its scene before its frame closed still gives its arrows back.
    for (AnimeSprite* arrow : arrows) giveBack(arrow);
}

bool FirstActionLayer::init() {
    if (!engine::Layer::init()) return false;
    closeCallback = nullptr;
    setBackGround(kBackGroundZ);

    layout = BaseUI::create();
    layout->setData(kScreen, 0);
    layout->setAnime(kPositionRow, 2, 1);
    layout->setAnime(kNaviRow, 1, 0);
    layout->setAnime(kFrameRow, 1, 1);
    // The frame holds on its open pose at trigger 0, or 8 frames in at the latest; a guide closed while
    // it was still opening plays on into its closing instead, or a tap that early would leave it up.
    layout->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        if (!isClosing) layout->setAnimeStep(kFrameRow, 0);
    });
    // The checker does the holding itself at frame 8, so during a close its callback must set the
    // row going again.
    layout->setAnimeFrameChecker(kFrameRow, kHoldFrame, 0, [this](engine::Ref*) {
        if (isClosing) layout->setAnimeStep(kFrameRow, 1);
    });
    layout->setPlayEndCallback(kFrameRow, [this](engine::Ref*) { onFrameEnd(); });
    // The repeat row plays once, rests for kRepeatDelaySeconds, then loops, since a loop count of
    // 0 means endless.
    playRepeat(1);
    layout->setPlayEndCallback(kRepeatRow, [this](engine::Ref*) {
        layout->runAction(engine::Sequence::create(engine::DelayTime::create(kRepeatDelaySeconds),
                                                   engine::CallFunc::create([this] { playRepeat(0); }),
                                                   nullptr));
    });
    layout->setTriggerCallback(kNaviRow, 0, [this](engine::Ref*) { layout->setAnimeStep(kNaviRow, 0); });
    layout->setAnimeFrameChecker(kNaviRow, kHoldFrame, 0);
    layout->setPartsCell(kFrameRow, kFrameCellSwap);
    layout->setIsAnimeVisible(kHiddenRow, false);
    addChild(layout, kLayoutZ);

    arrows.clear();
    modalProcess();
    setCascadeOpacityEnabled(true);
    // The layer starts fully transparent, and cascading applies that to its children as well, so
    // nothing shows until the opacity is raised.
    setOpacity(0);
    return true;
}

void FirstActionLayer::playRepeat(int loops) {
    layout->setAnime(kRepeatRow, 0, loops);
}

// isClosed is set before the callback runs, so a second end of the row cannot repeat the steps.
// The extra reference keeps the layer alive if the callback removes it, and the callback is copied
// so that it may replace closeCallback while it runs.
void FirstActionLayer::onFrameEnd() {
    if (isClosed) return;
    isClosed = true;
    engine::RefPtr<FirstActionLayer> keep(this);
    for (AnimeSprite* arrow : arrows) giveBack(arrow);
    if (closeCallback) {
        Callback callback = closeCallback;
        callback(this);
    }
    removeFromParentAndCleanup(true);
}

FirstActionLayer* FirstActionLayer::showGuide(MultiResolutionLayer* owner, int id,
                                              const std::function<void()>& onDismissed) {
    if (!owner) return nullptr;
    auto* layer = engine::createAutoreleased<FirstActionLayer>();
    if (!layer) return nullptr;
    TutorialManager* tutorial = TutorialManager::getInstance();
    layer->initParam(id, tutorial->getFirstActionNaviAnime(id), tutorial->getFirstActionNaviPosition(id),
                     tutorial->getFirstActionNaviBackGround(id), tutorial->getFirstActionText(id));
    // The flag is shared through a pointer because std::function may copy the lambda, and each
    // copy must see that the guide was already dismissed.
    auto dismissed = std::make_shared<bool>(false);
    layer->setTouchCallback(nullptr, nullptr, [layer, id, onDismissed, dismissed](engine::Ref*) {
        if (*dismissed) return;
        *dismissed = true;
        // onDismissed runs on the tap itself, while the frame is still closing; code that must
        // wait for the end belongs in setCloseCallback.
        TutorialManager::getInstance()->endFirstAction(id);
        layer->closeLayer();
        if (onDismissed) onDismissed();
    });
    owner->addChildUi(layer, kGuideZ);
    layer->setGlobalZOrder(kGuideGlobalZ);
    layer->setIsActive(true);
    return layer;
}

void FirstActionLayer::initParam(int naviAnime, int positionAnime, int backGround,
                                 const std::vector<std::string>& texts) {
    setNaviAnime(naviAnime);
    setPositonAnime(positionAnime);
    setText(texts);
    setBackGroundColor(backGround);
    Kob_SoundManager::PlaySound(kGuideSound);
}

void FirstActionLayer::initParam(int guideId, int naviAnime, int positionAnime, int backGround,
                                 const std::vector<std::string>& texts) {
    if (guideId == kArrowGuide) {
        // The arrow offsets count from the visible centre, whose fraction is dropped: a centre of
        // (375.5, 667) puts this arrow at (465, 1247).
        const engine::Vec2 centre = visibleCentre();
        addArrow(static_cast<int>(centre.x) + kArrowGuideX, static_cast<int>(centre.y) + kArrowGuideY);
    }
    initParam(naviAnime, positionAnime, backGround, texts);
}

void FirstActionLayer::initParam(int /*guideId*/, const std::vector<bool>& slots, int naviAnime,
                                 int positionAnime, int backGround, const std::vector<std::string>& texts) {
    const engine::Vec2 centre = visibleCentre();
    const int cx = static_cast<int>(centre.x);
    const int cy = static_cast<int>(centre.y);
    addArrow(cx + kFixedArrowX, cy + kFixedArrowY);
    // Stops at the shorter of the flags and the position table. Flags {true, false, true} give
    // three arrows from the centre: the fixed one, one at (-205, 450) and one at (310, 500).
    for (size_t i = 0; i < slots.size() && i < kSlotArrowX.size(); ++i) {
        if (slots[i]) addArrow(cx + kSlotArrowX[i], cy + kSlotArrowY[i]);
    }
    initParam(naviAnime, positionAnime, backGround, texts);
}

void FirstActionLayer::addArrow(int x, int y) {
    AnimeSprite* arrow = AnimeManager::getInstance()->createAnime(kArrowProject, 1);
    // Without a sprite the guide simply goes on without this arrow.
    if (!arrow) return;
    arrow->setAnime(kArrowAnime, 0, false);
    arrow->setPosition(static_cast<float>(x), static_cast<float>(y));
    addChild(arrow, kLayoutZ);
    // Remembered so that giveBack can release it; being a child of the layer does not take it off
    // the manager's list.
    arrows.push_back(arrow);
}

void FirstActionLayer::setTouchCallback(const Callback& began, const Callback& cancelled,
                                        const Callback& ended) {
    layout->setTouchCallback(0, began, cancelled, ended, 0, -1);
}

void FirstActionLayer::closeLayer() {
    // Set before the row moves on, because the trigger and frame callbacks read it to decide
    // whether to hold.
    isClosing = true;
    layout->setAnimeStep(kFrameRow, 1);
}

void FirstActionLayer::setNaviAnime(int anime) {
    layout->setAnime(kNaviRow, anime, 0);
}

void FirstActionLayer::setPositonAnime(int anime) {
    layout->setAnime(kPositionRow, anime, 1);
}

void FirstActionLayer::setText(const std::vector<std::string>& texts) {
    layout->setText(texts);
}
