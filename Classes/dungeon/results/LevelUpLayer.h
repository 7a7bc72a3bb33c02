#pragma once
// The level-up popup the result screen's gauge opens at each level gained: the old and the new level
// with the stamina and life at each (a value that did not change drawn black), a level-up jingle over
// the paused music, and one button that runs the owner's close step and closes the popup. It installs no
// touch-swallowing listener. The owner creates it, calls init and setData and adds it to its scene,
// which owns it; the popup removes itself when its frame has closed. Main thread only.
#include <functional>
#include <string>

#include "ui/ModalLayer.h"

class BaseUI;

class LevelUpLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 88;
    static constexpr int kButtonScreen = 8;
    static constexpr int kFrameRow = 2;
    static constexpr int kHiddenNode = 0;
    static constexpr int kButtonNode = 2;
    static constexpr int kJingle = 22;
    static constexpr int kLabelCount = 8;
    static constexpr const char* kButtonLabel = "OK";

    LevelUpLayer() = default;
    ~LevelUpLayer() override;
    bool init() override;
    std::string getDescription() const override { return "LevelUpLayer"; }

    // Labels 0 to 7: the two levels, the two staminas, the two lives with the bought life-ups, the two
    // staminas again. onClose runs with the popup when its button is released; it may be empty.
    void setData(int oldLevel, int newLevel, const Callback& onClose);
    // The frame plays its closing part; the popup leaves at its end.
    void closePopUp();

    BaseUI* getFrameScreen() const { return frameScreen; }
    BaseUI* getOkButton() const { return okButton; }

private:
    BaseUI* frameScreen = nullptr;
    BaseUI* okButton = nullptr;
    Callback closeHandler;
    bool isFinished = false;
};
