#pragma once
// The bar at the top and bottom of every world scene, built from screen 0: six footer buttons that go to
// the town-side scenes (the scene's own one marked, all locked during the tutorial), and the header with
// the player's diamonds, coins, level, experience, stamina, mana and name, refreshed every second, with
// the diamond and stamina buttons running the callbacks the scene gives. A plain object created, owned
// and deleted by WorldSceneLayer; its screen node belongs to the layer given to init. Main thread only.
#include <functional>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"

namespace engine {
class Layer;
}  // namespace engine
class AnimeSprite;

class WorldHeaderFooter {
public:
    using Callback = std::function<void()>;

    static constexpr int kScreen = 0;
    static constexpr int kScreenZ = 3;
    static constexpr float kGlobalZ = -1100.0f;
    static constexpr int kLockedTab = 7;
    static constexpr int kLastTutorialStep = 11;
    static constexpr int kFooterButtons = 6;
    static constexpr int kDiamondButton = 6;
    static constexpr int kStaminaButton = 7;
    static constexpr int kButtonSound = 56;
    static constexpr float kButtonValue = 0.5f;
    static constexpr float kRefreshSeconds = 1.0f;
    // Footer button i goes to this scene (go-to mode).
    static constexpr int kFooterScenes[kFooterButtons] = {12, 30, 19, 16, 18, 10};
    static constexpr int kStaminaEffectAnime = 20;
    static constexpr int kStaminaEffectPlay = 19;

    WorldHeaderFooter() = default;
    ~WorldHeaderFooter();
    WorldHeaderFooter(const WorldHeaderFooter&) = delete;
    WorldHeaderFooter& operator=(const WorldHeaderFooter&) = delete;

    // Builds the bar on `layer` for footer tab `tab` (0 none, 1 to 6 the marked button, 7 locked); `flag`
    // plays both bars' entry animations first.
    void init(engine::Layer* layer, int tab, bool flag);
    // Writes the player's values into the header and runs itself again one second later.
    void updateHeader();
    // Entry 0 runs for the diamond button, entry 1 for the stamina button.
    void setHeaderButtonCallback(const std::vector<Callback>& callbacks);
    // Footer button index runs callback on release (unless locked) instead of changing the scene.
    void setFooterButtonCallback(int index, const Callback& callback);
    void setIconAnime(int icon, int state);
    // The recovery effect over the stamina gauge, gone once it has played.
    void setStaminaEffect();

    int getTab() const { return tab; }
    BaseUI* getHeaderFooterUi() const { return headerFooterUi.get(); }
    AnimeSprite* getStaminaEffect() const { return staminaEffect; }
    engine::Action* getRefreshAction() const { return refreshAction.get(); }

    // Read and written directly by scenes: a bar button is held; the bar's buttons take presses.
    bool isButtonPressed = false;
    bool isButtonEnabled = true;

private:
    void bindFooterButton(int index, const std::function<void()>& action);
    void bindHeaderButton(int button, int row, int entry);

    int tab = 0;
    // Held here as well as by their owners, so the destructor can stop the refresh safely.
    engine::RefPtr<BaseUI> headerFooterUi;
    engine::RefPtr<engine::Action> refreshAction;
    std::vector<Callback> headerCallbacks;
    AnimeSprite* staminaEffect = nullptr;
};
