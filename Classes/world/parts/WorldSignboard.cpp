/*
 * Plays the signboard's standing, moving and smoke animations. The one-shot plays clean up through
 * play-end callbacks: the board returns to standing, and each smoke sprite is detached and then
 * taken out of the registry.
 */
#include "world/parts/WorldSignboard.h"

#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "world/parts/WorldPartSprite.h"

WorldSignboard::~WorldSignboard() {
    WorldPartSprite::giveBack(sprite_);
}

bool WorldSignboard::instant() {
    sprite_ = WorldPartSprite::make(kAnimeId, this);
    if (sprite_) sprite_->setAnime(kStanding);
    return sprite_ != nullptr;
}

void WorldSignboard::actionMove() {
    if (sprite_ == nullptr) return;
    sprite_->setAnime(kMoving, 1, false);
    sprite_->setPlayEndCallBack([](AnimeSprite* sprite) { sprite->setAnime(kStanding); });
    AnimeSprite* smoke = WorldPartSprite::make(kAnimeId, nullptr);
    if (smoke == nullptr) return;
    smoke->setAnime(kPartSmoke, 1, false);
    // The callback needs the board to detach the smoke from its part, so it captures the sprite
    // pointer and not this object.
    AnimeSprite* board = sprite_;
    smoke->setPlayEndCallBack([board](AnimeSprite* self) {
        board->removePartsChild(kSmokePart);
        AnimeManager::getInstance()->removeSprite(self);
    });
    sprite_->addPartsChild(kSmokePart, smoke);
}

// This smoke is a direct child of the node, independent of the board's own animation, so it is
// detached through its parent and not through a part.
void WorldSignboard::actionSmoke() {
    AnimeSprite* smoke = WorldPartSprite::make(kAnimeId, this);
    if (smoke == nullptr) return;
    smoke->setAnime(kOverSmoke, 1, false);
    smoke->setPlayEndCallBack([](AnimeSprite* self) {
        self->removeFromParentAndCleanup(true);
        AnimeManager::getInstance()->removeSprite(self);
    });
}
