/*
 * Keeps one part animation on screen: instant builds it under this node, the destructor gives it
 * back.
 */
#include "world/parts/WorldArrow.h"

#include "anime/AnimeSprite.h"
#include "world/parts/WorldPartSprite.h"

WorldArrow::~WorldArrow() {
    WorldPartSprite::giveBack(sprite_);
}

bool WorldArrow::instant() {
    sprite_ = WorldPartSprite::make(kAnimeId, this);
    if (sprite_) sprite_->setAnime(kAnime);
    return sprite_ != nullptr;
}
