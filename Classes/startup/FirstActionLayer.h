#pragma once
// Placeholder of the first-action guide overlay (docs/PLACEHOLDERS.md): screen 50 over the popup
// background, its frame opening, holding and closing on animation row 2, the guide's texts, navigator and
// background, the taps of its button 0 and the close callback; no pointing arrows or refills yet. A modal
// popup: it claims every touch that reaches it. The owner creates it with
// engine::createAutoreleased<FirstActionLayer>(), fills it and adds it to a layer, which owns it; the guide
// removes itself when its frame has closed. Main thread only.
#include <string>
#include <vector>

#include "ui/ModalLayer.h"

class FirstActionLayer : public ModalLayer {
public:
    static constexpr int kScreen = 50;
    static constexpr int kPositionRow = 1;
    static constexpr int kFrameRow = 2;
    static constexpr int kNaviRow = 3;
    static constexpr int kHiddenRow = 6;
    static constexpr int kBackGroundZ = -1160;
    static constexpr int kLayoutZ = -700;
    static constexpr int kHoldFrame = 8;
    static constexpr int kGuideSound = 27;

    bool init() override;
    std::string getDescription() const override { return "FirstActionLayer"; }

    // The guide's navigator animation (looping), position animation (once), background and text lines.
    void initParam(int guide, int naviAnime, int positionAnime, int backGround,
                   const std::vector<std::string>& texts);
    void setTouchCallback(const Callback& began, const Callback& cancelled, const Callback& ended);
    // Runs once the frame has closed, before the guide leaves its parent; a later call replaces it.
    void setCloseCallback(const Callback& callback) { closeCallback = callback; }
    // Lets the held frame play its closing part.
    void closeLayer();

    BaseUI* getLayout() const { return layout; }

private:
    BaseUI* layout = nullptr;
    Callback closeCallback;
    bool isClosed = false;
};
