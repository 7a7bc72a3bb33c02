/*
 * Wraps one player as a short effect. setData() builds the player and ties its play-end callback
 * to playEnd(); both set() forms go through start(), which shows the sprite, and playEnd() hides
 * it again.
 */
#include "anime/AnimeEffect.h"

#include <new>
#include <utility>

AnimeEffect::~AnimeEffect() = default;

AnimeEffect* AnimeEffect::create() {
    auto* effect = new (std::nothrow) AnimeEffect();
    if (!effect) return nullptr;
    if (!effect->init()) {
        delete effect;
        return nullptr;
    }
    effect->autorelease();
    return effect;
}

void AnimeEffect::setData(anime_data data) {
    animeCount = data.animeCount;
    animeNames = std::move(data.animeNames);
    dataKey = data.dataKey;
    makePlayer(dataKey);
    animeIndex = 0;
    startFrame = 0;
    player->setLoop(1);
    playing = false;
    // Comes after makePlayer(), because the callback is installed on the current player only.
    setPlayEndCallBack([](AnimeSprite* sprite) { static_cast<AnimeEffect*>(sprite)->playEnd(); });
    player->setScale(1.0f);
    addChild(player);
    bindUserData();
    loopFrame = -1;
}

void AnimeEffect::start(int n, int loops) {
    if (!validAnime(n) || !player) return;
    playing = true;
    player->setData(dataKey);
    player->play(animeNames[static_cast<size_t>(n)], loops, startFrame);
    animeIndex = n;
    // Any value but -1 makes the next update() set that frame once, here frame 0.
    loopFrame = 0;
    setVisible(true);
}

void AnimeEffect::set(int n, int /*x*/) {
    start(n, 1);
}

void AnimeEffect::set(int n, int loops, int /*x*/) {
    start(n, loops);
}

void AnimeEffect::playEnd() {
    playing = false;
    if (player) player->stop();
    setVisible(false);
}
