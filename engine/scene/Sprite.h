#pragma once
// A node showing a rectangle of a texture (a picture or a sprite frame), or, without a texture, a plain
// rectangle in the node colour. Anchored in its middle; its content size is the frame's untrimmed size
// or the rectangle's size. A missing picture or frame gives a sprite of the stand-in size
// (Texture2D::kStandInPixels) and one log line, never nullptr. Owned by its parent. Main thread only.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/BlendFunc.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class Sprite : public Node {
public:
    // Texture-less: size 0 until setTextureRect.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    // `rect` in points; a null texture gives a texture-less sprite of that size.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // nullptr for a null frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    std::string getDescription() const override { return "Sprite"; }

    // --- Texture and rectangle --------------------------------------------------------------------
    // Keeps the rectangle (nullptr: texture-less).
    virtual void setTexture(Texture2D* texture);
    // The picture through the texture cache, with the rectangle reset to the whole picture.
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return texture_.get(); }
    // The content size becomes the rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Trim offset of the shown rectangle from the middle of the content, flips applied.
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    // --- Frames -----------------------------------------------------------------------------------
    // Shows the frame (texture, rectangle, rotation, trim). A null frame is ignored with a log line.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache; an unknown name is ignored with a log line.
    void setSpriteFrame(const std::string& spriteFrameName);
    // The frame shown: the one last set when it still matches, else a new frame of the current texture
    // and rectangle.
    SpriteFrame* getSpriteFrame() const;
    // The sprite shows the frame's texture and rectangle.
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    // What the sprite shows: the name of the displayed cached frame, else the texture's path; "" when
    // texture-less.
    std::string getResourceName() const;

    // --- Drawing state (recorded) -----------------------------------------------------------------
    void setBlendFunc(const BlendFunc& blendFunc) { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const { return blendFunc_; }
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

protected:
    Sprite() = default;

private:
    void updateOffsetPosition();

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffsetPositionFromCenter_;
    Vec2 offsetPosition_;
    RefPtr<SpriteFrame> spriteFrame_;
    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
