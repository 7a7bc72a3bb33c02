#pragma once
// An animated background object of a floor: its own picture may be hidden (initialize), and the second
// object of a floor carries the goal animation, held on its first frame until victory lets it play; on
// a never-cleared last floor a mark hangs on the goal animation's part "null_2".
// Ownership: a node owned by its parent (the run's map layer); it hands its goal animation back to the
// animation manager when it goes. Main thread only.
#include "dungeon/run/BackGround.h"

class AnimeSprite;

class AnimeBackGround : public BackGround {
public:
    static constexpr int kFloorAnime = 89;
    static constexpr int kMarkAnime = 85;
    static constexpr int kMarkAnimation = 4;
    static constexpr int kAnimeZ = -1890;
    static constexpr float kAnimeY = 567.0f;

    static AnimeBackGround* create(const std::string& file);
    ~AnimeBackGround() override;
    std::string getDescription() const override { return "AnimeBackGround"; }

    // Hides the object's own picture (its children stay visible).
    void initialize() override;
    void victory() override;
    void setParam(bool isCleared, bool isLastFloor, int stage, int floor, int extra) override;
    // The goal animation's number for a stage and floor.
    static int floorAnimation(bool isCleared, int stage, int floor) {
        return 20 * stage + floor + (isCleared ? 30 : 20);
    }

    AnimeSprite* floorAnime = nullptr;
    AnimeSprite* markAnime = nullptr;
};
