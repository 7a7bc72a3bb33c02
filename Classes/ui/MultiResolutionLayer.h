#pragma once
// The main layer of every scene: a content layer and a UI layer scaled so the design height fits the
// visible height, the plain and the animated loading cover, the alerts and the per-frame server-error
// watch, the refresh hook the scene manager calls on a scene it returns to, and the screenshot share.
// Owned by its scene (the scene manager's stack keeps the scene); main thread only.
//
// Child z-orders on this layer: content 0, UI 1, loading covers 2, alerts 3. The one- and two-argument
// adds go to the content layer; addChildUi goes to the UI layer.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"

class BaseUI;
class DialogLayer;

class MultiResolutionLayer : public engine::Layer {
public:
    // Alert callbacks get the scene layer.
    using Callback = std::function<void(engine::Ref* sender)>;

    static constexpr float kDesignHeight = 1334.0f;
    static constexpr int kLoadingAnimeScreen = 87;
    static constexpr int kLoadingPlainScreen = 112;
    static constexpr int kContentZ = 0;
    static constexpr int kUiZ = 1;
    static constexpr int kLoadingZ = 2;
    static constexpr int kAlertZ = 3;
    static constexpr int kNavigatorAnimeCount = 11;
    static constexpr int kHttpFailureAlert = 0;
    static constexpr int kAccessUrlRow = 2;
    static constexpr int kTitleSceneReturn = 3;  // the opening scene, which leads on to the title
    static constexpr const char* kScreenshotFile = "screenshot.png";

    MultiResolutionLayer() = default;
    ~MultiResolutionLayer() override;
    bool init() override;
    std::string getDescription() const override { return "MultiResolutionLayer"; }

    // --- Children ---------------------------------------------------------------------------------
    void addChild(engine::Node* node) override;
    void addChild(engine::Node* node, int zOrder) override;
    // The tagged and named forms add to this layer itself.
    void addChild(engine::Node* node, int zOrder, int tag) override;
    void addChild(engine::Node* node, int zOrder, const std::string& name) override;
    // A direct child of this layer is removed as the engine does; any other node from the content layer,
    // with clean-up.
    void removeChild(engine::Node* node, bool cleanup = true) override;
    void addChildUi(engine::Node* node);
    void addChildUi(engine::Node* node, int zOrder);
    void removeChildUi(engine::Node* node);
    engine::Layer* getContentLayer() const { return contentLayer; }
    engine::Layer* getUiLayer() const { return uiLayer; }

    // Called by the scene manager on a scene it returns to; the base has nothing to redraw.
    virtual void refreshScene() {}

    // --- Loading covers ---------------------------------------------------------------------------
    // false hides both; type 1 the animated cover with a random navigator and no gauge; type 0 the plain one.
    void setIsLoading(bool show, int type);
    // The animated cover with its gauge at 0 of countMax, or (false) the animated cover hidden.
    void setIsLoadingWithBar(bool show, int countMax);
    void setLoadingCountMax(int countMax);
    void setLoadingCount(int count);
    // One more; true when the count went past the maximum (it is then held at the maximum).
    bool addLoadingCount();
    // The gauge and its "%.1f%%" text; a maximum of 0 or less shows 0.0%.
    void updateLoadingStatus();
    int getLoadingCount() const { return loadingCount; }
    int getLoadingCountMax() const { return loadingCountMax; }
    BaseUI* getLoadingAnimeUi() const { return loadingAnimeUi; }
    BaseUI* getLoadingPlainUi() const { return loadingPlainUi; }

    // Captures the screen to the writable folder and, once that succeeded, shares it with the text.
    void takeScreenShotTweet(const std::string& text);

    // --- Alerts -----------------------------------------------------------------------------------
    // A dialog on this layer at z 3, scaled like the content; button i runs buttonCallbacks[i] with the
    // scene (when set) and then closes its dialog.
    DialogLayer* showAlert(const std::string& title, const std::vector<std::string>& texts,
                           const std::vector<std::string>& buttonNames, const std::vector<int>& buttonCells,
                           const std::vector<Callback>& buttonCallbacks);
    // Alert row alertId: buttons of type 0 return to the title, the others run callback.
    DialogLayer* showAlert(int alertId, const Callback& callback);
    // The same with the line "エラーコード:" + API code + result code (three digits each) appended.
    DialogLayer* showAlertWithErrorCode(int alertId, int resultCode, int apiCode, const Callback& callback);
    // Clears the game server client's state and returns to the title through the opening scene.
    static void returnToTitle();
    // Points the platform sessions' alert hook at the current scene's showAlert.
    static void installSessionHooks();

    // The per-frame duties: nothing while a watch alert is up; else the sound play counts are reset and
    // the server-error watch runs. Derived scenes call it first in their own update.
    void update(float dt) override;

    bool getIsAlertShown() const { return isAlertShown; }

    // A screen that settles its own commands' failures (a paid command whose outcome it reads back from
    // the server's record) holds the watch while they are out, so no alert ends the screen over an outcome
    // it then settles; whatever failure it leaves in the client's error state is shown once the last hold
    // goes. Counted: each hold is released once.
    static void holdErrorWatch();
    static void releaseErrorWatch();
    static bool isErrorWatchHeld();
    float getLayerScale() const { return layerScale; }

protected:
    // The server-error watch: the alert of a failed exchange or of the first error reply.
    void checkServerError();
    // Adds to this layer itself, bypassing the redirection to the content layer.
    void addToSceneLayer(engine::Node* node, int zOrder);

    engine::Layer* contentLayer = nullptr;
    engine::Layer* uiLayer = nullptr;
    BaseUI* loadingAnimeUi = nullptr;
    BaseUI* loadingPlainUi = nullptr;
    int loadingCount = 0;
    int loadingCountMax = 0;
    float layerScale = 1.0f;
    bool isAlertShown = false;

private:
    void showRandomNavigator();
    DialogLayer* showAlertRow(int alertId, std::vector<std::string> texts, const Callback& typeZero,
                              const Callback& callback);
};
