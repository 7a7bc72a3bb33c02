/*
 * Keeps one sprite from WorldPartSprite for the tower's lifetime, in the standing animation except
 * while actionBuilding plays the other.
 */
#include "world/parts/WorldTower.h"

#include "anime/AnimeSprite.h"
#include "engine/base/Log.h"
#include "world/parts/WorldPartSprite.h"

WorldTower::~WorldTower() {
    WorldPartSprite::giveBack(sprite_);
}

bool WorldTower::instant(const std::vector<int>& animeList) {
    animeList_ = animeList;
    sprite_ = WorldPartSprite::make(kAnimeId, this);
    if (sprite_ == nullptr) return false;
    if (animeList_.empty())
        engine::log("-- WorldTower: no standing animation --");
    else
        sprite_->setAnime(animeList_[0]);
    return true;
}

void WorldTower::actionBuilding() {
    if (sprite_ == nullptr || animeList_.size() < 2) {
        engine::log("-- WorldTower: no building animation (%zu in the list) --", animeList_.size());
        return;
    }
    const int standing = animeList_[0];
    sprite_->setAnime(animeList_[1], 1, false);
    // The callback holds the standing number by value and uses only the sprite it is handed, so it
    // reads neither the tower nor its list.
    sprite_->setPlayEndCallBack([standing](AnimeSprite* sprite) { sprite->setAnime(standing); });
}
