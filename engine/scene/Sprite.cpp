/*
 * Keeps a sprite's texture, rectangle, trim offset and content size in step. The create functions
 * make a sprite and run one init on it; the inits funnel into the three-argument initWithTexture,
 * which resets the state. Later changes of rectangle or frame go through the full setTextureRect,
 * which ends by recomputing the drawn offset. The frame last set is remembered, but it is reported
 * only while its texture and rectangle still match what is shown.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {

namespace {

// One init call on a new sprite, then autorelease, autorelease; nullptr when the init fails.
template <typename Init>
Sprite* build(Sprite* sprite, Init&& init) {
    // Autorelease is called only after a successful init, so a failed sprite is in no pool and can
    // be deleted directly.
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// A null texture gives an empty rectangle, so loading by file name needs no null check of its own.
Rect wholeTexture(const Texture2D* texture) {
    return texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
}

}  // namespace

Sprite* Sprite::create() {
    return build(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return build(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return build(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return build(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return build(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return build(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    return build(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName); });
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect::ZERO);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    return initWithTexture(texture, wholeTexture(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

// The common end of the init chain. The unflipped offset is cleared before setTextureRect because
// that call computes the drawn offset from it. A remembered frame is dropped too, so a sprite
// initialised again does not hold on to its old one. The untrimmed size is taken as the
// rectangle's own size.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    flippedX_ = flippedY_ = false;
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    unflippedOffsetPositionFromCenter_ = Vec2::ZERO;
    spriteFrame_.reset();
    texture_ = texture;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // The plain init has to come first: it clears the remembered frame and the trim offset, which
    // setSpriteFrame then fills in along with the untrimmed size. In the other order the trim
    // would be lost.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    // An unknown name still succeeds, with a texture-less square, so createWithSpriteFrameName
    // does not return nullptr merely because the frame is missing.
    if (frame) return initWithSpriteFrame(frame);
    log("Sprite: no sprite frame \"%s\"; using an empty %dx%d sprite", spriteFrameName.c_str(),
        Texture2D::kStandInPixels, Texture2D::kStandInPixels);
    const auto side = static_cast<float>(Texture2D::kStandInPixels);
    return initWithTexture(nullptr, Rect(0.0f, 0.0f, side, side));
}

bool Sprite::initWithFile(const std::string& filename) {
    return initWithTexture(TextureCache::getInstance()->addImage(filename));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    return initWithTexture(TextureCache::getInstance()->addImage(filename), rect);
}

// Leaves the rectangle, trim offset and remembered frame alone. If the new texture differs from
// that frame's, isFrameDisplayed stops matching it.
void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    setTexture(texture);
    // A whole picture has no trim. The old frame's offset is cleared before the rectangle is set,
    // or it would shift the new picture.
    unflippedOffsetPositionFromCenter_ = Vec2::ZERO;
    setTextureRect(wholeTexture(texture));
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

// The content size is set before the offset is recomputed, since updateOffsetPosition reads both
// it and the rectangle.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    updateOffsetPosition();
}

// Adds half the spare room to the trim offset, which turns a distance between centres into the
// position of the rectangle's corner inside the content. With content 100 wide, a rectangle 60
// wide and a trim of 5, x is 5 + 20 = 25; flipped, it is -5 + 20 = 15. The unflipped offset is
// kept apart, so flipping back restores the first result exactly.
void Sprite::updateOffsetPosition() {
    Vec2 relative = unflippedOffsetPositionFromCenter_;
    if (flippedX_) relative.x = -relative.x;
    if (flippedY_) relative.y = -relative.y;
    const Size& content = getContentSize();
    offsetPosition_ = {relative.x + (content.width - rect_.size.width) / 2.0f,
                       relative.y + (content.height - rect_.size.height) / 2.0f};
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: null sprite frame ignored");
        return;
    }
    spriteFrame_ = frame;
    // Stored before setTextureRect, whose offset computation reads it.
    unflippedOffsetPositionFromCenter_ = frame->getOffset();
    if (frame->getTexture() != texture_.get()) setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Sprite: no sprite frame \"%s\"; the sprite keeps its picture", spriteFrameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

// Rotation, trim and untrimmed size take no part in the comparison. Frames that differ only in
// those count as the same picture.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // The remembered frame may be stale after a direct change of texture or rectangle. In that
    // case each call builds a new frame, which has no name.
    if (spriteFrame_ && isFrameDisplayed(spriteFrame_.get())) return spriteFrame_.get();
    return SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_,
                                          unflippedOffsetPositionFromCenter_, getContentSize());
}

std::string Sprite::getResourceName() const {
    // An unnamed frame falls through to the texture's path, as does one that no longer matches.
    if (spriteFrame_ && isFrameDisplayed(spriteFrame_.get()) && !spriteFrame_->getName().empty()) {
        return spriteFrame_->getName();
    }
    return texture_ ? texture_->getPath() : std::string();
}

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ == flipped) return;
    flippedX_ = flipped;
    // Only the offset depends on the flip; the rectangle and content size stay as they are.
    updateOffsetPosition();
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ == flipped) return;
    flippedY_ = flipped;
    updateOffsetPosition();
}

}  // namespace engine
