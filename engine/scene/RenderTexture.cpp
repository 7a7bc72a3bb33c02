/*
 * Tracks drawing passes with a flag and a counter: begin() raises the flag, end() lowers it and
 * counts the pass.
 */
#include "engine/scene/RenderTexture.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    RenderTexture* texture = createAutoreleased<RenderTexture>();
    if (texture) texture->setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return texture;
}

void RenderTexture::begin() {
    drawing_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    begin();
}

void RenderTexture::end() {
    // The sequence begin, begin, end, end therefore counts one pass.
    if (!drawing_) return;
    drawing_ = false;
    ++passes_;
}

}  // namespace engine
