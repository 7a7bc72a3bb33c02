/*
 * Shows a floor's background animation, held still until the floor is won. setParam creates it
 * frozen and victory sets it running; victory does nothing if setParam has not run or got no
 * sprite.
 */
#include "dungeon/run/AnimeBackGround.h"

#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "engine/director/Director.h"

AnimeBackGround* AnimeBackGround::create(const std::string& file) {
    return make<AnimeBackGround>(file);
}

AnimeBackGround::~AnimeBackGround() {
    // The manager gets its sprite back before the remaining children are removed.
    if (floorAnime) AnimeManager::getInstance()->removeSprite(floorAnime);
    floorAnime = nullptr;
    markAnime = nullptr;
    removeAllChildren();
}

void AnimeBackGround::initialize() {
    setOpacity(0);
}

void AnimeBackGround::victory() {
    if (floorAnime) floorAnime->setAnimeStep(1.0f);
}

void AnimeBackGround::setParam(bool isCleared, bool isLastFloor, int stage, int floor, int) {
    AnimeManager* anime = AnimeManager::getInstance();
    floorAnime = anime->createAnime(kFloorAnime, 0);
    if (!floorAnime) return;
    floorAnime->setAnime(floorAnimation(isCleared, stage, floor), isLastFloor ? 0 : 1, false);
    // Step 0 freezes the animation until victory sets the step to 1.
    floorAnime->setAnimeStep(0.0f);
    floorAnime->setPosition(
        engine::Vec2(engine::Director::getInstance()->getVisibleSize().width / 2, kAnimeY));
    addChild(floorAnime, kAnimeZ);
    floorAnime->setPlayerZOrder(static_cast<float>(kAnimeZ));
    // The mark hangs on the floor sprite, so it needs that sprite first; it appears just on a last
    // floor not yet cleared.
    if (!isCleared && isLastFloor) {
        markAnime = anime->createAnime(kMarkAnime, 0);
        if (markAnime) {
            markAnime->setAnime(kMarkAnimation, 0, false);
            floorAnime->addPartsChild("null_2", markAnime);
        }
    }
}
