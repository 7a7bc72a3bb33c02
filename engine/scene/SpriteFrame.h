#pragma once
// A rectangle of a texture that a sprite can show: the rectangle (points), whether it is stored
// rotated by 90 degrees, the trim offset and the untrimmed size. Pixel forms use the director's
// content scale factor at creation. Shared by reference counting (the sprite-frame cache and every
// sprite showing it). Main thread only.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // From a picture file (through the texture cache) and a rectangle in points.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);

    SpriteFrame() = default;
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    // The same from pixel measures (sprite sheets).
    bool initWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    // A new autoreleased frame with the same texture and measures.
    SpriteFrame* clone() const;

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture) { texture_ = texture; }
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect);
    const Rect& getRectInPixels() const { return rectInPixels_; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& offset);
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& size);
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }

    // The name the frame was registered under in the sprite-frame cache ("" when it was never added).
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Vec2 offset_;
    Vec2 offsetInPixels_;
    Size originalSize_;
    Size originalSizeInPixels_;
    std::string name_;
};

}  // namespace engine
