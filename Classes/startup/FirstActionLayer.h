#pragma once
// The overlay of every tutorial and first-action guide: screen 50 over the popup background, its frame
// opening, holding on its open frame and closing on animation row 2, the navigator, position animation,
// background and up to four text lines of a guide, optional pointing arrows, and the taps of its button 0.
// A modal popup: it claims every touch that reaches it. The owner creates it with
// engine::createAutoreleased<FirstActionLayer>(), fills it (again, any number of times while it is open)
// and adds it to a layer, which owns it; the guide removes itself when its frame has closed. The arrows
// are its children and are registered with the animation manager until then. Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/ModalLayer.h"

class AnimeSprite;
class MultiResolutionLayer;

class FirstActionLayer : public ModalLayer {
public:
    static constexpr int kScreen = 50;
    static constexpr int kPositionRow = 1;
    static constexpr int kFrameRow = 2;
    static constexpr int kNaviRow = 3;
    static constexpr int kRepeatRow = 4;
    static constexpr int kHiddenRow = 6;
    static constexpr int kFrameCellSwap = 1;
    static constexpr int kBackGroundZ = -1160;
    static constexpr int kLayoutZ = -700;
    static constexpr int kHoldFrame = 8;
    static constexpr int kGuideSound = 27;
    static constexpr float kRepeatDelaySeconds = 1.0f;
    // The pointing arrow: animation 18 of project 20.
    static constexpr int kArrowProject = 20;
    static constexpr int kArrowAnime = 18;
    // Where guides go on their owner's UI layer, drawn above everything on the screen.
    static constexpr int kGuideZ = 100;
    static constexpr float kGuideGlobalZ = 100.0f;
    // The guide that points at the stage detail's floor list, and its arrow from the visible centre.
    static constexpr int kArrowGuide = 25;
    static constexpr int kArrowGuideX = 90;
    static constexpr int kArrowGuideY = 580;
    // The multi-arrow form: a fixed arrow, then one per flagged slot, from the visible centre.
    static constexpr int kSlotCount = 4;
    static constexpr int kFixedArrowX = -190;
    static constexpr int kFixedArrowY = 640;
    static constexpr std::array<int, kSlotCount> kSlotArrowX = {-205, 200, 310, -315};
    static constexpr std::array<int, kSlotCount> kSlotArrowY = {450, 450, 500, 500};

    ~FirstActionLayer() override;
    bool init() override;
    std::string getDescription() const override { return "FirstActionLayer"; }

    // The guide of `id` as every screen shows one: filled from its first-action row (with its arrow for
    // guide 25), on `owner`'s UI layer at kGuideZ with global z kGuideZ and fading in. The first tap on it
    // ends the guide (the server is told) and closes it, then runs `onDismissed` when given; taps while it
    // closes do nothing. nullptr when the layer could not be built.
    static FirstActionLayer* showGuide(MultiResolutionLayer* owner, int id,
                                       const std::function<void()>& onDismissed = nullptr);

    // The plain form: navigator (looping), position animation (once), texts, background, sound 27.
    void initParam(int naviAnime, int positionAnime, int backGround, const std::vector<std::string>& texts);
    // Guide 25 first adds its arrow; any other id adds none.
    void initParam(int guideId, int naviAnime, int positionAnime, int backGround,
                   const std::vector<std::string>& texts);
    // A fixed arrow and one for each of the first four slots flagged; guideId is not used.
    void initParam(int guideId, const std::vector<bool>& slots, int naviAnime, int positionAnime,
                   int backGround, const std::vector<std::string>& texts);
    // A looping arrow at (x, y) on this layer, exempt from the global pause.
    void addArrow(int x, int y);

    void setTouchCallback(const Callback& began, const Callback& cancelled, const Callback& ended);
    // Runs once the frame has closed, after the arrows are released and before the guide leaves its
    // parent; a later call replaces it.
    void setCloseCallback(const Callback& callback) { closeCallback = callback; }
    // Lets the held frame play its closing part (a frame still opening plays on into it rather than
    // hold); again while closing changes nothing more.
    void closeLayer();

    void setNaviAnime(int anime);
    void setPositonAnime(int anime);
    // Line k to text widget k, stopping at the shorter of the list and the widgets.
    void setText(const std::vector<std::string>& texts);

    BaseUI* getLayout() const { return layout; }
    const std::vector<AnimeSprite*>& getArrows() const { return arrows; }

private:
    void onFrameEnd();
    void playRepeat(int loops);

    BaseUI* layout = nullptr;
    // Children of this layer, registered with the animation manager until the frame has closed.
    std::vector<AnimeSprite*> arrows;
    Callback closeCallback;
    bool isClosing = false;
    bool isClosed = false;
};
