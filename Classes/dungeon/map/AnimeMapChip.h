#pragma once
// The map chip every floor cell holds: a map chip with a body animation (blocks, boxes, monsters) and an
// attribute overlay (fire, ice, thunder), chosen by chip id, with the hit, break and monster animations
// and their sounds. Animations exist only while the chip is active (inside the touch range): activation
// builds them, deactivation hands them back to the animation manager.
// Owned like any map chip (game layer, map maker's grid); it owns its two animated sprites as children
// and gives them back to the animation manager when it drops them. Main thread only.
#include <vector>

#include "dungeon/map/MapChip.h"

class AnimeSprite;

class AnimeMapChip : public MapChip {
public:
    // Animation projects of the catalogue.
    static constexpr int kEffectAnime = 82;
    static constexpr int kBlockAnime = 83;
    static constexpr int kMonsterAnime = 90;

    static AnimeMapChip* createWithTexture(engine::Texture2D* texture, const engine::Rect& rect,
                                           bool rotated);
    ~AnimeMapChip() override;
    std::string getDescription() const override { return "AnimeMapChip"; }

    void initialize(engine::VariantMap record, int cellIndex, int column, int row, b2World* world) override;
    bool destroy() override;
    void hide(int level) override;
    void dry(b2World* world) override;
    void blow() override;
    void bind() override;
    void changeMonster(engine::VariantMap record, b2World* world) override;
    using MapChip::update;
    void update() override;
    void setAttribute(int attribute) override;
    void setActive(bool active) override;
    void initAttribute() override;
    void setAttribute(int attribute, float duration, float animationDelay) override;

    // Shows the overlay of the current attribute.
    void setAnimeAttribute();
    // The monster's own animation and its trigger sounds.
    void initMonster();

    AnimeSprite* chipAnime = nullptr;
    AnimeSprite* attributeAnime = nullptr;
    std::vector<int> animeIds{0};
    int animeIndex = 0;
    bool hasAnime = true;
    bool isMonster = false;

protected:
    AnimeMapChip() = default;

private:
    // Gives a sprite back to the animation manager and takes it off the chip.
    void dropSprite(AnimeSprite*& sprite);
    // The body animation after a break or a dry fountain: stopped, hidden and not used again.
    void endBodyAnime();
};
