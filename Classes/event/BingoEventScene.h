#pragma once
// Scene 36, the card of the running bingo event: one of its two 5 x 5 cards with a stamp on every
// cleared panel, the selected panel's mission with its target and hint, the arrows between the cards,
// the how-to and reward-list popups and the way to the event's dungeon. Once the card has opened it asks
// the game server for the card state and plays the stamps of the newly cleared panels one after
// another, then presents the completed lines it was given, with their rewards, and a completed card's
// prize; a completed card can be reset. Created by the scene manager, owned by its scene; main thread
// only.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Scene.h"
#include "event/BingoManager.h"
#include "ui/WorldSceneLayer.h"

class AnimeSprite;
class BaseUI;

class BingoEventScene : public WorldSceneLayer {
public:
    static constexpr int kPanelCount = BingoManager::kPanelCount;
    static constexpr int kCentrePanel = BingoManager::kCentrePanel;
    static constexpr int kEventType = 1;
    static constexpr int kDungeonScene = 37;
    static constexpr int kButtonSound = 56;
    static constexpr int kCommonHeadingRow = 1;
    // Screens.
    static constexpr int kFrameScreen = 124;
    static constexpr int kMissionScreen = 125;
    static constexpr int kProgressScreen = 135;
    static constexpr int kHintScreen = 136;
    static constexpr int kBarScreen = 137;
    static constexpr int kCardScreen = 126;
    static constexpr int kHowToScreen = 11;
    static constexpr int kArrowScreen = 41;
    static constexpr int kRewardScreen = 122;
    static constexpr int kResetScreen = 20;
    static constexpr int kDungeonScreen = 116;
    static constexpr int kFrameZ = -600;
    static constexpr int kCardZ = -100;
    // Animations.
    static constexpr int kStampAnime = 79;
    static constexpr int kEffectAnime = 16;
    static constexpr int kCursorAnime = 80;
    static constexpr int kFinishedStampFrame = 29;
    static constexpr int kLineRestAnime = 1;
    static constexpr int kColumnLineAnime = 14;
    static constexpr int kRowLineAnime = 15;
    static constexpr int kDiagonalLineAnime = 16;
    static constexpr int kOtherDiagonalLineAnime = 17;
    static constexpr int kLinesDoneAnime = 18;
    static constexpr int kCardCompleteAnime = 20;
    static constexpr int kLineCount = 12;
    static constexpr int kLastLine = 11;
    static constexpr int kLineRewardCount = 6;
    static constexpr float kLinePauseSeconds = 2.0f;
    static constexpr int kPopupZ = -100;
    static constexpr float kStampSeconds = 0.7f;
    static constexpr float kPollSeconds = 0.5f;
    static constexpr const char* kCardPicture = "bingo_01.png";
    static constexpr const char* kDungeonText = "ダンジョンへ";
    static constexpr const char* kResetText = "リセットする";
    static constexpr const char* kResetCheckTitle = "リセット確認";
    static constexpr const char* kResetEndTitle = "リセット完了";
    static constexpr const char* kResetEndText = "ビンゴカードをリセットしました。";
    // Stamp states.
    static constexpr int kNotCleared = 0;
    static constexpr int kStamped = 1;
    static constexpr int kNewlyCleared = 2;
    // Sequence states.
    static constexpr int kIdle = 0;
    static constexpr int kStampsPlaying = 1;  // stamps, then lines
    static constexpr int kCompletionPlaying = 3;

    static engine::Scene* createScene();

    BingoEventScene() = default;
    ~BingoEventScene() override;
    std::string getDescription() const override { return "BingoEventScene"; }

    using WorldSceneLayer::init;
    bool init() override;
    void update(float dt) override;

    void showHowTo();
    void showReward();
    void updateMission(int mission);
    void pushBingoSheet(int panel);
    void changeSheet(int direction);
    void updatePanelDiff();
    void updateSheet();
    void checkStamp();
    void checkBingo();
    void showGet();
    void showComplete();
    void showCompleteGet();
    void showResetCheck();
    void showResetEnd();
    void waitCatchBingoList();
    // Polls for the answer to the reset; on an accepted one merges it, redraws the card from it and
    // shows the end dialog. A refused reset leaves the alert to the error watch and the card as it was.
    void waitResetBingo();

    // The lines the card has completed, their rewards and whether the card is now complete; the next
    // checkBingo presents them (at once when the card is idle). The check's reply carries no completed
    // lines, so nothing in the game calls this yet; the card refresh clears what it was given. Line ids
    // outside 0 to 11 are skipped.
    void presentLines(const std::vector<int>& lines, const std::vector<BingoManager::bingoReward>& rewards,
                      bool cardComplete);

    // Panel i's place on the card.
    static std::pair<float, float> panelPosition(int panel);
    // The mission of a panel, -1 for the centre or a panel off the card; and back.
    static int missionOfPanel(int panel);
    static int panelOfMission(int mission);
    // Where the line sprite stands for a line and the animation it plays there; {0, 0} and -1 for an id
    // outside 0 to 11.
    static std::pair<float, float> linePosition(int line);
    static int lineAnime(int line);

    // --- What tests read ---------------------------------------------------------------------------
    int getCardIndex() const { return cardIndex; }
    int getSequenceState() const { return sequenceState; }
    int getSelectedPanel() const { return selectedPanel; }
    bool getIsChecked() const { return isChecked; }
    bool getIsComplete() const { return isComplete; }
    int getNewLineCount() const { return newLineCount; }
    const std::vector<int>& getNewLines() const { return newLines; }
    const std::vector<BingoManager::bingoReward>& getLineRewards() const { return lineRewards; }
    const std::vector<int>& getStampStates() const { return stampStates; }
    const std::vector<int>& getNewStamps() const { return newStamps; }
    const std::vector<int>& getStampAnimes() const { return stampAnimes; }
    BaseUI* getFrame() const { return frameUi; }
    BaseUI* getMissionPanel() const { return missionUi; }
    BaseUI* getProgressBox() const { return progressUi; }
    BaseUI* getHintBox() const { return hintUi; }
    BaseUI* getProgressBar() const { return progressBarUi; }
    BaseUI* getHintBar() const { return hintBarUi; }
    BaseUI* getCard() const { return cardUi; }
    BaseUI* getHowToButton() const { return howToUi; }
    BaseUI* getPrevArrow() const { return prevArrowUi; }
    BaseUI* getNextArrow() const { return nextArrowUi; }
    BaseUI* getRewardButton() const { return rewardUi; }
    BaseUI* getResetButton() const { return resetUi; }
    BaseUI* getDungeonButton() const { return dungeonUi; }
    AnimeSprite* getCursor() const { return cursor; }
    AnimeSprite* getLineSprite() const { return lineSprite; }
    AnimeSprite* getStamp(int panel) const;

private:
    void buildScreens();
    void buildSprites();
    void onCardOpened();
    void stampStep();
    void onLineEnded();
    // Back to idle after a presentation: cover gone, arrows and cursor back.
    void endSequence();
    // A press, release and decide button whose decide runs `decided` after sound 56.
    void bindButton(BaseUI* screen, int button, std::function<void()> decided);
    void bindArrow(BaseUI* screen, int direction);
    void bindPanel(int panel);
    bool takePress();
    bool releasePress();

    bool isPressed = false;
    bool isComplete = false;
    bool isCompletePending = false;
    bool isChecked = false;
    int sequenceState = kIdle;
    int pressedPanel = 0;
    int selectedPanel = 0;
    int nextStamp = 0;
    int newStampCount = 0;
    int cardIndex = 0;
    int newLineCount = 0;
    int nextLine = 0;
    // What the line sprite's play end leads to.
    enum class LineStep { Line, LinesDone, CardComplete };
    LineStep lineStep = LineStep::Line;
    std::vector<int> newLines;
    std::vector<BingoManager::bingoReward> lineRewards;
    // Outcomes of the client when the check was sent: any later answer ends the wait.
    uint32_t answersBeforeCheck = 0;
    uint32_t answersBeforeReset = 0;
    uint32_t failuresBeforeReset = 0;
    std::vector<int> hintFlags;
    std::vector<int> stampAnimes;
    std::vector<int> stampStates;
    std::vector<int> newStamps;

    BaseUI* frameUi = nullptr;
    BaseUI* missionUi = nullptr;
    BaseUI* progressUi = nullptr;
    BaseUI* hintUi = nullptr;
    BaseUI* progressBarUi = nullptr;
    BaseUI* hintBarUi = nullptr;
    BaseUI* cardUi = nullptr;
    BaseUI* howToUi = nullptr;
    BaseUI* prevArrowUi = nullptr;
    BaseUI* nextArrowUi = nullptr;
    BaseUI* rewardUi = nullptr;
    BaseUI* resetUi = nullptr;
    BaseUI* dungeonUi = nullptr;
    AnimeSprite* cursor = nullptr;
    AnimeSprite* lineSprite = nullptr;
    std::vector<AnimeSprite*> stamps;
    std::vector<AnimeSprite*> effects;
};
