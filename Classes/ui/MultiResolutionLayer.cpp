/*
 * The base layer of the scenes: it scales their content to the screen height, shows loading covers
 * and alerts, and watches for server errors. init builds the scaled content and UI layers, which
 * the child methods use, so it has to run before them. The alert overloads end in one showAlert,
 * which wraps each callback so that the dialog closes after it. Each frame update runs
 * checkServerError, which picks an alert by result code and sets isAlertShown; while that is set,
 * the watch rests.
 */
#include "ui/MultiResolutionLayer.h"

#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/scene/ScreenCapture.h"
#include "engine/system/Application.h"
#include "engine/system/UrlOpener.h"
#include "net/ServerApiCalls.h"
#include "startup/platform/SessionHooks.h"
#include "startup/platform/SessionTwitter.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"

namespace {

constexpr int kNavigatorRow = 2;
constexpr int kLoadingRow = 2;
constexpr int kGaugePanelNode = 0;

// What the server-error watch does for a result code.
enum class Outcome {
    Stay,   // the client's state is cleared and the covers hidden at once; the buttons keep the player here
    Leave,  // the buttons clear the client's state and return to the title
    OpenPage,  // as Leave, opening the access page first
    Unlisted,  // as Leave, and the watch is switched on again first
};

struct ErrorRow {
    int resultCode;
    int alert;
    Outcome outcome;
};

// Each row reads result code, alert, outcome: code 31 shows alert 6 and its button opens the
// access page before going to the title. A code without a row falls back to kUnlistedRow and alert
// 0.
constexpr ErrorRow kErrorRows[] = {
    {11, 7, Outcome::Leave}, {29, 14, Outcome::Stay}, {31, 6, Outcome::OpenPage},
    {35, 1, Outcome::Stay},  {37, 12, Outcome::Stay}, {38, 13, Outcome::Stay},
    {39, 9, Outcome::Stay},  {40, 10, Outcome::Stay}, {92, 15, Outcome::Stay},
};
constexpr ErrorRow kUnlistedRow = {0, 0, Outcome::Unlisted};

// Main thread only, like the scenes that read it.
int errorWatchHolds = 0;

const ErrorRow& errorRow(int resultCode) {
    for (const ErrorRow& row : kErrorRows) {
        if (row.resultCode == resultCode) return row;
    }
    return kUnlistedRow;
}

void openUrl(const std::string& url) {
    if (engine::Application* app = engine::Application::getInstance()) {
        app->openURL(url);
    } else {
        engine::UrlOpener::getInstance()->openURL(url);
    }
}

}  // namespace

MultiResolutionLayer::~MultiResolutionLayer() {
    removeAllChildren();
}

bool MultiResolutionLayer::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    contentLayer = engine::Layer::create();
    uiLayer = engine::Layer::create();
    // Only the height sets the scale, for both axes: a visible height of twice kDesignHeight gives
    // 2.
    layerScale = visible.height / kDesignHeight;
    contentLayer->setScale(layerScale);
    // addChild would be wrong here, as this class redirects it into contentLayer, which would then
    // be added to itself.
    addToSceneLayer(contentLayer, kContentZ);
    uiLayer->setScale(layerScale);
    addToSceneLayer(uiLayer, kUiZ);

    loadingAnimeUi = BaseUI::create();
    loadingAnimeUi->setData(kLoadingAnimeScreen, 0);
    loadingAnimeUi->setAnime(kNavigatorRow, 0, 0);
    loadingAnimeUi->setVisible(false);
    addToSceneLayer(loadingAnimeUi, kLoadingZ);

    loadingPlainUi = BaseUI::create();
    loadingPlainUi->setData(kLoadingPlainScreen, 0);
    loadingPlainUi->setAnime(kLoadingRow, 0, 0);
    loadingPlainUi->setVisible(false);
    addToSceneLayer(loadingPlainUi, kLoadingZ);

    loadingCount = 0;
    loadingCountMax = 0;
    isAlertShown = false;
    // The watch runs in every scene, whether or not the scene has per-frame work of its own.
    scheduleUpdate();
    return true;
}

// --- Children ------------------------------------------------------------------------------------------

void MultiResolutionLayer::addChild(engine::Node* node) {
    contentLayer->addChild(node);
}

void MultiResolutionLayer::addChild(engine::Node* node, int zOrder) {
    contentLayer->addChild(node, zOrder);
}

// Tagged and named children go on the scene layer itself, outside the scale of contentLayer,
// unlike those of the two overloads above.
void MultiResolutionLayer::addChild(engine::Node* node, int zOrder, int tag) {
    if (node) node->setTag(tag);
    addToSceneLayer(node, zOrder);
}

void MultiResolutionLayer::addChild(engine::Node* node, int zOrder, const std::string& name) {
    if (node) node->setName(name);
    addToSceneLayer(node, zOrder);
}

void MultiResolutionLayer::addToSceneLayer(engine::Node* node, int zOrder) {
    // The qualified call is the engine's own insertion, not the virtual redirect.
    engine::Layer::addChild(node, zOrder);
}

void MultiResolutionLayer::removeChild(engine::Node* node, bool cleanup) {
    if (!node) return;
    // The parent tells which layer the node was put on. The cleanup argument counts for direct
    // children; nodes in the content layer are cleaned up whatever it says.
    if (node->getParent() == this) {
        engine::Layer::removeChild(node, cleanup);
    } else if (contentLayer) {
        contentLayer->removeChild(node, true);
    }
}

void MultiResolutionLayer::addChildUi(engine::Node* node) {
    uiLayer->addChild(node);
}

void MultiResolutionLayer::addChildUi(engine::Node* node, int zOrder) {
    uiLayer->addChild(node, zOrder);
}

void MultiResolutionLayer::removeChildUi(engine::Node* node) {
    uiLayer->removeChild(node, true);
}

// --- Loading covers --------------------------------------------------------------------------------------

void MultiResolutionLayer::showRandomNavigator() {
    loadingAnimeUi->setAnime(kNavigatorRow,
                             static_cast<int>(engine::Random::lrand48() % kNavigatorAnimeCount), 0);
}

// Hiding clears both covers whatever the type. Showing knows type 1, the navigator cover without
// its gauge panel, and type 0, the plain cover; other types change nothing.
void MultiResolutionLayer::setIsLoading(bool show, int type) {
    if (!show) {
        loadingAnimeUi->setVisible(false);
        loadingPlainUi->setVisible(false);
    } else if (type == 1) {
        loadingAnimeUi->setVisible(true);
        showRandomNavigator();
        loadingAnimeUi->setIsNodeVisible(kGaugePanelNode, false);
    } else if (type == 0) {
        loadingPlainUi->setVisible(true);
    }
}

void MultiResolutionLayer::setIsLoadingWithBar(bool show, int countMax) {
    if (!show) {
        loadingAnimeUi->setVisible(false);
        return;
    }
    loadingAnimeUi->setVisible(true);
    showRandomNavigator();
    // Both counts are set before the gauge is drawn, so a new load starts at 0% and not at the
    // figure left by the last one.
    loadingCountMax = countMax;
    loadingCount = 0;
    updateLoadingStatus();
}

void MultiResolutionLayer::setLoadingCountMax(int countMax) {
    // A maximum below the present count pulls the count down with it in updateLoadingStatus, and
    // raising it later does not bring the old count back.
    loadingCountMax = countMax;
    updateLoadingStatus();
}

void MultiResolutionLayer::setLoadingCount(int count) {
    loadingCount = count;
    updateLoadingStatus();
}

bool MultiResolutionLayer::addLoadingCount() {
    ++loadingCount;
    // Tested before updateLoadingStatus, which cuts the count back to the maximum, after which the
    // test could not be true. With a maximum of 3, the first three calls return false and the
    // fourth returns true, leaving the count at 3.
    const bool passed = loadingCount > loadingCountMax;
    updateLoadingStatus();
    return passed;
}

void MultiResolutionLayer::updateLoadingStatus() {
    if (loadingCount > loadingCountMax) loadingCount = loadingCountMax;
    // Without a maximum there is nothing to divide by: the gauge stands empty.
    const float percent =
        loadingCountMax > 0 ? static_cast<float>(loadingCount) / static_cast<float>(loadingCountMax) * 100.0f
                            : 0.0f;
    // The gauge and the text show the same figure: 3 of 8 gives 37.5 and "37.5%".
    loadingAnimeUi->setGaugeNum(0, percent);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", percent);
    loadingAnimeUi->setText(0, text);
}

void MultiResolutionLayer::takeScreenShotTweet(const std::string& text) {
    // The capture's callback may come after this scene has gone, so it holds only the text.
    engine::utils::captureScreen(
        [text](bool succeeded, const std::string& file) {
            if (succeeded) SessionTwitter::getInstance()->share(text, "", file);
        },
        kScreenshotFile);
}

// --- Alerts ------------------------------------------------------------------------------------------------

void MultiResolutionLayer::returnToTitle() {
    // Nothing of the failed exchange may follow the player into the opening scene.
    ServerApiCalls::getInstance()->initConnectResultData();
    SceneManager* scenes = SceneManager::getInstance();
    // Popping comes first, so that the replacement happens at the root and no earlier scene is
    // left beneath the title.
    scenes->changeScene(0, SceneManager::POP_TO_ROOT);
    scenes->changeScene(kTitleSceneReturn, SceneManager::REPLACE);
}

void MultiResolutionLayer::installSessionHooks() {
    // The hook looks up the current scene on each call instead of capturing a layer, since it
    // outlives any one scene. With no scene to be found the alert is dropped.
    SessionHooks::getInstance().showAlert = [](int alertId) {
        SceneManager* scenes = SceneManager::getInstance();
        if (MultiResolutionLayer* layer = scenes->getScene(scenes->currentSceneId))
            layer->showAlert(alertId, nullptr);
    };
}

DialogLayer* MultiResolutionLayer::showAlert(const std::string& title, const std::vector<std::string>& texts,
                                             const std::vector<std::string>& buttonNames,
                                             const std::vector<int>& buttonCells,
                                             const std::vector<Callback>& buttonCallbacks) {
    engine::log("showAlert");
    std::vector<ModalLayer::Callback> callbacks;
    callbacks.reserve(buttonCallbacks.size());
    for (const Callback& callback : buttonCallbacks) {
        // The caller's callback gets this layer as sender, while the wrapper's own sender is the
        // dialog. Nothing of this layer is read after the callback, which may have replaced the
        // scene; DialogLayer::onButtonEnded holds the dialog until the wrapper returns, so it can
        // still be closed. An empty callback gives a button that just closes the dialog.
        callbacks.push_back([this, callback](engine::Ref* sender) {
            if (callback) callback(this);
            if (auto* dialog = dynamic_cast<DialogLayer*>(sender)) dialog->closeDialog();
        });
    }
    auto* dialog = engine::createAutoreleased<DialogLayer>();
    if (!dialog) return nullptr;
    dialog->setData(title, texts, buttonNames, buttonCells, callbacks);
    // The dialog goes on the scene layer, outside contentLayer, so it needs the scale set on
    // itself.
    dialog->setScale(layerScale);
    addToSceneLayer(dialog, kAlertZ);
    return dialog;
}

DialogLayer* MultiResolutionLayer::showAlertRow(int alertId, std::vector<std::string> texts,
                                                const Callback& typeZero, const Callback& callback) {
    StringManager* strings = StringManager::getInstance();
    std::vector<Callback> callbacks;
    // Callbacks are pushed in button order, so callback i belongs to button i. Types {0, 5} give
    // typeZero to the first button and callback to the second; both callers pass the return to the
    // title as typeZero.
    for (int type : strings->getAlertButtonType(alertId))
        callbacks.push_back(type == 0 ? typeZero : callback);
    return showAlert(strings->getAlertTitle(alertId), texts, strings->getAlertButtonName(alertId),
                     strings->getAlertButtonCell(alertId), callbacks);
}

DialogLayer* MultiResolutionLayer::showAlert(int alertId, const Callback& callback) {
    return showAlertRow(
        alertId, StringManager::getInstance()->getAlertText(alertId), [](engine::Ref*) { returnToTitle(); },
        callback);
}

DialogLayer* MultiResolutionLayer::showAlertWithErrorCode(int alertId, int resultCode, int apiCode,
                                                          const Callback& callback) {
    char line[64];
    // The API code comes first, each number padded to three digits: API 7 with result 29 reads
    // 007029.
    std::snprintf(line, sizeof line, "エラーコード:%03d%03d", apiCode, resultCode);
    std::vector<std::string> texts = StringManager::getInstance()->getAlertText(alertId);
    // The code goes after the alert's own lines, and DialogLayer shows the first four, so it is
    // seen only with alerts of up to three lines.
    texts.push_back(line);
    return showAlertRow(
        alertId, texts, [](engine::Ref*) { returnToTitle(); }, callback);
}

// --- Per frame
// ------------------------------------------------------------------------------------------------

void MultiResolutionLayer::update(float) {
    // Without this return, an error whose result stays stored until a button is pressed would
    // raise a new alert every frame.
    if (isAlertShown) return;
    Kob_SoundManager::ResetSoundEffectsNum();
    checkServerError();
}

void MultiResolutionLayer::holdErrorWatch() {
    ++errorWatchHolds;
}

void MultiResolutionLayer::releaseErrorWatch() {
    // An extra release is ignored; a count below zero would cancel the next hold.
    if (errorWatchHolds > 0) --errorWatchHolds;
}

bool MultiResolutionLayer::isErrorWatchHeld() {
    return errorWatchHolds > 0;
}

void MultiResolutionLayer::checkServerError() {
    if (isErrorWatchHeld()) return;
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // A failed HTTP exchange is dealt with before any result code, and the return below leaves
    // result codes to a later frame.
    if (!api->checkHttpStatuCode()) {
        api->resetHttpError();
        api->resetApiResult();
        isAlertShown = true;
        if (DialogLayer* dialog = showAlert(kHttpFailureAlert, nullptr)) {
            // Closing the alert switches the watch on again, so later failures on this screen are seen.
            dialog->closeCallback = [this](engine::Ref*) {
                // Cleared a second time, because requests may have failed while the alert was up
                // and would otherwise raise another one at once.
                ServerApiCalls* client = ServerApiCalls::getInstance();
                client->resetHttpError();
                client->resetApiResult();
                isAlertShown = false;
            };
        }
        return;
    }
    if (!api->checkResultError()) return;

    api->showLogConnectResultData();
    // A copy, because the Stay branch resets the client's results before the codes are read for
    // the alert. front() needs a non-empty list, so it must stay behind the checkResultError test.
    const ServerApiCalls::ConnectResultData first = api->connectResultData.front();
    const ErrorRow& row = errorRow(first.resultCode);
    // Reaches only buttons whose type is not 0; a button of type 0 returns to the title whatever
    // the outcome.
    Callback callback;
    switch (row.outcome) {
        case Outcome::Stay:
            api->initConnectResultData();
            setIsLoading(false, 0);
            // The results are already cleared, so lowering the flag is enough to start the watch
            // again without meeting the same error.
            callback = [this](engine::Ref*) { isAlertShown = false; };
            break;
        case Outcome::Leave:
            // isAlertShown stays set, so this layer raises nothing more while the title scene
            // takes over.
            callback = [](engine::Ref*) { returnToTitle(); };
            break;
        case Outcome::OpenPage:
            callback = [](engine::Ref*) {
                ServerApiCalls::getInstance()->initConnectResultData();
                openUrl(StringManager::getInstance()->getLocalAccessURL(kAccessUrlRow));
                returnToTitle();
            };
            break;
        case Outcome::Unlisted:
            callback = [this](engine::Ref*) {
                isAlertShown = false;
                returnToTitle();
            };
            break;
    }
    isAlertShown = true;
    showAlertWithErrorCode(row.alert, first.resultCode, first.apiCode, callback);
}
