/*
 * Shows one sprite, built by instant with a starting animation and switched by setAnime, which
 * does nothing without a sprite.
 */
#include "world/parts/WorldBush.h"

#include "anime/AnimeSprite.h"
#include "world/parts/WorldPartSprite.h"

WorldBush::~WorldBush() {
    WorldPartSprite::giveBack(sprite_);
}

bool WorldBush::instant() {
    sprite_ = WorldPartSprite::make(kAnimeId, this);
    if (sprite_) sprite_->setAnime(kFirstAnime, false);
    return sprite_ != nullptr;
}

void WorldBush::setAnime(int n) {
    if (sprite_) sprite_->setAnime(n, false);
}
