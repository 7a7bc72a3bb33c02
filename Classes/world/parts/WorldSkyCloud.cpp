/*
 * Puts a cloud animation at the centre of the visible area and lets its opacity be changed. The
 * sprite hangs on the given world layer, not on this node, and init fails before making a sprite
 * when that layer is null.
 */
#include "world/parts/WorldSkyCloud.h"

#include "anime/AnimeSprite.h"
#include "engine/director/Director.h"
#include "world/parts/WorldPartSprite.h"

bool WorldSkyCloud::init(engine::Node* worldLayer, int anime) {
    if (worldLayer == nullptr || !engine::Node::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    sprite_ = WorldPartSprite::make(kAnimeId, nullptr);
    if (sprite_ == nullptr) return false;
    engine::Node* player = WorldPartSprite::playerOf(sprite_);
    player->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    sprite_->setAnime(anime, false);
    worldLayer->addChild(sprite_, kZ);
    player->setGlobalZOrder(static_cast<float>(kZ));
    return true;
}

void WorldSkyCloud::setAlpha(int alpha) {
    if (sprite_ && sprite_->getPlayer()) sprite_->getPlayer()->setAlpha(alpha);
}

// Returns 0 when there is no sprite or player, which a caller cannot tell from an alpha of 0.
int WorldSkyCloud::getAlpha() const {
    return sprite_ && sprite_->getPlayer() ? sprite_->getPlayer()->getAlpha() : 0;
}
