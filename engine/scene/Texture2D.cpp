/*
 * Records a texture's name and pixel size, and converts that size by the director's scale factor.
 */
#include "engine/scene/Texture2D.h"

#include "engine/director/Director.h"

namespace engine {

bool Texture2D::initWithImageInfo(const std::string& name, int pixelsWide, int pixelsHigh, bool hasImage) {
    if (pixelsWide < 0 || pixelsHigh < 0) return false;
    path_ = name;
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    hasImage_ = hasImage;
    return true;
}

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    // A scale of zero or less counts as 1.
    if (scale <= 0.0f) scale = 1.0f;
    return getContentSizeInPixels() / scale;
}

}  // namespace engine
