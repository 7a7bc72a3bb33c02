#pragma once
// The player's guardian in the dungeon: the holder of the run's mana, the figure shown in the guardian
// window (gradient, background animation, the giant's body, one part per carried animal, charge and cast
// effects) and the node on which the magic sequences run.
// Ownership: created once by GuardianManager::init, which keeps an extra reference for the life of the
// program. The node itself draws nothing and is a plain child of the run's UI layer (added by
// GuardianManager::initPiku), so its actions keep running while the game layer is paused; the figure's
// sprites are children of the run's guardian window, which owns them through the node tree, and the
// guardian keeps a reference to each until the next run's figure replaces it. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "anime/AnimeSprite.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class FiniteTimeAction;
}
class GuardianWindow;

class Guardian : public engine::Node {
public:
    static constexpr int32_t kStartMana = 30;
    static constexpr int kSlots = 4;
    // Animation projects of the figure.
    static constexpr int kBackgroundAnime = 5;
    static constexpr int kBodyAnime = 19;
    static constexpr int kPartAnime = 21;
    static constexpr int kEffectAnime = 64;
    // Body animations.
    enum BodyPose { PoseIdle = 0, PoseCast = 1, PoseJoy = 2, PoseSad = 3, PoseSurprise = 4 };
    // Body parts the animals sit on, by slot.
    static constexpr const char* kSlotParts[kSlots] = {"animal_head", "animal_neck", "animal_shoulder_back",
                                                       "animal_shoulder_front"};

    // A new guardian (init run) with the manager's extra reference taken; null on failure.
    static Guardian* create();
    ~Guardian() override;

    // Back to the state at creation: "default Name", appearance 0, empty slots, 30 of 30 mana, no figure.
    bool init() override;
    // Builds the run's figure in `window` from guardian unit `unit` of the player record and the support
    // friend's animal (0 for none). A unit outside the record gives empty slots (and a log line).
    void initSprite(GuardianWindow* window, int unit, int supportAnimalId);
    // The cast pose with the cast effects of a magic attribute; `casterSlot` plays the caster's part.
    void animeMagic(int attribute, int casterSlot);
    // Sets the mana left after the cast and runs the magic's sequence on this node.
    void runMagic(int remainingMana, engine::FiniteTimeAction* sequence);
    void actionJoy();
    void actionSad();
    void actionSurprise();
    void actionCharge();
    // Trigger slot 0 of the body.
    void setTriggerCallback(AnimeSprite::AnimeCallback callback);

    std::string getDescription() const override { return "Guardian"; }

    int32_t avatarId = 0;
    int32_t mana = kStartMana;
    int32_t maxMana = kStartMana;
    std::array<int32_t, kSlots> partAnimalIds{};
    std::array<bool, kSlots> partPresent{};
    std::array<int32_t, kSlots> partAttributes{};
    std::string name = "default Name";
    // The run's figure; null before the first run.
    AnimeSprite* bodySprite = nullptr;
    std::array<AnimeSprite*, kSlots> partSprites{};
    AnimeSprite* chargeSprite = nullptr;
    AnimeSprite* magicLeftSprite = nullptr;
    AnimeSprite* magicRightSprite = nullptr;
    AnimeSprite* auraSprite = nullptr;
    AnimeSprite* groundSprite = nullptr;
    AnimeSprite* backgroundSprite = nullptr;

private:
    Guardian() = default;
    // Gives the previous figure's sprites back to the animation registry.
    void releaseFigure();
    AnimeSprite* makeSprite(int project);
    // The body back to idle and the parts to their idle animations.
    void idlePose();

    std::vector<engine::RefPtr<AnimeSprite>> figureHold_;
};
