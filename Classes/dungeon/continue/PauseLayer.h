#pragma once
// The pause menu over a run: the dungeon and stage names and four commands (the in-game settings, the
// gathered-items view, give up with a confirmation, close). Close lets the frame play its closing part,
// then fades the menu out and runs resumeCallback; a confirmed give-up sends the give-up command and, at
// the frame's end, replaces the scene by the game-over screen. It claims every touch that reaches it. The
// owner creates it with engine::createAutoreleased<PauseLayer>(), sets resumeCallback, adds it to a layer
// (which owns it) and activates it. Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "ui/ModalLayer.h"

class BaseUI;
class ConfigPopLayer;
class ContinueLayer;
class DialogLayer;

class PauseLayer : public ModalLayer {
public:
    using Action = std::function<void()>;

    static constexpr int kFrameScreen = 72;
    static constexpr int kRowScreen = 73;
    static constexpr int kButtonScreen = 27;
    static constexpr int kFrameRow = 2;
    static constexpr int kListNode = 0;
    static constexpr int kCommandRow = 0;
    static constexpr int kGiveUpRow = 32;
    static constexpr int kCommandCount = 4;
    static constexpr float kRowWidth = 750.0f;
    static constexpr float kRowHeight = 112.0f;
    static constexpr float kListHeight = 840.0f;
    static constexpr int kDialogZ = 2;
    static constexpr int kViewZ = -800;
    static constexpr int kButtonSound = 56;
    static constexpr int kGameOverScene = 9;
    static constexpr float kSceneFadeSeconds = 1.5f;
    enum Command { SETTINGS = 0, GATHERED = 1, GIVE_UP = 2, CLOSE = 3 };

    PauseLayer();
    ~PauseLayer() override;
    bool init() override;
    std::string getDescription() const override { return "PauseLayer"; }

    void showPauseMenu();
    // The frame plays its closing part; menuClose runs at its end.
    void closePop();
    void showDialog();
    void menuClose();

    // Run when the menu closes without a give-up (the run controller resumes the run).
    Action resumeCallback;

    BaseUI* getMenuUi() const { return menuUi; }
    const std::vector<BaseUI*>& getCommandButtons() const { return commandButtons; }
    ContinueLayer* getGatheredView() const { return gatheredView.get(); }
    DialogLayer* getEndCheckDialog() const { return endCheckDialog.get(); }
    ConfigPopLayer* getConfigPopLayer() const { return configPopLayer.get(); }
    bool getIsGiveUp() const { return isGiveUp; }

private:
    void runCommand(int tag);

    bool isButtonPushed = false;
    int selectButtonIndex = 0;
    BaseUI* menuUi = nullptr;
    bool isGiveUp = false;
    bool isMenuClosed = false;
    std::array<Action, kCommandCount> commandCallbacks;
    std::vector<BaseUI*> commandButtons;
    engine::RefPtr<ContinueLayer> gatheredView;
    engine::RefPtr<DialogLayer> endCheckDialog;
    engine::RefPtr<ConfigPopLayer> configPopLayer;
};
