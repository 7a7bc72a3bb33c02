#pragma once
// Plays the short effect animations: one-shot and moving effects on fresh sprites that remove
// themselves, and two pools of four sprites made per dungeon run (the guardian's magic on the game
// layer, the full-screen overlays on the UI layer). A singleton created on first use and never
// destroyed; main thread only. The layers given to init are the caller's; the manager keeps plain
// pointers to them and must be given new ones (init) before it is used on another run.
#include <array>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

namespace engine {
class FiniteTimeAction;
class Node;
}  // namespace engine

class AnimeEffect;
class AnimeSprite;

class EffectManager {
public:
    static constexpr int kPoolSize = 4;
    // Animation ids of the effect projects.
    static constexpr int kUiEffectAnime = 20;
    static constexpr int kBlockEffectAnime = 82;
    static constexpr int kGameEffectAnime = 84;
    static constexpr int kScreenEffectAnime = 85;
    // Pixels per map tile on the game layer.
    static constexpr float kTileSize = 106.0f;

    static EffectManager* getInstance();

    // Stores the run's layers and offset and creates both pools on them.
    void init(engine::Node* gameLayer, engine::Node* uiEffectLayer, float offset);

    void setBlockEffect(int n, const engine::Vec2& position);
    void setUiEffect(int n, const engine::Vec2& position);
    void setSystemEffect(engine::Node* layer, int n, const engine::Vec2& position);
    // Effect n loops while it moves from `from` to `to` (game layer), turned along its path; on arrival
    // it is removed, then `action` (may be null) runs.
    void setMoveBlockEffect(int n, const engine::Vec2& from, const engine::Vec2& to, float seconds,
                            engine::FiniteTimeAction* action);
    // After `delay`, effect n flies in 1 s from game-layer point `from` to UI-layer point `to` raised by
    // the offset; then `action` (may be null) runs and the sprite is removed.
    void setMoveUiEffect(int n, const engine::Vec2& from, const engine::Vec2& to, float delay,
                         engine::FiniteTimeAction* action);
    // Magic m at level l on a free game-layer pool sprite, at base moved by `tiles` map tiles; dropped
    // when all four are playing. The callback is not used.
    void setMagicEffect(int m, int l, const engine::Vec2& base, const engine::Vec2& tiles,
                        engine::FiniteTimeAction* callback);
    // After `delay`, UI pool sprite k (0 to 3) plays animation a with loop count c.
    void setScreenEffect(int k, float delay, int a, int c);

    // Whether moving effects have layers to fly on (init was given both).
    bool hasLayers() const { return gameLayer && uiEffectLayer; }
    AnimeEffect* getGameEffect(int index) const;
    AnimeEffect* getUiEffect(int index) const;
    float getUiOffsetY() const { return uiOffsetY; }

private:
    EffectManager() = default;

    // A new effect sprite of the animation, or null (logged) when the catalogue row is no effect.
    static AnimeEffect* createEffect(int animeId);
    // Plays n once on a new sprite on `layer`, removed at the end of its play.
    void playOneShot(int animeId, engine::Node* layer, int n, const engine::Vec2& position, int localZ,
                     float globalZ, bool hiddenFirst);
    static void removeEffect(AnimeSprite* sprite);

    std::array<engine::RefPtr<AnimeEffect>, kPoolSize> gameEffects;
    std::array<engine::RefPtr<AnimeEffect>, kPoolSize> uiEffects;
    engine::Node* gameLayer = nullptr;
    engine::Node* uiEffectLayer = nullptr;
    float uiOffsetY = 0.0f;
};
