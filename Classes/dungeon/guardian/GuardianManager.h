#pragma once
// The guardian for the dungeon: copies of the guardian appearance, dungeon magic and magic level tables
// with their getters, one Magic per dungeon magic, the Guardian (mana and figure) and the casting of
// magic during a run.
// A run's HUD calls initPiku with its guardian window, UI layer and game layer, then triggerOnMagic for
// each magic button press. A cast spends the casting animal's mana cost, runs the magic's steps as one
// action sequence on the guardian node (a child of the UI layer) and pauses the game layer for three
// seconds beside it; onStart runs when the pause begins, onEnd when it ends. Casts that overlap share one
// pause, held until the last of their three seconds has passed.
// Ownership: a plain singleton created on first use and never destroyed; it owns the magics and keeps
// the guardian for the life of the program. The window and game layer are the run's and not owned; the
// next initPiku replaces them. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anime/AnimeSprite.h"
#include "dungeon/guardian/Guardian.h"
#include "dungeon/guardian/Magic.h"
#include "engine/base/Geometry.h"
#include "engine/base/Variant.h"

namespace engine {
class FiniteTimeAction;
class Node;
}  // namespace engine
class GamePauseTarget;
class GuardianWindow;

class GuardianManager {
public:
    static constexpr int kGuardianAvatarTable = 14;
    static constexpr int kDungeonMagicTable = 15;
    static constexpr int kMagicLevelTable = 16;
    // Magic types, one per value (and text) column of magic_level.
    static constexpr int kMagicAttributeCount = 9;
    static constexpr float kMagicPauseSeconds = 3.0f;
    static constexpr const char* kMagicEffectPath = "res/csv/magicEffect/%s";
    // Modes of refreshMana.
    enum RefreshMode { RefreshPercent = 0, RefreshValue = 1, RefreshPercentAgain = 2, RefreshValueAgain = 3 };
    using Callback = std::function<void()>;

    static GuardianManager* getInstance();

    // --- Set-up -------------------------------------------------------------------------------------
    // After each login: copies the three tables, builds the magics and resets the guardian to its state
    // at creation (created on the first call); returns it. A second call replaces what the first made.
    Guardian* init();
    // A run's set-up: binds the window and the game layer, builds the guardian's figure in the window
    // from guardian unit `unit` and the support friend's animal (0 for none), adds the guardian node to
    // `uiLayer`, sets every magic's destroy level to 1 and leaves nothing casting or paused (a sequence
    // left over from an earlier run is stopped).
    void initPiku(GuardianWindow* window, engine::Node* uiLayer, GamePauseTarget* gameLayer, int unit,
                  int supportAnimalId);

    // --- Casting ------------------------------------------------------------------------------------
    // The magic of animal `animalId` at magic level `level` (0 to 2). Ignored before init or while a
    // magic runs; the callbacks replace the stored ones even when the mana is short.
    void triggerOnMagic(int animalId, int level, Callback onStart, Callback onEnd);
    // The action sequence of magic `magicType` at `level`; marks the magic active and sets isCasting.
    // Null (and a log line) for a type outside the magics.
    engine::FiniteTimeAction* runMagic(int magicType, int level);

    // --- Mana -----------------------------------------------------------------------------------------
    // Adds up to the limit and plays the charge effect; nothing without a guardian.
    void setAddMana(int n);
    // After a continue: modes 1 and 3 set `value` (at most the limit); 0 and 2 a percentage of the limit
    // in single precision, truncated; other modes change nothing.
    void refreshMana(int mode, int value);
    // The mana refreshMana leaves a guardian of that maximum and mana with: the one rule the refill and
    // the continue's result popup share.
    static int32_t refreshedMana(int mode, int value, int32_t maxMana, int32_t mana);

    // --- Queries used during a run -------------------------------------------------------------------
    bool checkEquipedAnimal() const;
    std::vector<bool> getEquipedAnimal() const;
    int getMagicNeedMana(int magicType) const;
    bool getIsMagicActive(int magicType) const;
    engine::Vec2 getCharacterPos() const;
    int getCharacterTileX() const;
    int getCharacterTileY() const;
    // The centre of the chip the avatar stands on.
    engine::Vec2 getCharacterTilePos() const;
    void setTriggerCallback(AnimeSprite::AnimeCallback callback);
    // Kind 1: a thunder destruction in `column`, `dy` from the avatar's height; other kinds nothing.
    void destroyBlock(int kind, int column, int dy, int a, int b);
    // Clears the first of the three animal slots of guardian unit `unit` that holds `animalId`.
    void deleteAnimal(int unit, int animalId);

    // --- Master copies (a row outside its table reads "" or 0, with a log line) -----------------------
    std::string getGuardianAvatarName(int n) const;
    std::string getGuardianIconOnName(int n) const;
    std::string getGuardianIconOffName(int n) const;
    std::string getGuardianAvatarFileName(int n) const;
    std::string getDungeonMagicName(int magicType) const;
    std::string getDungeonMagicEffect(int magicType) const;
    std::string getDungeonMagicInfo1(int magicType) const;
    std::string getDungeonMagicInfo2(int magicType) const;
    std::string getDungeonMagicInfo3(int magicType) const;
    int getDungeonMagicAttribute(int magicType) const;
    std::string getDungeonMagicIconActive(int magicType) const;
    std::string getDungeonMagicIconDeActive(int magicType) const;
    int getDungeonMagicCost(int magicType) const;
    int getMagicIconId(int magicType) const;
    // Value and text columns of magic `magicType` (0 to 8) in magic_level row `level`.
    int getMagicLevelparam(int level, int magicType) const;
    std::string getMagicLevelInfo(int level, int magicType) const;
    std::vector<std::string> getAvatarTextureList() const;

    // Back to the first-use state: no tables, magics or guardian (tests).
    void resetForTesting();

    // --- State, read by the run's HUD and screens -----------------------------------------------------
    engine::VariantList guardianAvatarTable;
    engine::VariantList dungeonMagicTable;
    engine::VariantList magicLevelTable;
    // One per dungeon_magic row, at its index.
    std::vector<std::unique_ptr<Magic>> magics;
    // Null until init.
    Guardian* guardian = nullptr;
    GuardianWindow* guardianWindow = nullptr;
    GamePauseTarget* gameLayer = nullptr;
    int effectStep = 0;
    int destroyStep = 0;
    int windowStep = 0;
    int animeStep = 0;
    int soundStep = 0;
    int buffStep = 0;
    bool isCasting = false;
    // Casts whose three-second pause has begun and not yet ended.
    int pauseHolds = 0;
    Callback onMagicStart;
    Callback onMagicEnd;
    // Asked when a cast's pause ends: true while something besides the magic holds the play paused (the
    // run's pause menu, backgrounding, a server alert, the continue offer, a guide); the play then stays
    // paused for whatever holds it to resume. The run controller sets it; unset, nothing else holds it.
    std::function<bool()> isPlayHeld;

private:
    GuardianManager() = default;
    Magic* magicAt(int magicType) const;
    // The step that acts on the next row of `kind` of the magic being cast, then advances its counter.
    engine::FiniteTimeAction* kindStep(int kind, const std::shared_ptr<const Magic>& cast, int level);
    void actOn(int kind, const MagicParam& row, const Magic& cast, int level);
    int& counterOf(int kind);
    void beginPause();
    void endPause();
};
