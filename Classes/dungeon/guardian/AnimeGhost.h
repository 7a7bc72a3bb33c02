#pragma once
// The ghost the dungeon makes: a Ghost whose own sprite is see-through, with a body and a lamp (both of
// the monster animation project) and a bind effect, and the animations of each state.
// Ownership: as Ghost; the three sprites are its children, and the ghost gives them back to the animation
// registry when it goes. Main thread only.
#include "anime/AnimeSprite.h"
#include "dungeon/guardian/Ghost.h"

class AnimeGhost : public Ghost {
public:
    static constexpr int kFigureAnime = 90;
    static constexpr int kBindAnime = 84;
    static constexpr int kExplosionSound = 66;
    static constexpr int kLatchSound = 67;
    // The point inside the ghost where its sprites sit.
    static constexpr float kCentre = 64.0f;

    // Null when the frame is not loaded.
    static AnimeGhost* create(const std::string& frameName);
    ~AnimeGhost() override;

    void initialize(int kind) override;
    void update() override;
    void setBodyColor(int r, int g, int b) override;
    void setLampColor(int r, int g, int b) override;
    void homing() override;
    void wait() override;
    void bomb() override;
    void reject() override;
    void bindAction() override;

    std::string getDescription() const override { return "AnimeGhost"; }

    AnimeSprite* bodySprite = nullptr;
    AnimeSprite* lampSprite = nullptr;
    AnimeSprite* bindSprite = nullptr;
    int32_t shownState = 0;
    int32_t idleAnime = 0;
    int32_t moveAnime = 0;
    int32_t attachAnime = 0;
    int32_t vanishAnime = 0;

private:
    AnimeGhost() = default;
    // Plays the animations of a state the figure does not show yet.
    void showState();
};
