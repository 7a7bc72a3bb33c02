#pragma once
// The popup the world map shows once for a town whose stage was cleared: the zone and the town complete,
// the friend limit before and after, a navigator line that a new district is open, and one close button.
// Made with engine::createAutoreleased, filled once with setData, owned by the layer it is added to; it
// swallows every touch it sees so the world behind it does not react. Main thread only.
#include <string>

#include "ui/ModalLayer.h"

class BaseUI;

class TownClearLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 111;
    static constexpr int kButtonScreen = 8;
    static constexpr int kNavigatorScreen = 50;
    static constexpr int kWindowRow = 2;
    static constexpr int kButtonCell = 9;
    static constexpr int kButtonSound = 56;
    static constexpr int kFriendIcon = 139;

    TownClearLayer() = default;
    ~TownClearLayer() override;
    // The engine layer's set-up; no callbacks held.
    bool init() override;
    std::string getDescription() const override { return "TownClearLayer"; }

    // Keeps the button action and builds the popup.
    void setData(const std::string& zone, const std::string& town, int oldFriendLimit, int newFriendLimit,
                 const Callback& buttonAction);
    void setExitCallback(const Callback& callback) { exitCallback = callback; }
    // The frame plays its closing part with the close sound; at its end the exit callback runs once and
    // the popup removes itself.
    void closePopUp();

    BaseUI* getFrame() const { return frame; }
    BaseUI* getCloseButton() const { return closeButton; }
    BaseUI* getNavigator() const { return navigator; }

    std::string zoneName, townName;
    int oldLimit = 0, newLimit = 0;
    // Run, with the popup, when the close button's touch ends.
    Callback okCallback;
    // Run, with the popup, when the closing animation ends.
    Callback exitCallback;

private:
    void finish();

    BaseUI* frame = nullptr;
    BaseUI* closeButton = nullptr;
    BaseUI* navigator = nullptr;
};
