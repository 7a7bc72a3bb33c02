/*
 * Creates image views and loads their picture; every load goes through loadTexture, which adapts
 * the size afterwards so that it is worked out from the new picture, not the old one.
 */
#include "engine/ui/ImageView.h"

namespace engine::ui {

ImageView* ImageView::create() {
    return createAutoreleased<ImageView>();
}

ImageView* ImageView::create(const std::string& name, TextureResType type) {
    return createAutoreleased<ImageView>(name, type);
}

bool ImageView::init() {
    return Widget::init();
}

bool ImageView::init(const std::string& name, TextureResType type) {
    if (!init()) return false;
    loadTexture(name, type);
    return true;
}

void ImageView::loadTexture(const std::string& name, TextureResType type) {
    picture_.load(name, type);
    adaptSizeToPicture();
}

}  // namespace engine::ui
