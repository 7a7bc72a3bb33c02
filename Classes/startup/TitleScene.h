#pragma once
// Scene 2, the title: the title screen with its version label and settings button, the return to the
// opening after ten idle seconds, and the start-up machine a tap starts: the account login (or the renewal
// of the stored token), the review check and the game login, the terms of service when the policy changed,
// the title animation, the account creation on a first start, the master data downloaded and cached or
// read from the cache with the gauge, the managers set up, then the tutorial or the world load. The terms
// dialog, the terms page and the settings popup are its children while shown. Owned by its scene; main
// thread only.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "startup/platform/CallbackSlot.h"
#include "ui/MultiResolutionLayer.h"

class BaseUI;
class ConfigPopLayer;
class DialogLayer;
class WebViewLayer;
namespace engine {
class Scene;
}

class TitleScene : public MultiResolutionLayer {
public:
    // Steps of the start-up machine (3 is not used).
    enum Step {
        kIdle = 0,
        kWaitAuth = 1,
        kWaitTokenUpdate = 2,
        kTerms = 4,
        kTitleAnime = 5,
        kWaitLogin = 6,
        kWaitReview = 7,
        kWaitCreateUser = 8,
        kWaitDownload = 9,
        kWaitSave = 10,
        kWaitLoad = 11,
        kLoadGameData = 12,
        kDone = 13,
        kFailed = 14,
    };

    static constexpr int kTitleScreen = 113;
    static constexpr int kConfigButtonScreen = 115;
    static constexpr int kCommonFrameScreen = 6;
    static constexpr int kCommonFrameZ = 50;
    static constexpr int kTitleAnimeRow = 1;
    static constexpr int kTitleMusic = 1;
    static constexpr int kButtonSound = 56;
    static constexpr int kAcceptSound = 16;
    static constexpr int kListenerPriority = 1;
    static constexpr float kJumpOpeningSeconds = 10.0f;
    // How long the set-top-box link check may still take once the managers are to be set up.
    static constexpr float kLinkCheckWaitSeconds = 5.0f;
    static constexpr int kOpeningScene = 3;
    static constexpr int kTutorialScene = 4;
    static constexpr int kWorldLoadScene = 24;
    static constexpr int kTutorialEndStep = 8;
    // Local popup rows: the terms question, the terms page's title.
    static constexpr int kTermsPopupRow = 1;
    static constexpr int kTermsPagePopupRow = 2;
    static constexpr int kTermsUrlRow = 0;
    static constexpr int kConfigButtonTextRow = 0;
    static constexpr int kConfigMode = 2;
    // The alert shown when the master data could not be cached whole.
    static constexpr int kMasterDataFailureAlert = 0;
    static constexpr const char* kDefaultUserName = "zu";
    static constexpr const char* kDefaultGiantName = "ピク";
    static constexpr int kDefaultBirthYear = 2006;
    static constexpr int kDefaultBirthMonth = 12;
    static constexpr int kDefaultGender = 0;

    static engine::Scene* createScene();
    TitleScene() = default;
    ~TitleScene() override;
    bool init() override;
    std::string getDescription() const override { return "TitleScene"; }

    // Hides the loading cover; the account session calls it when the account SDK has answered.
    void refreshScene() override;
    void jumpOpening(float dt);
    void update(float dt) override;

    // --- The start-up machine ---------------------------------------------------------------------------
    void authStart();
    void transitionCheckNewUser();
    void transitionGameLogin();
    void gameLogin();
    void transitionMasterData();
    void updateStartUp();
    void waitCallBackStartQiro();
    void waitCallBackUpdateQiro();
    void waitCallBackCheckReview();
    void waitCallBackCheckNewUser();
    void waitCallBackCreateUser();
    void waitCallBackDownLoadMasterData();
    void waitCallBackSaveMasterData();
    void waitCallBackLoadMasterData();
    void waitCallBackLoadGameData();

    // --- Terms of service and settings popup -------------------------------------------------------------
    void showTerms();
    void showTermsOfService();
    void showConfig();

    // --- State, read by tests --------------------------------------------------------------------------
    int getStartUpStep() const { return startUpStep; }
    bool getIsStartTouched() const { return isStartTouched; }
    bool getIsConfigOpen() const { return isConfigOpen; }
    bool getIsTermsViewOpen() const { return isTermsViewOpen; }
    bool isTouchEnabled() const { return touchListener && touchListener->isEnabled(); }
    BaseUI* getTitleUi() const { return titleUi; }
    BaseUI* getConfigButtonUi() const { return configButtonUi; }
    DialogLayer* getTermsDialog() const { return termsDialog.get(); }
    WebViewLayer* getTermsPage() const { return termsPage.get(); }
    ConfigPopLayer* getConfigPopup() const { return configPopup.get(); }

private:
    // A login is under way: from the first step until the scene change or the failure.
    bool isLoginRunning() const;
    // Before a command goes out: the failure marks of the last one are dropped.
    void beginCommand();
    // The command sent last failed: its exchange, an error reply, or the error watch's alert for either
    // (the watch may already have reset the status it saw). Seen once, it stays seen until the next send.
    bool commandFailed();
    // Stops the machine at step 14 and lets the next tap start it again.
    void failStartUp();
    // Sets the gauge and keeps it within its maximum.
    void showProgress(int count);
    void initManagers();
    void playTitleAnime();

    BaseUI* titleUi = nullptr;
    BaseUI* configButtonUi = nullptr;
    // The popups while shown (each clears its holder when it goes).
    engine::RefPtr<DialogLayer> termsDialog;
    engine::RefPtr<WebViewLayer> termsPage;
    engine::RefPtr<ConfigPopLayer> configPopup;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    int startUpStep = kIdle;
    bool isStartTouched = false;
    bool isConfigOpen = false;
    bool isTermsViewOpen = false;
    bool isConfigButtonHeld = false;
    bool sawCommandFailure = false;
    // Raised by the set-top-box link check's completion; the registration ends with this scene.
    bool linkCheckDone = false;
    CallbackSlot<void()>::Registration linkCheckRegistration;
    float linkCheckWaited = 0.0f;
    float frameSeconds = 0.0f;
};
