/*
 * Connects the engine's application callbacks to the game's managers. Launching installs the
 * session hooks, starts the sessions, prepares the view and its design size, loads the shared
 * resources and ends with the scene manager; each stage relies on the ones before it. Going to the
 * background stops the animation and pauses a running game, and coming back restarts the animation
 * only.
 */
#include "Util/GameApplication.h"

#include "Util/CsvLoader.h"
#include "Util/GLViewUtil.h"
#include "Util/JsonConverter.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "dungeon/GameManager.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "platform/Platform.h"
#include "startup/platform/SessionAdMob.h"
#include "startup/platform/SessionFacebook.h"
#include "startup/platform/SessionHooks.h"
#include "startup/platform/SessionNicoNico.h"
#include "startup/platform/SessionQIRO.h"
#include "startup/platform/SessionSdkboxPlay.h"
#include "startup/platform/SessionTwitter.h"
#include "ui/MultiResolutionLayer.h"
#include "ui/UiManager.h"

namespace {
constexpr int kGameSceneId = 7;
constexpr int kTitleSceneId = 2;
}  // namespace

// The attributes apply to a context created after they are set, so this has to run before the
// launch callback creates the view.
void GameApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

void GameApplication::installSessionHooks() {
    SessionHooks& hooks = SessionHooks::getInstance();
    hooks.refreshCurrentScene = [] {
        SceneManager* scenes = SceneManager::getInstance();
        // The current scene is looked up when the hook runs, not when it is installed; with no
        // layer under that id nothing is refreshed.
        if (MultiResolutionLayer* layer = scenes->getScene(scenes->currentSceneId)) layer->refreshScene();
    };
    hooks.changeScene = [](int sceneId, int mode) {
        SceneManager::getInstance()->changeScene(sceneId, mode);
    };
    hooks.pauseMusic = [] { Kob_SoundManager::PauseMusic(); };
    hooks.resumeMusic = [] { Kob_SoundManager::ResumeMusic(); };
    hooks.convertToValueMap = [](const std::string& json) {
        // c_str() picks the overload that parses a copy, as the reader changes its text in place
        // and this one is const. The text therefore ends at its first NUL.
        return JsonConverter::getInstance()->convertToValueMap(json.c_str());
    };
    hooks.loadCsv = [](const std::string& path) { return CsvLoader::getInstance()->load(path); };
    // The alert on the current scene belongs to the scene base.
    MultiResolutionLayer::installSessionHooks();
}

bool GameApplication::applicationDidFinishLaunching() {
    // The hooks go in first, so that a session can already use them during its own init().
    installSessionHooks();

    // The sessions exist before any scene can call them.
    SessionTwitter::getInstance()->init();
    SessionFacebook::getInstance()->init();
    SessionQIRO::getInstance()->init();
    SessionSdkboxPlay::getInstance()->init();
    SessionAdMob::getInstance()->init();
    SessionAdMob::getInstance()->cache("gameover");
    platform::Platform::purchaseKit().init();
    SessionNicoNico::getInstance();
    SessionNicoNico::getInstance()->init();

    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // A view that the host has already set on the director is kept; one is created only when there
    // is none.
    if (!view) {
        view = engine::GLView::create(kViewName);
        director->setOpenGLView(view);
    }
    director->setProjection(engine::Director::Projection::_2D);
    director->setDepthTest(false);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60.0f);

    // The size is computed before setDesignResolutionSize(), which changes the visible size it is
    // derived from. A screen of 1125 x 2436 gives 750 x 1624; since the proportions then match the
    // screen's, NO_BORDER has practically nothing to crop.
    engine::Size design =
        GLViewUtil::calcFitDesignResolutionSize(kDesignWidth, kDesignHeight, GLViewUtil::FIT_WIDTH, 1.0f);
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::NO_BORDER);

    // Sounds, animations, layouts and texts are loaded before the first scene is built; the scene manager
    // comes last because the splash scene uses all of them.
    Kob_SoundManager::PreLoadSounds();
    AnimeManager::getInstance()->init();
    UiManager::getInstance()->init();
    StringManager::getInstance()->init();
    SceneManager::getInstance()->init();
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    // Only the game scene has play to pause. The foreground callback does not lift this pause, so
    // the game is still paused when the player returns.
    if (SceneManager::getInstance()->currentSceneId == kGameSceneId)
        GameManager::getInstance()->setIsPause(true);
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}

bool GameApplication::openURL(const std::string& url) {
    // Only the exact text "login" matches here, while "http" below may stand anywhere in the text.
    if (url == "login") {
        SceneManager::getInstance()->changeScene(kTitleSceneId, SceneManager::REPLACE);
    } else if (url.find("http") != std::string::npos) {
        engine::Application::openURL(url);
    }
    // The result is true even for a text that was ignored, so it does not tell the caller whether
    // anything was opened.
    return true;
}
