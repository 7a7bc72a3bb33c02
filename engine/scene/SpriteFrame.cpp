/*
 * Stores a frame's rectangle, trim offset and untrimmed size in both points and pixels. Creation
 * from a file or texture ends in initWithTexture, which runs the setters, and each setter derives
 * the pixel form from the points. Measures given in pixels are first divided down to points and
 * then take the same path.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/director/Director.h"
#include "engine/scene/TextureCache.h"

namespace engine {

namespace {

// A factor that is zero, negative or NaN becomes 1, which keeps the division in
// initWithTextureInPixels valid.
float contentScale() {
    float scale = Director::getInstance()->getContentScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

Rect scaled(const Rect& r, float s) {
    return {r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s};
}

// Hands a good frame to the autorelease pool and deletes one whose init failed, so callers get a
// frame they do not own or nullptr.
SpriteFrame* autoreleased(SpriteFrame* frame, bool ok) {
    if (!ok) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

}  // namespace

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance()->addImage(filename), rect);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    return createWithTexture(TextureCache::getInstance()->addImage(filename), rect, rotated, offset,
                             originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* frame = new SpriteFrame();
    return autoreleased(frame, frame->initWithTexture(texture, rect, rotated, offset, originalSize));
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    texture_ = texture;
    rotated_ = rotated;
    // Goes through the setters rather than the fields so that the pixel forms are filled in as
    // well.
    setRect(rect);
    setOffset(offset);
    setOriginalSize(originalSize);
    return true;
}

bool SpriteFrame::initWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    float s = contentScale();
    // At a factor of 2, a rectangle 100 pixels wide is stored as 50 points, and setRect turns that
    // back into 100 pixels.
    return initWithTexture(texture, scaled(rectInPixels, 1.0f / s), rotated, offsetInPixels / s,
                           originalSizeInPixels / s);
}

SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* copy = createWithTexture(texture_.get(), rect_, rotated_, offset_, originalSize_);
    // The name is copied separately because createWithTexture gives an unnamed frame.
    copy->name_ = name_;
    return copy;
}

// The pixel form uses the factor in force at this call. A later change of the director's factor
// does not reach it until the rectangle is set again.
void SpriteFrame::setRect(const Rect& rect) {
    rect_ = rect;
    rectInPixels_ = scaled(rect, contentScale());
}

void SpriteFrame::setOffset(const Vec2& offset) {
    offset_ = offset;
    offsetInPixels_ = offset * contentScale();
}

void SpriteFrame::setOriginalSize(const Size& size) {
    originalSize_ = size;
    originalSizeInPixels_ = size * contentScale();
}

}  // namespace engine
