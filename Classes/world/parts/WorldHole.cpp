/*
 * Builds its animated sprite in instant, which returns false when none could be made, and hands it
 * back on destruction.
 */
#include "world/parts/WorldHole.h"

#include "anime/AnimeSprite.h"
#include "world/parts/WorldPartSprite.h"

WorldHole::~WorldHole() {
    WorldPartSprite::giveBack(sprite_);
}

bool WorldHole::instant() {
    sprite_ = WorldPartSprite::make(kAnimeId, this);
    if (sprite_) sprite_->setAnime(kAnime);
    return sprite_ != nullptr;
}
