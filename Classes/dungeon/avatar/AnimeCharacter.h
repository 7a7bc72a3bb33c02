#pragma once
// The avatar the dungeon uses: a Character whose own sprite is invisible and whose look is animated
// sprites added as its children: the body following the animation state, five buff effects, the
// continue effect and floating numbers for damage and healing.
// Ownership: created once by the character manager, which retains it; the animated sprites are its
// children and tracked by the animation manager, to which the destructor hands them back. Main thread
// only.
#include <array>
#include <string>

#include "dungeon/avatar/Character.h"

class AnimeSprite;

class AnimeCharacter : public Character {
public:
    // Animation catalogue rows of the body, the buff effects and the continue effect.
    static constexpr int kBodyAnimeId = 54;
    static constexpr int kMagicEffectAnimeId = 84;
    static constexpr int kContinueAnimeId = 20;
    static constexpr int kEffectSlots = 5;

    // A body animation choice; anim -1 keeps the current one.
    struct BodyAnime {
        int anim;
        bool mirrored;
        bool once;
    };

    static AnimeCharacter* create(const std::string& frameName);
    ~AnimeCharacter() override;
    std::string getDescription() const override { return "AnimeCharacter"; }

    void initialize(b2World* world) override;
    void update() override;
    void damage() override;
    void heel(int amount, float seconds) override;
    void powerUp(int tag, float duration, float value) override;
    void light(int tag, float duration, float value) override;
    void barrier(int tag, float duration, float value) override;
    void lifeGuard(int tag, float duration, float value) override;
    void goldUp(int tag, float duration, float value) override;
    void attackEnd(bool hit) override;
    void callContinue() override;

    void setCharacterAnime(int anim, int loops, bool mirrored);
    void setCharacterAnime(int anim, bool mirrored) { setCharacterAnime(anim, 0, mirrored); }
    // Plays a buff's start, its loop (count - 1 times, at least once) and its end in its slot.
    void setMagicEffect(int slot, int count);
    // Floats "+value" (kind 1, healing) or "value" (kind 0, damage) up from the avatar.
    void setNumEffect(int kind, int value);
    // The body animation of an animation state.
    BodyAnime bodyAnimeFor(int state) const;

    AnimeSprite* getBodyAnime() const { return bodyAnime; }
    AnimeSprite* getMagicEffectAnime(int slot) const { return magicEffectAnimes[static_cast<size_t>(slot)]; }
    AnimeSprite* getContinueAnime() const { return continueAnime; }

    int appliedAnimState = 0;
    int currentBodyAnime = 0;
    bool isDigHit = false;

private:
    AnimeCharacter() = default;
    void releaseSprites();

    AnimeSprite* bodyAnime = nullptr;
    std::array<AnimeSprite*, kEffectSlots> magicEffectAnimes{};
    AnimeSprite* continueAnime = nullptr;
};
