#pragma once
// The controller of one dungeon run (one floor of one stage): sets the run up on the dungeon scene's two
// layers (the HUD puts the guardian into its window), drives the per-frame order of the dungeon's managers
// (the ghosts step only while the run plays), holds the run state every other dungeon part consults,
// turns the first touch into the start count-down, the game-start guide or the magic guide, routes taps
// and long taps to the map and the avatar, opens and closes the pause menu, the continue offer and the
// first-action guides, decides victory and defeat and leaves for the result or game-over scene.
// Ownership: a plain singleton created on first use and never destroyed. The layers are the scene's (not
// owned; the scene's destruction unbinds them); the progress bar and the HUD are owned; the popups are
// children of the UI layer. Main thread only.
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

class FirstActionLayer;
class GameHeaderFooter;
class GameLayer;
class ModalLayer;
class ProgressBar;
class UiLayer;

class GameManager {
public:
    // The run state.
    enum GameState {
        StateWaiting = 0,
        StatePlaying = 1,
        StateDead = 2,
        StateUnused = 3,
        StateRunOver = 4,
        StateResult = 5,
        StatePaused = 6,
        StateGuide = 7
    };
    static constexpr int kGameStartGuide = 14;
    static constexpr int kGameStartSecondGuide = 15;
    static constexpr int kMagicGuide = 6;
    static constexpr int kPopupZ = -800;
    static constexpr int kGuideZ = -700;
    static constexpr float kCountDownSeconds = 2.0f;
    static constexpr float kSceneFadeSeconds = 1.5f;
    static constexpr float kContinueActionDelay = 0.5f;
    static constexpr int kResultScene = 8;
    static constexpr int kGameOverScene = 9;
    // The member of a reply that settles the quest (its result or give-up).
    static constexpr const char* kSettlementMember = "quest_clear_info";
    static constexpr int kStartSound = 23;
    static constexpr int kMusicBase = 4;
    static constexpr int kFollowStopRows = 5;
    // The avatar's action state once its victory sequence has ended.
    static constexpr int kVictoryDone = 7;
    // The tutorial step reported when the tutorial's first dungeon is won.
    static constexpr int kTutorialFirstRunStep = 4;

    static GameManager* getInstance();

    // --- Binding and set-up -------------------------------------------------------------------------
    // Binds the scene's layers and sets a run up.
    void init(GameLayer* game, UiLayer* ui);
    // The chips and the avatar onto the map layer.
    void parentAdd();
    void gameInit();
    // The scene that owns these layers is going: nothing of the run is reached again until the next init.
    void releaseLayers(GameLayer* game, UiLayer* ui);

    // --- Frames -------------------------------------------------------------------------------------
    // The run's step, after the physics step; the game layer calls it.
    void gameUpdate(float dt);
    // The HUD's step; the UI layer calls it.
    void uiUpdate(float dt);

    // --- Touches (map-layer points) -----------------------------------------------------------------
    void touchedEvent(const engine::Vec2& point);
    void longTouchBeganEvent(const engine::Vec2& point) { (void)point; }
    void longTouchedEvent(const engine::Vec2& point);

    // --- Popups -------------------------------------------------------------------------------------
    void setIsContinue(bool open);
    // The continue offer's two outcomes: the player paid for a continue (the pickaxe life restored and
    // the offer's mana recovery kind and amount), or gave up.
    void resurrect(int recoveryLife, int recoveryType, int recoveryMana);
    void giveUp();
    void setIsPause(bool pause);
    void pushPause();
    // Each frame while a server-error alert shows; only the first call of a run that finds it playing
    // (or paused) pauses, once.
    void httpErrorProc();
    void showFirstAction(int guide);
    void showFirstAction(int guide, const std::vector<bool>& flags);
    void showGameStartFirstAction();
    void setFirstActionParam(int guide);
    void closeFirstAction();
    void showStartCountDown();

    // --- Camera -------------------------------------------------------------------------------------
    void startFollow();
    void stopFollow();
    void checkIsFollow(int row, int rowCount);
    // Whether the view scrolled since the last call (always in stage 0).
    bool checkMapScrool();

    void addSpeedTest();

    // --- State --------------------------------------------------------------------------------------
    int getGameState() const { return gameState; }
    GameLayer* getGameLayer() const { return gameLayer; }
    UiLayer* getUiLayer() const { return uiLayer; }
    GameHeaderFooter* getHeaderFooter() const { return headerFooter.get(); }
    ProgressBar* getProgressBar() const { return progressBar.get(); }
    ModalLayer* getPauseLayer() const { return pauseLayer.get(); }
    ModalLayer* getContinueLayer() const { return continueLayer.get(); }
    FirstActionLayer* getFirstActionLayer() const { return firstActionLayer.get(); }
    bool getIsFollow() const { return isFollow; }
    bool getIsGameStart() const { return isGameStart; }
    bool getIsInitEnd() const { return isInitEnd; }

    // --- The run's report -------------------------------------------------------------------------
    // The commands that close a run (the quest result, the give-up with its continue report, the
    // tutorial step) go out as the dungeon scene fades; their outcome is the next screens' to show.
    // Out: sent, nothing failed so far. Settled: one failed, but the quest's own settlement was taken (and
    // its reply is merged into the record at once).
    // ReadBackDue, ReadingBack, then Unsettled: the settlement was not taken (or its answer was lost),
    // and the record is read back from the server.
    enum class Report { None, Out, Settled, ReadBackDue, ReadingBack, Unsettled };
    // Marks the report sent, with the failure count before it.
    void beginRunReport();
    // Each frame, by the screens after the run, before their error watch (whose stay branch clears the
    // pending result): moves the report on once its commands have answered. alertShown: the screen's watch
    // stands an alert, so it has seen a failed exchange even where its reset of the status did not take
    // (a request queued behind the failed one was still out then).
    void pollRunReport(bool alertShown);
    void endRunReport() { report = Report::None; }
    Report getRunReport() const { return report; }
    bool isRunReportOut() const { return report != Report::None; }
    // The goal is dug: the run only closes from here (its stage-clear guide, then the result), and what
    // goes wrong meanwhile is the result screen's to show.
    bool isGoalReached() const { return goalReached; }
    // Back to the state at construction, unbound (tests).
    void resetForTesting();

    // The pause requests and guides asked for while no run is bound, oldest first: the background
    // handler and the avatar's rules can ask before a dungeon scene exists.
    std::vector<bool> pauseRequests;
    std::vector<int> firstActionRequests;
    // The avatar's move speed step, 0 to 3.
    int charaSpeed = 2;

private:
    GameManager() = default;
    // The continue offer and the pause menu, made for the controller to add and activate; null when
    // there is none to show (GameManagerPopups.cpp).
    ModalLayer* makeContinueLayer();
    ModalLayer* makePauseLayer();
    void activateContinueLayer(ModalLayer* layer);
    void victory();
    // Play begins: state 1, the clock, the HUD's buttons and the floor's music.
    void startPlay();
    void refreshGuardianMana(int recoveryType, int recoveryMana);
    void setHudActive(bool active);
    void pauseRun(bool pause);
    void addPopup(ModalLayer* popup, int z);
    void openGuide(int guide, const std::vector<bool>* flags, bool stopSounds);
    int selectedStage() const;

    GameLayer* gameLayer = nullptr;
    UiLayer* uiLayer = nullptr;
    std::unique_ptr<ProgressBar> progressBar;
    std::unique_ptr<GameHeaderFooter> headerFooter;
    engine::RefPtr<ModalLayer> pauseLayer;
    engine::RefPtr<ModalLayer> continueLayer;
    engine::RefPtr<FirstActionLayer> firstActionLayer;
    int gameState = StateWaiting;
    bool isFollow = false;
    bool isGameStart = false;
    float prevLayerY = 0.0f;
    float layerY = 0.0f;
    bool isHttpError = false;
    bool isTouchProc = false;
    bool isInitEnd = false;
    bool isPlayStarted = false;
    bool goalReached = false;
    // The game-start guide's touches: 0 on its first page.
    int gameStartGuideTouches = 0;
    Report report = Report::None;
    uint32_t reportFailuresBefore = 0;
};
