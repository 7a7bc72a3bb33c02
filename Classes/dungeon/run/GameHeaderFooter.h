#pragma once
// The HUD of a dungeon run on the UI layer: the guardian window with the guardian put into it, the header
// under it (capsule, treasure-box and gold counts, the pickaxe life) and the control bar (the guardian's
// mana, the pause button, up to four magic buttons casting the guardian's magics and the depth progress). The
// run controller steps it every frame and sets its active flag: its buttons react only while play runs.
// Ownership: owned by the run controller; its screens, window and sprites are children of the UI layer
// (the HUD keeps references, so they stay valid until it goes). Main thread only.
#include <array>
#include <memory>
#include <string>

#include "engine/base/RefPtr.h"

class AnimeSprite;
class BaseUI;
class ClippingSprite;
class GameLayer;
class UiLayer;

class GameHeaderFooter {
public:
    static constexpr int kControlBarScreen = 70;
    static constexpr int kHeaderScreen = 71;
    static constexpr int kEventHeaderScreen = 138;
    static constexpr int kEventStage = 14;
    static constexpr int kUnderlayScreen = 6;
    static constexpr int kSlots = 4;
    static constexpr int kWindowZ = -1160;
    static constexpr int kControlBarZ = -1100;
    static constexpr int kUnderlayZ = -600;
    static constexpr int kLowLife = 10;
    static constexpr int kButtonSound = 56;
    // Control bar rows.
    static constexpr int kModeRow = 1;
    static constexpr int kIdleRow = 2;
    static constexpr int kGaugeRow = 3;
    static constexpr int kPauseRow = 5;
    static constexpr int kFirstSlotRow = 7;
    // Header rows.
    static constexpr int kLifeRow = 3;
    static constexpr int kCapsuleRow = 5;
    static constexpr int kSlotEffectAnime = 98;
    static constexpr int kManaEffectAnime = 20;
    static constexpr int kEventAnime = 79;

    enum LifeState { LifeNormal = 0, LifeLow = 1, LifeDamage = 2 };
    enum HeaderMode {
        HeaderPlay = 0,
        HeaderShow = 1,
        HeaderRunOver = 2,
        HeaderMagic = 3,
        HeaderMagicEnd = 4
    };

    GameHeaderFooter();
    ~GameHeaderFooter();
    GameHeaderFooter(const GameHeaderFooter&) = delete;
    GameHeaderFooter& operator=(const GameHeaderFooter&) = delete;

    // unit: the player's selected guardian unit; supportAnimalId: the support friend's animal, 0 for none.
    void init(UiLayer* ui, GameLayer* game, int unit, int supportAnimalId);
    void update(float dt);
    void updateMana();
    void updateProgress(int percent);
    void setFever(bool fever) { isFever = fever; }
    void setHeaderMode(int mode);
    void setManaEffect();
    void updateHeader() {}

    BaseUI* getControlBar() const { return controlBar.get(); }
    BaseUI* getHeader() const { return header.get(); }
    ClippingSprite* getGuardianWindow() const { return guardianWindow.get(); }
    int getHeaderMode() const { return headerMode; }
    int getLifeState() const { return lifeState; }

    bool isFever = false;
    bool isActive = false;
    std::array<int, kSlots> slotAnimalIds{};
    std::array<int, kSlots> slotMagicTypes{};
    std::array<int, kSlots> slotMagicLevels{};
    std::array<bool, kSlots> slotEnabled{};
    std::array<std::array<std::string, 2>, kSlots> slotIcons;
    std::array<std::array<std::string, 2>, kSlots> slotLevelIcons;
    int shownGold = 0;
    int shownCapsules = 0;
    int shownTreasures = 0;

private:
    // The slots' animals are the guardian's four parts (the unit's three and the support friend's).
    void initSlots();
    void bindSlotButton(int slot);
    // The slot's animal as the guardian's party shows it; 0 for none.
    int slotAnimal(int slot) const;
    bool slotPresent(int slot) const;
    int slotLevel(int slot, int supportLevel) const;
    static std::string magicIcon(int magicType, bool active);
    // The slot's magic at the slot's level; the control bar hides the slot buttons while it runs.
    void castSlot(int slot);

    engine::RefPtr<BaseUI> controlBar;
    engine::RefPtr<BaseUI> header;
    engine::RefPtr<BaseUI> underlay;
    std::array<engine::RefPtr<AnimeSprite>, kSlots> slotEffects;
    engine::RefPtr<AnimeSprite> eventAnime;
    engine::RefPtr<ClippingSprite> guardianWindow;
    engine::RefPtr<AnimeSprite> manaEffect;
    UiLayer* uiLayer = nullptr;
    // Expires with this HUD; the cast callbacks it hands out check it.
    std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
    int lifeState = LifeNormal;
    int prevLifeState = LifeNormal;
    int headerMode = HeaderPlay;
};
