#pragma once
// The ground ring of the world map: seven identical ground blocks that slide under the avatar and snap
// back by one block whenever they have slid half a block, and seven groups of sixteen part anchors that
// carry what stands on the ground. World block b is always shown by anchor group b mod 7; a snap moves
// the group that left one side of the ring to the other. Made by GroundManager for one world map scene;
// every node it makes belongs to that scene's world layer, which it does not own. Main thread only.
#include <array>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

class AnimeSprite;

class AnimeGround : public engine::Node {
public:
    static constexpr int kBlocks = 7;
    static constexpr int kAnchors = 16;
    static constexpr float kBlockWidth = 480.0f;
    static constexpr float kRestX = -1440.0f;
    static constexpr float kLeftLimit = -1680.0f;
    static constexpr float kRightLimit = -1200.0f;
    static constexpr float kGroundY = -3310.0f;
    static constexpr float kAnchorY = 3125.0f;
    static constexpr float kMarkX = -240.0f;
    static constexpr float kMarkY = 3500.0f;
    static constexpr int kGroundZ = -1700;
    static constexpr float kWalkSpeed = 700.0f;
    static constexpr float kCarrySpeed = 200.0f;
    static constexpr int kGroundAnime = 4;
    static constexpr int kNullPartsTable = 29;

    struct NullPart {
        int posX = 0;
        int posY = 0;
        int priority = 0;
    };

    static AnimeGround* create();

    // Builds the blocks and anchors into the world layer.
    bool init(engine::Node* worldLayer);
    void update(float dt, int carryingMode);
    void moveToLeft();
    void moveToRight();
    void stop() { speed_ = 0.0f; }
    // The ring at once by one whole block, as a step to the left (right); the speed is kept.
    void Left();
    void Right();
    // Removes everything hung on the part anchors.
    void nullPartsDestroy();
    // Reads the anchor table again (appended); no node moves.
    bool createNullParts();

    // Group g (0 to 6), anchor n (0 to 15); nullptr outside.
    engine::Node* getPartAnchor(int group, int anchor) const;
    engine::Node* getAnchorNode(int group, int anchor) const;
    AnimeSprite* getBlockSprite(int position) const;
    int getBlockOrder(int group) const { return blockOrder_[wrap(group)]; }
    int getGroupOrder(int position) const { return groupOrder_[wrap(position)]; }
    // World position of the left edge of the block at physical position i, as of the last update.
    engine::Vec2 getBlockMarkPosition(int position) const { return markPositions_[wrap(position)]; }
    float getSpeed() const { return speed_; }
    float getFirstBlockX() const { return firstBlockX_; }
    const std::vector<NullPart>& getNullParts() const { return nullParts_; }

private:
    static size_t wrap(int i) { return static_cast<size_t>(((i % kBlocks) + kBlocks) % kBlocks); }
    void readNullParts();
    // Recycle or jump: rotates both orders one way (left: the ground moved right) and places the
    // blocks from baseX and each group's anchors beside them.
    void rotate(bool left, float baseX);
    static engine::Node* playerNode(AnimeSprite* sprite);

    engine::Node* worldLayer_ = nullptr;
    engine::Node* groundBase_ = nullptr;
    std::vector<NullPart> nullParts_;
    std::array<AnimeSprite*, kBlocks> blocks_{};
    std::array<engine::Node*, kBlocks> marks_{};
    std::array<engine::Vec2, kBlocks> markPositions_{};
    std::array<std::array<engine::Node*, kAnchors>, kBlocks> anchorNodes_{};
    std::array<std::array<engine::Node*, kAnchors>, kBlocks> partAnchors_{};
    std::array<int, kBlocks> blockOrder_{};
    std::array<int, kBlocks> groupOrder_{};
    float speed_ = 0.0f;
    float frameTime_ = 0.0f;
    int carryingMode_ = 0;
    float firstBlockX_ = kRestX;
    float halfWidth_ = 0.0f;
};
