#pragma once
// The base of every popup. It builds nothing by itself; each popup opts into the services it wants: a
// fixed-priority listener that claims every touch reaching it, the fade in and the fade out with removal,
// the shared background screen 75, and the open and close sounds. A popup is owned by the node it is
// added to and removes itself when it closes. Main thread only.
#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

class BaseUI;

class ModalLayer : public engine::Layer {
public:
    // Popup callbacks get the object that ran them (the popup, or the screen of a button).
    using Callback = std::function<void(engine::Ref* sender)>;

    static constexpr int kOpenSound = 54;
    static constexpr int kCloseSound = 53;
    static constexpr int kBackGroundScreen = 75;
    static constexpr int kListenerPriority = 1;
    static constexpr float kFadeSeconds = 0.5f;

    ModalLayer() = default;
    ~ModalLayer() override;
    // The engine layer's own set-up; popups replace it with theirs.
    bool init() override;
    std::string getDescription() const override { return "ModalLayer"; }

    // Registers a swallowing listener at fixed priority 1 that claims every touch it sees. Once per popup.
    void modalProcess();
    // True on an inactive popup fades it in over 0.5 s; on an active one (true or false) fades it out over
    // 0.5 s and then removes it with clean-up; false on an inactive popup does nothing.
    void setIsActive(bool active);
    bool getIsActive() const { return isActive; }
    // setIsActive(false); the sender is not read.
    void menuCloseCallback(engine::Ref* sender);

    // Adds screen 75 at zOrder with background 1 showing.
    void setBackGround(int zOrder);
    // 0, 1 or 2 shows only that background; any other value changes nothing. Needs setBackGround first.
    void setBackGroundColor(int color);
    void setVisibleBackGround(bool visible);

    // Sound 54, played when the window reaches its open pose.
    virtual void openSound();
    // Sound 53, played when the popup starts closing.
    virtual void closeSound();

    engine::EventListenerTouchOneByOne* getModalListener() const { return modalListener.get(); }
    BaseUI* getBackGroundUi() const { return backGroundUi; }
    bool getIsClosing() const { return isClosing; }

    // Assigned by the owner of a windowed popup; runs once, with the popup, when its closing animation
    // ends (finishWindow).
    Callback closeCallback;

protected:
    // Plays a built window's opening half on windowRow. Its first trigger is the open pose (step 0 and
    // the open sound, unless a close has begun by then); the end of its closing half finishes the popup.
    void playWindowOpen(BaseUI* frame, int windowRow);
    // Once: runs closeCallback (the popup stays alive through it, whoever lets go of it there), then
    // removes the popup.
    void finishWindow();
    // Plays a window's closing half (step 1 on its window row) and asks again after retrySeconds, in case
    // the open pose had not been reached yet; then the close sound.
    void playWindowClose(BaseUI* frame, int windowRow, float retrySeconds);
    // Held as well as registered, so removing it stays safe after the dispatcher let go of it.
    engine::RefPtr<engine::EventListenerTouchOneByOne> modalListener;
    BaseUI* backGroundUi = nullptr;
    bool isActive = false;
    // Set when a close begins; the open pose no longer holds the window then.
    bool isClosing = false;
    bool isFinished = false;
};
