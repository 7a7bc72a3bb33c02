/*
 * Slides the lower edge of a clipped area while its upper edge stays put. setClipState picks the
 * direction, update changes inset and stops at 0 or maxInset, and place derives the clipping
 * region and the hanging sprite and node from inset. init must have succeeded before anything is
 * placed or added, as clippingNode is used unchecked.
 */
#include "dungeon/run/ClippingSprite.h"

#include "engine/director/Director.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr float kDesignHeight = 1334.0f;

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}

}  // namespace

ClippingSprite* ClippingSprite::create() {
    return engine::createAutoreleased<ClippingSprite>();
}

ClippingSprite::~ClippingSprite() {
    removeAllChildren();
    clippingCallback = nullptr;
}

bool ClippingSprite::init() {
    if (!engine::Node::init()) return false;
    maxInset = inset = kMaxInset;
    adjustY = (kDesignHeight - visibleSize().height) / 2.0f;
    setPositionY(adjustY);
    size = engine::Size(kWidth, kHeight);
    clippingNode = engine::ClippingRectangleNode::create();
    if (!clippingNode) return false;
    clippingNode->setPosition(engine::Vec2::ZERO);
    addChild(clippingNode);
    clipState = ClipStill;
    place();
    return true;
}

void ClippingSprite::update(float dt) {
    if (clipState == ClipOpening) {
        const float speed = inset > kSlowInset ? kOpenFastSpeed : kOpenSlowSpeed;
        // Cutting to a whole number drops the fraction: at dt 0.025 opening goes from 200 to 177,
        // and closing from 0 to 7 and then 14.
        inset = static_cast<int>(static_cast<float>(inset) - dt * speed);
        if (inset <= 0) {
            inset = 0;
            clipState = ClipStill;
        }
    } else if (clipState == ClipClosing) {
        inset = static_cast<int>(static_cast<float>(inset) + dt * kCloseSpeed);
        if (inset >= maxInset) {
            inset = maxInset;
            clipState = ClipStill;
            clippingCallback = nullptr;
        }
    }
    place();
}

void ClippingSprite::place() {
    const engine::Size visible = visibleSize();
    // At a visible height of 1334 the edge is 1034 with inset 200 and 834 with inset 0; edge plus
    // region height stays 1334.
    const float edge = visible.height - size.height + static_cast<float>(inset);
    clippingNode->setClippingRegion(
        engine::Rect(0, edge, size.width, size.height - static_cast<float>(inset)));
    if (bottomSprite) bottomSprite->setPosition(engine::Vec2(visible.width / 2, edge));
    // Taking off adjustY cancels the window's own offset, so in the parent's space the node sits
    // at 0 at rest and at -200 when fully open.
    if (bottomNode)
        bottomNode->setPositionY(static_cast<float>(inset) - adjustY - static_cast<float>(maxInset));
}

void ClippingSprite::setChildSprite(engine::Node* sprite) {
    if (sprite) clippingNode->addChild(sprite);
}

void ClippingSprite::setBottomSprite(engine::Sprite* sprite) {
    if (!sprite) return;
    bottomSprite = sprite;
    addChild(sprite);
    place();
}

void ClippingSprite::setBottomNode(engine::Node* node) {
    if (!node) return;
    bottomNode = node;
    addChild(node);
    place();
}
