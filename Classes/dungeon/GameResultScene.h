#pragma once
// Scene 8: the screen that closes every run. It waits for the reply to the run's last command (the quest
// result after a victory, the give-up after a defeat), applies it once, and one second later shows the
// stage, the avatar and the party, the experience and gold counting up beside the level gauge, and after
// a victory the capsules on two pages (animal and plant capsules opening into the treasure-get popup,
// then the treasure boxes opening in place). After a victory with a support friend who is not yet a
// friend it offers a friend request. The flow animation holds at two points; when it plays to its end
// the screen leaves for the tutorial (while the tutorial step is 7 or less) or the world loading scene.
// Owned by its scene; main thread only.
#include <string>
#include <vector>

#include "dungeon/results/GetLayer.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"
#include "ui/MultiResolutionLayer.h"

class AnimeSprite;
class BaseUI;
class CustomScrollNode;
class FirstActionLayer;
class FriendRequestLayer;
class LevelUpLayer;
namespace engine {
class Action;
}

class GameResultScene : public MultiResolutionLayer {
public:
    static constexpr int kTutorialScene = 4;
    static constexpr int kWorldLoadScene = 24;
    static constexpr int kLastTutorialStep = 7;
    static constexpr int kRareTable = 10;
    static constexpr int kMainScreen = 42;
    static constexpr int kUnderlayScreen = 6;
    static constexpr int kButtonScreen = 27;
    static constexpr int kCellScreen = 43;
    static constexpr int kLevelUpScreen = 29;
    static constexpr int kMainZ = -600;
    static constexpr int kUnderlayZ = 50;
    static constexpr int kPopupZ = -300;
    static constexpr int kGuideZ = 100;
    static constexpr int kListenerPriority = 2;
    // Rows of the main screen.
    static constexpr int kIntroRow = 1;
    static constexpr int kFlowRow = 2;
    static constexpr int kDefeatGaugeRow = 11;
    static constexpr int kVictoryGaugeRow = 13;
    static constexpr int kDefeatPanelRow = 15;
    static constexpr int kItemPageRow = 16;
    static constexpr int kHoldFrame = 27;
    // Texts and nodes of the main screen.
    static constexpr int kDungeonNameText = 1;
    static constexpr int kStageNameText = 2;
    static constexpr int kCapsuleEmptyText = 4;
    static constexpr int kItemEmptyText = 6;
    static constexpr int kCaptionTexts[2] = {8, 10};
    static constexpr int kCapsulePageNode = 0;
    static constexpr int kCapsuleGridNode = 1;
    static constexpr int kItemPageNode = 2;
    static constexpr int kItemGridNode = 3;
    static constexpr int kDefeatPanelNode = 4;
    static constexpr int kItemPanelNode = 6;
    static constexpr int kButtonNode = 8;
    static constexpr int kAvatarNode = 9;
    static constexpr int kFirstPartyNode = 10;
    // The grid.
    static constexpr int kColumns = 5;
    static constexpr float kCellSize = 126.0f;
    static constexpr float kCellSpacing = 6.0f;
    static constexpr float kRowMenuY = 63.0f;
    static constexpr float kGridWidth = 662.0f;
    static constexpr float kCapsuleGridHeight = 630.0f;
    static constexpr float kItemGridHeight = 378.0f;
    static constexpr float kCellScale = 0.9f;
    static constexpr float kOpenAllStepSeconds = 0.25f;
    static constexpr float kSetupDelaySeconds = 1.0f;
    // Animations.
    static constexpr int kAvatarAnime = 54;
    static constexpr int kPartyAnime = 21;
    static constexpr int kCapsuleAnime = 86;
    static constexpr int kPlantAnime = 8;
    static constexpr int kNewMarkAnime = 91;
    static constexpr int kLevelUpEffectAnime = 86;
    static constexpr int kLevelUpEffectPose = 33;
    static constexpr int kVictoryPose = 17;
    static constexpr int kDefeatPose = 20;
    // Sounds and music.
    static constexpr int kButtonSound = 56;
    static constexpr int kCapsuleOpenSound = 31;
    static constexpr int kTreasureOpenSound = 55;
    static constexpr int kGoldLoopSound = 30;
    static constexpr int kGoldDoneSound = 28;
    static constexpr int kGaugeLoopSound = 29;
    static constexpr int kVictoryMusic = 7;
    static constexpr int kDefeatMusic = 8;
    static constexpr int kCapsuleGuide = 19;
    static constexpr int kLevelCap = 150;
    static constexpr const char* kOpenAllLabel = "全て開ける";
    static constexpr const char* kNextLabel = "次へ";
    static constexpr const char* kCaption = "次のレベルまであと";

    // What the screen waits for from the command layer.
    // REFUSED: the run's report was not taken; the screen leaves once the error's alert is closed.
    enum class Wait { RESULT, NONE, FRIEND_REQUEST, REFUSED };

    // The factory of scene id 8: a new scene holding one initialised layer.
    static engine::Scene* createScene();

    GameResultScene();
    ~GameResultScene() override;
    std::string getDescription() const override { return "GameResultScene"; }

    bool init() override;
    // The scene base's duties, the capsules' and the popup's frame jumps, then the wait for the reply.
    void update(float dt) override;

    void initResult();
    void setResultCapsulesData();
    void refreshPage();
    // 1 (and the opening ends) when every capsule of the page is open, else 0.
    int checkOpen();
    void setAutoOpen();
    void showGetlayer(engine::Ref* sender);
    void showFirstAction(int id);
    void showFriendRequest();
    // The counters and the gauge: one step each, re-armed on the main screen until done.
    void updateResultExp();
    void updateResultGold();
    void updateGaugeExp();
    void showLevelUp();
    // The "abbreviation" of a rarity row; "" for a rarity outside the table.
    std::string getRareText(int rare) const;
    // The capsule-content draw over the per-rarity tables of the selected floor; 0 without a table.
    int getLooteryItemId(int kind, int rare) const;

    // --- What a test reads ------------------------------------------------------------------------------
    BaseUI* getMainScreen() const { return mainScreen; }
    BaseUI* getButtonScreen() const { return buttonScreen; }
    GetLayer* getGetLayer() const { return getLayer.get(); }
    LevelUpLayer* getLevelUpLayer() const { return levelUpLayer.get(); }
    FriendRequestLayer* getFriendRequestLayer() const { return friendRequestLayer.get(); }
    FirstActionLayer* getFirstActionLayer() const { return firstActionLayer.get(); }
    // The menu item of capsule i of the page shown; nullptr outside it.
    engine::Node* getCapsuleItem(int i) const;
    const std::vector<AnimeSprite*>& getCapsuleSprites() const { return capsuleSprites; }
    const std::vector<AnimeSprite*>& getNewMarkSprites() const { return newMarkSprites; }
    const std::vector<GetLayer::treasureParam>& getCreatureCapsules() const { return creatureCapsules; }
    const std::vector<GetLayer::treasureParam>& getItemCapsules() const { return itemCapsules; }
    AnimeSprite* getAvatarSprite() const { return avatarSprite; }
    AnimeSprite* getPartySprite(int i) const { return i >= 0 && i < 4 ? partySprites[i] : nullptr; }
    int getPage() const { return page; }
    int getOpenState() const { return openState; }
    int getIsDefeat() const { return isDefeat; }
    bool getIsExpDone() const { return isExpDone; }
    bool getIsGaugeDone() const { return isGaugeDone; }
    int getShownLevel() const { return shownLevel; }
    int getGaugeValue() const { return gaugeValue; }
    int getGaugeFull() const { return gaugeFull; }
    int getGaugeEnd() const { return gaugeEnd; }
    int getHoldCount() const { return holdCount; }
    int getCounterStarts() const { return counterStarts; }
    int getSetupCount() const { return setupCount; }

    // Unbound, as on the original screen: no widget runs them.
    void replayCallback(engine::Ref* sender);
    void worldMapCallback(engine::Ref* sender);
    void close() {}

    // Filled by whoever brings the draw tables; the result flow never draws.
    std::vector<engine::VariantList> treasureLotteryTables;
    std::vector<engine::VariantList> animalLotteryTables;
    std::vector<engine::VariantList> plantLotteryTables;

private:
    void pollServer();
    void setUpOnce();
    void holdStep();
    void pageStep();
    void release();
    void exitStep();
    void buttonStep();
    void openCapsule(int n, bool withSound);
    void skipOpening();
    std::vector<GetLayer::treasureParam>& pageList();
    void buildGrid(int count, int gridNode, float gridHeight);
    void addCapsules(const engine::VariantList& reply, const std::vector<int32_t>& rares, int kind,
                     std::vector<GetLayer::treasureParam>& into, const char* key);
    void setUpCounters();
    void startCounters();
    void levelUpClosed();
    void showCounterTexts();
    int gaugeRow() const { return isDefeat ? kDefeatGaugeRow : kVictoryGaugeRow; }
    // Label k of the experience, gold, remaining and percentage sets of the form shown.
    int label(int set, int k) const;

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::VariantList rareTable;
    std::vector<GetLayer::treasureParam> itemCapsules;
    std::vector<int32_t> treasureRares;
    std::vector<int32_t> animalRares;
    std::vector<int32_t> plantRares;
    std::vector<GetLayer::treasureParam> creatureCapsules;
    BaseUI* mainScreen = nullptr;
    std::vector<AnimeSprite*> capsuleSprites;
    int isDefeat = 0;
    int page = -1;
    int openState = 0;
    bool hasSupporter = false;
    CustomScrollNode* scrollNode = nullptr;
    std::vector<BaseUI*> capsuleCells;
    std::vector<engine::Node*> capsuleItems;
    engine::RefPtr<GetLayer> getLayer;
    bool isGetLayerShown = false;
    engine::RefPtr<FriendRequestLayer> friendRequestLayer;
    AnimeSprite* avatarSprite = nullptr;
    AnimeSprite* partySprites[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<AnimeSprite*> contentSprites;
    std::vector<AnimeSprite*> newMarkSprites;
    engine::RefPtr<engine::Action> autoOpenAction;
    BaseUI* buttonScreen = nullptr;

    // The counters and the gauge.
    int expTarget = 0;
    int goldTarget = 0;
    int expShown = 0;
    int goldShown = 0;
    std::string remainingText;
    std::string expText;
    std::string goldText;
    float expDelay = 0.1f;
    float goldDelay = 0.1f;
    int expStep = 1;
    int goldStep = 1;
    int shownLevel = 0;
    int levelUpsLeft = 0;
    int gaugeEnd = 0;
    int gaugeFull = 0;
    int gaugeValue = 0;
    float gaugeDelay = 0.1f;
    int gaugeStep = 1;
    std::string percentText;
    bool isGaugeDone = false;
    bool isExpDone = false;
    bool isGoldDone = false;
    engine::RefPtr<LevelUpLayer> levelUpLayer;
    int gaugeSoundId = -1;
    int goldSoundId = -1;
    BaseUI* levelUpScreen = nullptr;
    AnimeSprite* levelUpEffect = nullptr;
    AnimeSprite* levelUpAvatar = nullptr;

    engine::RefPtr<FirstActionLayer> firstActionLayer;

    Wait wait = Wait::RESULT;
    bool isSetUpScheduled = false;
    // The flow animation is held at one of its hold points; a second signal of the same point is ignored.
    bool isHeld = false;
    bool isLeaving = false;
    bool isRequestSent = false;
    int holdCount = 0;
    int counterStarts = 0;
    int setupCount = 0;
};
