/*
 * Runs the login as a state machine: startUpStep names the current step, and update calls that
 * step's handler once a frame until its request or background work has ended and the next step can
 * start. A tap leads through account sign-in, review check, login, terms if they changed, title
 * animation, user creation for a new player, and master data to the managers and the next scene.
 * The terms and the title animation are left through callbacks instead of polling. failStartUp
 * ends a failed attempt and makes the title tappable again.
 */
#include "startup/TitleScene.h"

#include <algorithm>
#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "Util/WebViewLayer.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/PlantManager.h"
#include "data/PlayerManager.h"
#include "data/RecoveryManager.h"
#include "data/StageManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/UserDefault.h"
#include "event/BingoManager.h"
#include "menus/ConfigPopLayer.h"
#include "net/ServerApiCalls.h"
#include "net/ServerCommunication.h"
#include "startup/TutorialManager.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionFacebook.h"
#include "startup/platform/SessionQIRO.h"
#include "startup/platform/SessionTwitter.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "world/parts/WorldCharaManager.h"
#include "world/parts/WorldGuardianManager.h"

namespace {

constexpr const char* kInGameSheet = "plist/ui_tex_ingame.plist";
constexpr int kVersionText = 0;
constexpr int kConfigButtonNode = 0;
constexpr engine::Color4B kVersionColor{255, 64, 64, 255};
constexpr int kLevelTable = 0;

ServerApiCalls* api() {
    return ServerApiCalls::getInstance();
}

MasterDataManager* master() {
    return MasterDataManager::getInstance();
}

PlayerManager* players() {
    return PlayerManager::getInstance();
}

// Reads one field of the player's user_info. Without a player it returns a shared empty value,
// static so that the reference stays valid after the call. Callers convert the result at once
// instead of keeping a reference into the player's record.
const engine::Variant& userInfo(const char* key) {
    static const engine::Variant kNone;
    Player* player = players()->player;
    return player ? engine::valueOf(player->playerParam.user_info, key) : kNone;
}

// The steps that wait on something each frame, and their handlers.
struct StepHandler {
    int step;
    void (TitleScene::*handler)();
};
// Steps without a row, such as kIdle, kTerms, kTitleAnime, kFailed and kDone, do no work per
// frame: they wait for a tap or a callback, or are final. A new step that polls needs a row here,
// or the login stops in it.
constexpr StepHandler kStepHandlers[] = {
    {TitleScene::kWaitAuth, &TitleScene::waitCallBackStartQiro},
    {TitleScene::kWaitTokenUpdate, &TitleScene::waitCallBackUpdateQiro},
    {TitleScene::kWaitLogin, &TitleScene::waitCallBackCheckNewUser},
    {TitleScene::kWaitReview, &TitleScene::waitCallBackCheckReview},
    {TitleScene::kWaitCreateUser, &TitleScene::waitCallBackCreateUser},
    {TitleScene::kWaitDownload, &TitleScene::waitCallBackDownLoadMasterData},
    {TitleScene::kWaitSave, &TitleScene::waitCallBackSaveMasterData},
    {TitleScene::kWaitLoad, &TitleScene::waitCallBackLoadMasterData},
    {TitleScene::kLoadGameData, &TitleScene::waitCallBackLoadGameData},
};

}  // namespace

engine::Scene* TitleScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::createAutoreleased<TitleScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

TitleScene::~TitleScene() {
    engine::log("TitleScene destructor");
    // The listener's handlers hold this layer and must not outlive it.
    if (touchListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
}

bool TitleScene::init() {
    engine::log("-- TitleScene init --");
    if (!MultiResolutionLayer::init()) return false;
    PlayerManager* manager = players();
    // Handed over before any request of this scene is sent.
    api()->appVersion = manager->appVersion;
    isTermsViewOpen = false;
    isConfigOpen = false;
    isStartTouched = false;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kInGameSheet);
    master()->init();

    titleUi = BaseUI::create();
    titleUi->setData(kTitleScreen, 0);
    char version[64];
    // Prefix "1" and version "2.3" give "ver.1.2.3". A text over 63 characters is cut to fit the
    // buffer with its terminator.
    std::snprintf(version, sizeof version, "ver.%s.%s", manager->versionPrefix.c_str(),
                  manager->appVersion.c_str());
    titleUi->setText(kVersionText, version);
    titleUi->setTextColor(kVersionText, kVersionColor);
    titleUi->setPlayEndCallback(kTitleAnimeRow, [this](engine::Ref*) {
        // Only the play the machine asked for continues the login.
        if (startUpStep != kTitleAnime) return;
        // The bar goes up first, because gameLogin can go straight on to transitionMasterData,
        // which sets the bar's maximum.
        setIsLoadingWithBar(true, 1);
        gameLogin();
    });
    addChild(titleUi);

    configButtonUi = BaseUI::create();
    configButtonUi->setData(kConfigButtonScreen, 0);
    // The first handler arms the button, the second disarms it, and the third acts only while it
    // is still armed.
    configButtonUi->setTouchCallback(
        0,
        [this](engine::Ref*) {
            isConfigButtonHeld = true;
            configButtonUi->setAnime(0, 1, 1);
        },
        [this](engine::Ref*) {
            isConfigButtonHeld = false;
            configButtonUi->setAnime(0, 2, 1);
        },
        [this](engine::Ref*) {
            if (!isConfigButtonHeld) return;
            isConfigButtonHeld = false;
            configButtonUi->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            showConfig();
        },
        0, -1);
    configButtonUi->setText(0, StringManager::getInstance()->getLocalSimpleText(kConfigButtonTextRow));
    titleUi->setNode(kConfigButtonNode, configButtonUi);

    BaseUI* frame = BaseUI::create();
    frame->setData(kCommonFrameScreen, 0);
    frame->setPosition(0.0f, 0.0f);
    addChild(frame, kCommonFrameZ);

    Kob_SoundManager::PlayMusic(kTitleMusic);
    // An untouched title goes back to the opening after this time. The first touch cancels the
    // timer and no later step here sets it again.
    scheduleOnce([this](float dt) { jumpOpening(dt); }, kJumpOpeningSeconds, "jumpOpening");
    engine::log("textureCache:%s ", engine::TextureCache::getInstance()->getCachedTextureInfo().c_str());

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        // Cancelled when the finger goes down, so the scene cannot change between press and
        // release, and even a touch that starts no login stops the timer.
        unschedule("jumpOpening");
        return true;
    };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) {
        // An alert of the error watch takes its own taps; the title waits until it has gone.
        if (isConfigOpen || isStartTouched || getIsAlertShown() || isLoginRunning()) return;
        isStartTouched = true;
        authStart();
        // Stays off until failStartUp or a declined terms dialog turns it on, so a second tap
        // cannot start another login beside this one.
        touchListener->setEnabled(false);
    };
    touchListener = listener;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        listener, kListenerPriority);
    startUpStep = kIdle;
    scheduleUpdate();
    return true;
}

void TitleScene::refreshScene() {
    setIsLoading(false, 0);
}

void TitleScene::jumpOpening(float) {
    SceneManager::getInstance()->changeScene(kOpeningScene, SceneManager::REPLACE);
}

void TitleScene::update(float dt) {
    // Kept in a member because the step handlers take no arguments; waitCallBackLoadGameData adds
    // it to its waiting time.
    frameSeconds = dt;
    MultiResolutionLayer::update(dt);
    updateStartUp();
}

void TitleScene::updateStartUp() {
    for (const StepHandler& entry : kStepHandlers) {
        if (entry.step == startUpStep) {
            (this->*entry.handler)();
            // At most one handler runs per frame. Without this return, a handler that moved
            // startUpStep on could be followed in the same frame by the handler of a later row.
            return;
        }
    }
}

// kFailed counts as not running, so a retry is possible. kDone counts as running, which keeps taps
// and the settings popup out while the scene changes.
bool TitleScene::isLoginRunning() const {
    return startUpStep != kIdle && startUpStep != kFailed;
}

// Call this before each request whose outcome commandFailed will judge; otherwise a failure left
// from the previous request would fail the new one.
void TitleScene::beginCommand() {
    sawCommandFailure = false;
    api()->resetApiResultCode();
}

// The result is sticky: once an alert, a bad HTTP status, a nonzero result code or an error reply
// has been seen, it stays true until beginCommand. An alert noticed in one frame therefore still
// counts after the player has tapped it away.
bool TitleScene::commandFailed() {
    ServerApiCalls* client = api();
    if (getIsAlertShown() || !client->checkHttpStatuCode() || client->apiResultCode != 0 ||
        client->checkResultError())
        sawCommandFailure = true;
    return sawCommandFailure;
}

// Undoes what the starting tap set up, so the next tap begins again at authStart. kFailed has no
// handler, so the machine rests until then.
void TitleScene::failStartUp() {
    startUpStep = kFailed;
    setIsLoading(false, 0);
    isStartTouched = false;
    if (touchListener) touchListener->setEnabled(true);
}

void TitleScene::showProgress(int count) {
    // Held at the bar's maximum: with a maximum of 120, a count of 130 shows as 120.
    setLoadingCount(std::min(count, getLoadingCountMax()));
}

// --- Account login ---------------------------------------------------------------------------------------

void TitleScene::authStart() {
    // A stored token is renewed without a new sign-in; with none, the sign-in starts directly.
    const std::string token = engine::UserDefault::getInstance()->getStringForKey(SessionQIRO::kTokenKey);
    if (!token.empty()) {
        startUpStep = kWaitTokenUpdate;
        ServerSession::getInstance()->updateTokenIf(token);
    } else {
        startUpStep = kWaitAuth;
        SessionQIRO::getInstance()->startAuth(0);
    }
}

// Also polls the sign-in begun from the settings popup, which enters at kWaitAuth without going
// through authStart.
void TitleScene::waitCallBackStartQiro() {
    SessionQIRO* session = SessionQIRO::getInstance();
    if (!session->isStartAuthCallBack()) return;
    if (session->isLogin()) {
        engine::log("-- startAuth Fix --");
        transitionCheckNewUser();
    } else {
        engine::log("-- startAuth NotFix --");
        failStartUp();
    }
}

// A token that could not be renewed is not a failed login: it is invalidated and a fresh sign-in
// takes over, whose result waitCallBackStartQiro then judges.
void TitleScene::waitCallBackUpdateQiro() {
    ServerSession* service = ServerSession::getInstance();
    if (!service->tokenUpdateDone) return;
    if (service->tokenUpdated) {
        engine::log("-- updateAuth Fix --");
        transitionCheckNewUser();
        return;
    }
    SessionQIRO::getInstance()->invalidateAuthToken();
    SessionQIRO::getInstance()->startAuth(0);
    startUpStep = kWaitAuth;
}

// --- Game login ------------------------------------------------------------------------------------------

void TitleScene::transitionCheckNewUser() {
    // The review check is the first request after sign-in; the login itself is sent once this one
    // has been answered.
    setIsLoading(true, 0);
    engine::log("-- CheckNewUser CallBack --");
    beginCommand();
    api()->serverApi_CheckReview();
    startUpStep = kWaitReview;
}

void TitleScene::waitCallBackCheckReview() {
    ServerApiCalls* client = api();
    if (client->isWorking()) return;
    if (commandFailed()) {
        engine::log(" Http State Error ");
        failStartUp();
        return;
    }
    engine::log("-- CheckReview CallBack --");
    // The reply is taken over first, so that the master data check below works on the new values.
    players()->serverDataUpdate();
    master()->isNeedDownLoad = players()->checkUpdateMasterData();
    setIsLoading(false, 0);
    beginCommand();
    // A false return means there is nothing to wait for, so it fails at once instead of entering
    // kWaitLogin.
    if (!client->serverApi_Login_token()) {
        failStartUp();
        return;
    }
    startUpStep = kWaitLogin;
}

void TitleScene::waitCallBackCheckNewUser() {
    if (api()->isWorking()) return;
    // An error reply came with HTTP 200: the login did not happen, so nothing after it may run.
    if (commandFailed()) {
        engine::log(" Http State Error ");
        failStartUp();
        return;
    }
    players()->serverDataUpdate();
    // Decided again from the login reply, replacing the review check's answer. This is the value
    // transitionMasterData later reads.
    master()->isNeedDownLoad = players()->checkUpdateMasterData();
    setIsLoading(false, 0);
    transitionGameLogin();
}

void TitleScene::transitionGameLogin() {
    engine::log("-- transition GameLogin --");
    // With a changed policy the login pauses in kTerms: accepting leads to the same title
    // animation as below, declining goes back to kIdle.
    if (players()->checkUpdatePolicyData()) {
        showTerms();
        startUpStep = kTerms;
        return;
    }
    playTitleAnime();
    // Set after the play has been started, so an end reported while the animations are being
    // switched is ignored by the play-end callback.
    startUpStep = kTitleAnime;
    engine::log("-- TitleScene call master data load --");
}

void TitleScene::playTitleAnime() {
    // A sprite asked for the animation it last played to its end only rewinds it; going by the idle
    // animation makes a retry's title animation play (and end) again.
    titleUi->setAnime(kTitleAnimeRow, 0, 0);
    titleUi->setAnime(kTitleAnimeRow, 1, 1);
}

// Reached from the end of the title animation. A new player first gets an account with default
// values, and waitCallBackCreateUser then goes on to the master data; a known player goes there
// directly.
void TitleScene::gameLogin() {
    engine::log("-- GameLogin --");
    if (players()->checkIsNewUser()) {
        beginCommand();
        if (api()->serverApi_CreateUser_token(kDefaultUserName, kDefaultGiantName, kDefaultBirthYear,
                                              kDefaultBirthMonth, kDefaultGender)) {
            startUpStep = kWaitCreateUser;
        } else {
            failStartUp();
        }
    } else {
        transitionMasterData();
    }
    // The link check runs beside the master data steps, and its answer is first needed in
    // waitCallBackLoadGameData. Flag and waiting time start over so that a retry does not count
    // the previous attempt's answer.
    linkCheckDone = false;
    linkCheckWaited = 0.0f;
    ServerSession* service = ServerSession::getInstance();
    service->chkLinkBnum(api()->getUserToken());
    linkCheckRegistration = service->linkCheckCallback.set([this] { linkCheckDone = true; });
}

void TitleScene::waitCallBackCreateUser() {
    if (api()->isWorking()) return;
    if (commandFailed()) {
        engine::log(" Http State Error ");
        failStartUp();
        return;
    }
    engine::log("-- Login CallBack --");
    PlayerManager* manager = players();
    // Must come before the userInfo read below, which takes the policy version from the new
    // account's data.
    manager->serverDataUpdate();
    // A new account has accepted the policy it was created under.
    manager->setIsUpdatePolicyData(userInfo("policy_version").asString());
    if (manager->getIsFirstLogin()) {
        engine::UserDefault* stored = engine::UserDefault::getInstance();
        // The key's spelling is part of the stored data; changed here, it would no longer match
        // values saved by earlier runs.
        stored->setStringForKey("isFisrtLogin", "true");
        stored->flush();
    }
    engine::log("-- Login End --");
    transitionMasterData();
}

// --- Master data -----------------------------------------------------------------------------------------

void TitleScene::transitionMasterData() {
    engine::log("-- transition MasterData --");
    MasterDataManager* data = master();
    // A retry after a failure starts from clean flags and counters; only the decision is kept.
    const bool download = data->isNeedDownLoad.load();
    data->init();
    data->isNeedDownLoad = download;
    const int n = data->tableCount;
    if (download) {
        // The bar covers three passes over the tables: download, save and load. With 40 tables the
        // maximum is 120; the download fills the first 40 from the queue length, and progressCount
        // starts at 40 for the two passes after it.
        setLoadingCountMax(3 * n);
        data->progressCount = n;
        data->progressMax = 3 * n;
        beginCommand();
        data->downLoadMasterData();
        startUpStep = kWaitDownload;
    } else {
        // With the tables already stored only the load pass remains, so 40 tables give a bar from
        // 0 to 40.
        setLoadingCountMax(n);
        data->progressCount = 0;
        data->progressMax = n;
        data->loadMasterData();
        startUpStep = kWaitLoad;
    }
}

void TitleScene::waitCallBackDownLoadMasterData() {
    ServerApiCalls* client = api();
    if (client->isWorking()) {
        // Called for its side effect: a failure seen while other tables are still coming is
        // remembered for the check after the last one.
        commandFailed();
        // Tables no longer in the queue count as done: 40 tables with 25 still queued show 15.
        showProgress(master()->tableCount - ServerCommunication::getInstance()->getDownLoadQueNum());
        return;
    }
    // Every table must have come: one failed exchange or error reply fails the download.
    if (commandFailed() || !client->isResultReady) {
        setIsLoading(false, 0);
        failStartUp();
        return;
    }
    engine::log("-- MasterData DownLoad CallBack--");
    master()->saveMasterData();
    startUpStep = kWaitSave;
}

void TitleScene::waitCallBackSaveMasterData() {
    MasterDataManager* data = master();
    // Acquire pairs with a release store on the saving side, so what was written before the flag
    // is visible here. progressCount feeds only the bar.
    if (!data->isSaveEnd.load(std::memory_order_acquire)) {
        showProgress(data->progressCount.load());
        return;
    }
    engine::log("-- MasterData Save CallBack--");
    // isSaveEnd says that the work has stopped, isSaveComplete that it succeeded, so both have to
    // be checked, in this order.
    if (!data->isSaveComplete.load(std::memory_order_acquire)) {
        // The cached version stays the old one, so the next start downloads again.
        failStartUp();
        // An alert already on screen is left to stand alone.
        if (!getIsAlertShown()) showAlert(kMasterDataFailureAlert, nullptr);
        return;
    }
    // Recorded only after a complete save; recorded earlier, a broken save would pass for current
    // data at the next start.
    players()->setIsUpdateMasterData(userInfo("master_data_version").asString());
    data->loadMasterData();
    startUpStep = kWaitLoad;
}

void TitleScene::waitCallBackLoadMasterData() {
    MasterDataManager* data = master();
    if (!data->isLoadEnd.load(std::memory_order_acquire)) {
        showProgress(data->progressCount.load());
        return;
    }
    engine::log("-- MasterData Load CallBack--");
    // Fills the bar even if the last counts fell between two frames and were never shown.
    showProgress(data->progressMax);
    startUpStep = kLoadGameData;
}

// --- Managers and the way on ----------------------------------------------------------------------------

void TitleScene::waitCallBackLoadGameData() {
    // The set-top-box flag is copied from the link check's answer, so that answer is waited for a while.
    if (!linkCheckDone && linkCheckWaited < kLinkCheckWaitSeconds) {
        // The step stays the same, so this handler runs again next frame until the answer comes or
        // the frame times add up to the limit.
        linkCheckWaited += frameSeconds;
        return;
    }
    if (!linkCheckDone) engine::log("-- TitleScene: link check unanswered, not linked --");
    initManagers();
    // Without an answer stbLinked is not read at all and the player counts as not linked.
    players()->isStb = linkCheckDone && ServerSession::getInstance()->stbLinked;
    setIsLoading(false, 0);
    // kDone has no handler, so the managers are set up and the scene change is requested once.
    startUpStep = kDone;
    // A step equal to kTutorialEndStep already counts as finished and leads to the world.
    const int step = userInfo("tutorial_step").asInt();
    SceneManager::getInstance()->changeScene(step < kTutorialEndStep ? kTutorialScene : kWorldLoadScene,
                                             SceneManager::REPLACE);
}

// Runs only after the master data has loaded, since the level table is taken straight from it and
// the text manager loads from it as well.
void TitleScene::initManagers() {
    PlayerManager* manager = players();
    manager->levelTable = master()->getMasterTable(kLevelTable);
    ItemManager::getInstance()->init();
    TutorialManager::getInstance()->init();
    // Follows init, so that the step from the player's record is the one that stands.
    TutorialManager::getInstance()->setStep(userInfo("tutorial_step").asInt());
    manager->updateWordTutorialData();
    StringManager::getInstance()->loadMasterData();
    StageManager::getInstance()->init();
    CharacterManager::getInstance()->init();
    GuardianManager::getInstance()->init();
    AnimalManager::getInstance()->init();
    PlantManager::getInstance()->init();
    RecoveryManager::getInstance()->init();
    WorldCharaManager::getInstance()->init();
    WorldGuardianManager::getInstance()->init();
    BingoManager::getInstance()->init();
}

// --- Terms of service --------------------------------------------------------------------------------------

void TitleScene::showTerms() {
    engine::log("-- showTerms Layer --");
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> titles = strings->getLocalTitle(kTermsPopupRow);
    auto* dialog = engine::createAutoreleased<DialogLayer>();
    if (!dialog) return;
    // Leaves the login altogether: with the step idle and the listener on, the next tap starts
    // again from the account token.
    const auto decline = [this](engine::Ref* sender) {
        engine::log("-- push no button --");
        if (auto* terms = dynamic_cast<DialogLayer*>(sender)) terms->closeDialog();
        startUpStep = kIdle;
        if (touchListener) touchListener->setEnabled(true);
        isStartTouched = false;
    };
    // Leaves the dialog open beneath the page, so the player can still accept or decline after
    // reading. The flag keeps a second page from opening.
    const auto view = [this](engine::Ref*) {
        if (isTermsViewOpen) return;
        engine::log("-- push view button --");
        showTermsOfService();
    };
    const auto accept = [this](engine::Ref* sender) {
        // Storing the accepted version is what keeps the dialog from returning at the next login
        // with the same policy.
        players()->setIsUpdatePolicyData(userInfo("policy_version").asString());
        playTitleAnime();
        if (auto* terms = dynamic_cast<DialogLayer*>(sender)) terms->closeDialog();
        startUpStep = kTitleAnime;
        Kob_SoundManager::PlaySound(kAcceptSound);
    };
    // The handlers are matched by position, so their order has to follow the button names and
    // cells of the same row. A missing title becomes an empty one, as front() must not be called
    // on an empty list.
    dialog->setData(titles.empty() ? std::string() : titles.front(),
                    strings->getLocalPopupText(kTermsPopupRow), strings->getLocalButtonName(kTermsPopupRow),
                    strings->getLocalButtonCell(kTermsPopupRow), {decline, view, accept});
    dialog->closeCallback = [this](engine::Ref*) { termsDialog.reset(); };
    termsDialog = dialog;
    addChildUi(dialog);
}

void TitleScene::showTermsOfService() {
    StringManager* strings = StringManager::getInstance();
    const std::string url = strings->getLocalAccessURL(kTermsUrlRow);
    const std::vector<std::string> titles = strings->getLocalTitle(kTermsPagePopupRow);
    WebViewLayer* page = WebViewLayer::create();
    if (!page) return;
    // Closing the page clears the flag and drops the held reference together, so the view button
    // works again.
    page->setMode(url, titles.empty() ? std::string() : titles.front(), [this](WebViewLayer*) {
        isTermsViewOpen = false;
        termsPage.reset();
    });
    termsPage = page;
    addChildUi(page);
    isTermsViewOpen = true;
}

// --- Settings popup
// ------------------------------------------------------------------------------------------

void TitleScene::showConfig() {
    // A login begun from the settings popup leaves isStartTouched false, so isLoginRunning has to
    // be asked as well.
    if (isConfigOpen || isStartTouched || isLoginRunning()) return;
    isConfigOpen = true;
    // Otherwise the timer could replace the scene while the popup is open.
    unschedule("jumpOpening");
    auto* popup = engine::createAutoreleased<ConfigPopLayer>();
    if (!popup) {
        // Taken back, or the flag would block both the start tap and the settings button with no
        // popup there to clear it.
        isConfigOpen = false;
        return;
    }
    popup->setConfigMode(kConfigMode);
    // The title's switches take no input; the login-id start hands the login to the machine, which then
    // keeps further taps away until it has ended.
    popup->setSNSCallback(nullptr, nullptr, [this](ConfigPopLayer*) {
        // Only the step is set here; waitCallBackStartQiro picks the sign-in up on a following
        // frame, and failStartUp turns the listener on again if it fails.
        startUpStep = kWaitAuth;
        if (touchListener) touchListener->setEnabled(false);
    });
    popup->updateFacebook(SessionFacebook::getInstance()->isLogin());
    popup->updateTwitter(SessionTwitter::getInstance()->isLogin());
    // Once the popup has closed, start taps are accepted again, unless a login begun in it is
    // still running.
    popup->closeCallback = [this](engine::Ref*) {
        isConfigOpen = false;
        configPopup.reset();
    };
    configPopup = popup;
    addChildUi(popup);
}
