/*
 * Creates, scales and unregisters sprites for the world parts, treating the player as the node to
 * scale and place, with the sprite itself as fallback.
 */
#include "world/parts/WorldPartSprite.h"

#include <algorithm>

#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"

AnimeSprite* WorldPartSprite::make(int animeId, engine::Node* owner) {
    AnimeSprite* sprite = AnimeManager::getInstance()->createAnime(animeId, 0);
    if (sprite == nullptr) return nullptr;
    playerOf(sprite)->setScale(1.0f);
    if (owner) owner->addChild(sprite);
    return sprite;
}

// The pointer is only compared with the registry's entries, so null or a sprite already removed is
// skipped.
void WorldPartSprite::giveBack(AnimeSprite* sprite) {
    AnimeManager* anime = AnimeManager::getInstance();
    const auto& listed = anime->getSpriteList();
    if (sprite && std::find(listed.begin(), listed.end(), sprite) != listed.end())
        anime->removeSprite(sprite);
}

engine::Node* WorldPartSprite::playerOf(AnimeSprite* sprite) {
    if (sprite == nullptr) return nullptr;
    return sprite->getPlayer() ? static_cast<engine::Node*>(sprite->getPlayer()) : sprite;
}
