#pragma once
// How the world's parts make and give back their animated sprites: a new sprite of the catalogue at
// player scale 1.0, hung on its owner, and handed back to the catalogue's registry when the owner goes,
// so parts that scroll in and out of view do not pile up in the registry. Main thread only.
class AnimeSprite;
namespace engine {
class Node;
}

class WorldPartSprite {
public:
    // A new sprite of animation id `animeId` added to `owner` (when given); null only when the engine cannot
    // make one.
    static AnimeSprite* make(int animeId, engine::Node* owner);
    // Takes the sprite out of the catalogue's registry when it is still listed there.
    static void giveBack(AnimeSprite* sprite);
    // The node that draws the sprite (its player, or the sprite itself when it has none).
    static engine::Node* playerOf(AnimeSprite* sprite);
};
