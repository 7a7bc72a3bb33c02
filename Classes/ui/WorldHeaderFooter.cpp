/*
 * Builds the world scenes' bar from screen 0 and keeps its figures current. init creates the
 * screen, sets its opening look, binds the buttons and makes the first updateHeader call, which
 * copies the player record into the labels and gauges and then schedules itself again. Footer and
 * header buttons share isButtonPressed, set on press and cleared on cancel or release. A scene has
 * to give its callbacks after init, which empties the header's list and binds the footer to its
 * default scenes.
 */
#include "ui/WorldHeaderFooter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Util/SceneManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/DiamondTotal.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Layer.h"
#include "ui/BaseUI.h"

namespace {

// Animation rows of screen 0.
constexpr int kFooterBarRow = 1;
constexpr int kFirstBadgeRow = 3;
constexpr int kHeaderBarRow = 15;
constexpr int kDiamondButtonRow = 17;
constexpr int kStaminaButtonRow = 22;
constexpr int kManaButtonRow = 25;
constexpr int kFirstIconRow = 29;
constexpr int kLockedCell = 8;
constexpr int kFirstLockedFooterCell = 12;

// Bitmap-font labels and texts of the header.
constexpr int kLevelLabels[] = {2, 3};
constexpr int kCoinLabel = 4;
constexpr int kDiamondLabel = 5;
constexpr int kNameText = 1;

// The three gauges: gauge row, its cell-swap entry, its overlay row and overlay animation, its two labels.
struct Gauge {
    int row;
    int cell;
    int overlayRow;
    int overlayAnime;
    int labels[2];
};
constexpr Gauge kExpGauge = {18, 0, 19, 2, {6, 7}};
constexpr Gauge kStaminaGauge = {20, 1, 21, 3, {8, 9}};
constexpr Gauge kManaGauge = {23, 2, 24, 4, {10, 11}};
// The position in this array also indexes the result of gaugePercents and the texts in
// updateHeader, so the three orders must change together.
constexpr const Gauge* kGauges[] = {&kExpGauge, &kStaminaGauge, &kManaGauge};

engine::VariantMap& userInfo() {
    PlayerManager* players = PlayerManager::getInstance();
    if (!players->player) players->init();
    return players->player->playerParam.user_info;
}

int infoInt(const char* key) {
    return userInfo()[key].asInt();
}

int clampPercent(int percent) {
    return std::clamp(percent, 0, 100);
}

// The percentages of the three gauges, in kGauges order, clamped for a stale or inconsistent record.
std::array<int, 3> gaugePercents() {
    PlayerManager* players = PlayerManager::getInstance();
    if (!players->player) players->init();
    return {clampPercent(players->getPlayerExpGage()), clampPercent(players->getPlayerStaminaGage()),
            clampPercent(players->getPlayerManaGage())};
}

std::string format(const char* pattern, int a) {
    // An int takes at most 11 characters, so a number with a percent sign fits; snprintf would cut
    // anything longer rather than overrun.
    char text[32];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string format(const char* pattern, int a, int b) {
    char text[48];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

WorldHeaderFooter::~WorldHeaderFooter() {
    // The screen may outlive this object for the rest of the frame; its refresh must not call back.
    if (headerFooterUi && refreshAction) headerFooterUi->stopAction(refreshAction.get());
}

void WorldHeaderFooter::init(engine::Layer* layer, int tabArg, bool flag) {
    tab = tabArg;
    // Three empty entries, so a header button released before the scene has given its callbacks
    // runs nothing.
    headerCallbacks.assign(3, nullptr);
    isButtonPressed = false;
    staminaEffect = nullptr;
    isButtonEnabled = true;
    // The tutorial overrides the tab the scene asked for: step 11 still locks the bar, step 12
    // leaves the tab as given.
    if (infoInt("tutorial_step") <= kLastTutorialStep) tab = kLockedTab;

    headerFooterUi = BaseUI::create();
    headerFooterUi->setData(kScreen, 0);
    headerFooterUi->setPosition(0, 0);
    layer->addChild(headerFooterUi.get(), kScreenZ);
    // Animations 2 and 4 are the resting ones of icons 0 and 1, the same that setIconAnime works
    // out as 2 * icon + 2.
    headerFooterUi->setAnime(kFirstIconRow, 2, 1);
    headerFooterUi->setAnime(kFirstIconRow + 1, 4, 1);
    headerFooterUi->setAllZorder(kGlobalZ);

    for (int i = 0; i < kFooterButtons; ++i) {
        const int scene = kFooterScenes[i];
        bindFooterButton(i,
                         [scene] { SceneManager::getInstance()->changeScene(scene, SceneManager::GO_TO); });
    }

    BaseUI* screen = headerFooterUi.get();
    if (flag) {
        for (int row : {kFooterBarRow, kHeaderBarRow}) {
            screen->setAnime(row, 1, 1);
            screen->setPlayEndCallback(row, [screen, row](engine::Ref*) { screen->setAnime(row, 0, 0); });
        }
    } else {
        screen->setAnime(kFooterBarRow, 0, 0);
        screen->setAnime(kHeaderBarRow, 0, 0);
        screen->setIsImageVisible(0, false);
        screen->setIsBMFontVisble(0, false);
        screen->setIsBMFontVisble(1, false);
    }
    for (int i = 0; i < kFooterButtons; ++i) screen->setIsAnimeVisible(kFirstBadgeRow + i, false);

    // Tabs 1 to 6 select the odd cells 1 to 11, so tab 3 gives cell 5. The locked look uses cells
    // 12 to 17, one for each button. Tab 0 changes no cell.
    if (tab >= 1 && tab <= kFooterButtons) {
        screen->setPartsCell(kFooterBarRow, 2 * tab - 1);
    } else if (tab == kLockedTab) {
        for (int i = 0; i < kFooterButtons; ++i)
            screen->setPartsCell(kFooterBarRow, kFirstLockedFooterCell + i);
        for (int row : {kDiamondButtonRow, kStaminaButtonRow, kManaButtonRow})
            screen->setPartsCell(row, kLockedCell);
    }

    const std::array<int, 3> percents = gaugePercents();
    for (const Gauge* gauge : kGauges) screen->setPartsCell(gauge->row, gauge->cell);
    for (const Gauge* gauge : kGauges) screen->setAnime(gauge->row, 0, 0);
    // The percentage serves as the frame number: a gauge at 75 stands at frame 75.
    for (size_t g = 0; g < std::size(kGauges); ++g) screen->setAnimeFrame(kGauges[g]->row, 0, percents[g]);
    for (const Gauge* gauge : kGauges) screen->setAnime(gauge->overlayRow, gauge->overlayAnime, 0);
    screen->setIsAnimeVisible(kManaButtonRow, false);

    // When locked, the header buttons get no callbacks at all, whereas the footer buttons are
    // bound regardless and test the lock on release.
    if (tab != kLockedTab) {
        bindHeaderButton(kDiamondButton, kDiamondButtonRow, 0);
        bindHeaderButton(kStaminaButton, kStaminaButtonRow, 1);
    }
    updateHeader();
}

void WorldHeaderFooter::bindFooterButton(int index, const std::function<void()>& action) {
    headerFooterUi->setTouchCallback(
        index,
        [this](engine::Ref*) {
            if (isButtonEnabled && !isButtonPressed) isButtonPressed = true;
        },
        [this](engine::Ref*) { isButtonPressed = false; },
        [this, action](engine::Ref*) {
            if (!isButtonPressed) return;
            // Cleared before the action, which may lead to another scene; no member is touched
            // once it has run.
            isButtonPressed = false;
            if (tab != kLockedTab && action) action();
        },
        kButtonValue, kButtonSound);
}

void WorldHeaderFooter::bindHeaderButton(int button, int row, int entry) {
    BaseUI* screen = headerFooterUi.get();
    headerFooterUi->setTouchCallback(
        button,
        [this, screen, row](engine::Ref*) {
            // isButtonEnabled is tested on press alone, so a press begun before the bar was
            // disabled still completes on release.
            if (!isButtonEnabled || isButtonPressed) return;
            isButtonPressed = true;
            screen->setAnime(row, 1, 1);
        },
        [this, screen, row](engine::Ref*) {
            if (!isButtonPressed) return;
            isButtonPressed = false;
            screen->setAnime(row, 2, 1);
        },
        [this, screen, row, entry](engine::Ref*) {
            if (!isButtonPressed) return;
            isButtonPressed = false;
            screen->setAnime(row, 3, 1);
            // The entry is looked up on release, not when binding, so setHeaderButtonCallback
            // takes effect without binding again. A short list or an empty entry runs nothing.
            if (entry < static_cast<int>(headerCallbacks.size()) && headerCallbacks[entry]) {
                // A copy, because the callback may itself replace headerCallbacks and would
                // otherwise destroy the function being run.
                Callback callback = headerCallbacks[entry];
                callback();
            }
        },
        kButtonValue, kButtonSound);
}

void WorldHeaderFooter::updateHeader() {
    if (!headerFooterUi) return;
    engine::VariantMap& info = userInfo();
    BaseUI* screen = headerFooterUi.get();
    const std::array<int, 3> percents = gaugePercents();

    screen->setBMFontText(kDiamondLabel, std::to_string(diamondTotal(info)));
    screen->setBMFontNumericText(kCoinLabel, format("%d", info["coin"].asInt()));
    for (int label : kLevelLabels) screen->setBMFontText(label, format("%d", info["level"].asInt()));
    const std::string texts[3] = {
        format("%d%%", percents[0]),
        format("%d/%d", info["stamina"].asInt(), info["max_stamina"].asInt()),
        // The mana beside its gauge, which is filled from the same two values.
        format("%d/%d", info["mana"].asInt(), info["max_mana"].asInt()),
    };
    // Both labels of a gauge carry the same text; experience at 45 writes "45%" twice and moves
    // its gauge to frame 45.
    for (size_t g = 0; g < std::size(kGauges); ++g) {
        for (int label : kGauges[g]->labels) screen->setBMFontText(label, texts[g]);
        screen->setAnimeFrame(kGauges[g]->row, 0, percents[g]);
    }
    screen->setText(kNameText, info["name"].asString());

    // A one-shot sequence that ends by calling this method, which then makes the next one;
    // refreshAction holds the latest made.
    refreshAction = engine::Sequence::create(engine::DelayTime::create(kRefreshSeconds),
                                             engine::CallFunc::create([this] { updateHeader(); }), nullptr);
    screen->runAction(refreshAction.get());
}

void WorldHeaderFooter::setHeaderButtonCallback(const std::vector<Callback>& callbacks) {
    headerCallbacks.clear();
    for (const Callback& callback : callbacks) headerCallbacks.push_back(callback);
}

void WorldHeaderFooter::setFooterButtonCallback(int index, const Callback& callback) {
    if (!headerFooterUi) return;
    // Binding again replaces the default scene change. The index must be 0 to 5: it is not
    // checked, and 6 and 7 are the header's buttons on the same screen.
    bindFooterButton(index, callback);
}

void WorldHeaderFooter::setIconAnime(int icon, int state) {
    if (!headerFooterUi) return;
    const int row = kFirstIconRow + icon;
    // Icon 1 is row 30 and rests at animation 4; state 1 plays animation 5, and its end callback
    // returns the row to 4. State 0 plays the resting animation itself.
    const int rest = 2 * icon + 2;
    BaseUI* screen = headerFooterUi.get();
    screen->setAnime(row, rest + state, 1);
    screen->setPlayEndCallback(row, [screen, row, rest](engine::Ref*) { screen->setAnime(row, rest, 1); });
}

void WorldHeaderFooter::setStaminaEffect() {
    if (!headerFooterUi) return;
    AnimeSprite* effect = AnimeManager::getInstance()->createAnime(kStaminaEffectAnime, 0);
    if (!effect) return;
    staminaEffect = effect;
    effect->setAnime(kStaminaEffectPlay, 1, false);
    effect->setPosition(275, 1257);
    effect->setPlayEndCallBack([this](AnimeSprite* sprite) {
        // A second effect may have started while this one played; the comparison keeps the older
        // one's end from clearing the pointer to the newer.
        if (staminaEffect == sprite) staminaEffect = nullptr;
        sprite->removeFromParentAndCleanup(true);
        AnimeManager::getInstance()->removeSprite(sprite);
    });
    headerFooterUi->addChild(effect);
}
