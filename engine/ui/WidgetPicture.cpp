/*
 * Looks a picture up by name in the sprite-frame cache or the texture cache and keeps its size and
 * whether it was found. The old size and missing mark are reset first, so an empty name ends with
 * size zero and asks no cache.
 */
#include "engine/ui/WidgetPicture.h"

#include "engine/base/Log.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"

namespace engine::ui {

void WidgetPicture::load(const std::string& name, Widget::TextureResType type) {
    name_ = name;
    type_ = type;
    missing_ = false;
    size_ = Size::ZERO;
    if (name.empty()) return;
    if (type == Widget::TextureResType::PLIST) {
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        missing_ = frame == nullptr;
        if (frame) {
            size_ = frame->getOriginalSize();
        } else {
            log("ui: no sprite frame \"%s\"", name.c_str());
        }
        return;
    }
    // The texture cache logs a missing picture and gives a stand-in of its own size.
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    // A missing file still takes the size of the texture given back, while a missing sprite frame
    // stays at zero.
    missing_ = !texture->hasImage();
    size_ = texture->getContentSize();
}

}  // namespace engine::ui
