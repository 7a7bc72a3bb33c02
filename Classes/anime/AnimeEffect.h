#pragma once
// The sprite of short effect animations: it starts nothing until set(), replays from its start frame,
// and by default stops and hides itself at the end of a finite play. Made by AnimeManager::createAnime
// for catalogue rows of type 1; owned like any AnimeSprite. Main thread only.
#include "anime/AnimeSprite.h"

class AnimeEffect : public AnimeSprite {
public:
    static AnimeEffect* create();
    ~AnimeEffect() override;

    // Takes the record's animation names and project only; no part lists, so cell swaps do nothing.
    void setData(anime_data data) override;

    // Plays animation n once from the start frame; the second argument has no effect. An index
    // without a name changes nothing.
    void set(int n, int x);
    // Plays animation n `loops` times (0 endlessly); the third argument has no effect.
    void set(int n, int loops, int x);
    // Clears the playing flag, stops the player and hides the sprite.
    void playEnd();

    bool isPlaying() const { return playing; }
    std::string getDescription() const override { return "AnimeEffect"; }

protected:
    AnimeEffect() = default;

private:
    void start(int n, int loops);

    bool playing = false;
};
