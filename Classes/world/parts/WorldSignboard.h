#pragma once
// The signboard of a town not yet cleared: it stands, moves with a puff of smoke on its part "smoke" and
// smokes over itself during the tower-building show; each smoke sprite goes when its animation ends.
// Made by PartsManager and owned by the part anchor it stands on; main thread only.
#include "engine/scene/Node.h"

class AnimeSprite;

class WorldSignboard : public engine::Node {
public:
    static constexpr int kAnimeId = 4;
    static constexpr int kStanding = 27;
    static constexpr int kMoving = 28;
    static constexpr int kPartSmoke = 43;
    static constexpr int kOverSmoke = 44;
    static constexpr const char* kSmokePart = "smoke";

    ~WorldSignboard() override;
    bool instant();
    void actionMove();
    void actionSmoke();
    AnimeSprite* getSprite() const { return sprite_; }
    std::string getDescription() const override { return "WorldSignboard"; }

private:
    AnimeSprite* sprite_ = nullptr;
};
