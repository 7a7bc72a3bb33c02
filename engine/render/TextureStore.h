#pragma once
// Decoded pictures for drawing: each picture file is read once (libpng) into a premultiplied 32-bit
// cairo surface and kept for the process, with tinted copies made on demand for node colours other
// than white. A missing or unreadable file gives no surface (nullptr) and one log line; the renderer
// then draws nothing for it. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/base/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace engine::render {

class TextureStore {
public:
    static TextureStore& getInstance();
    ~TextureStore();

    // The picture at `path` (as the OS takes it: texture cache keys are resolved paths); nullptr when
    // it cannot be read.
    cairo_surface_t* surface(const std::string& path);
    // The same with every texel multiplied by `tint` (white: the plain surface).
    cairo_surface_t* tinted(const std::string& path, const Color3B& tint);
    // Drops every decoded picture (a picture file changed, or memory is short).
    void clear();

    // Largest side decoded, in pixels.
    static constexpr int kMaxSide = 8192;
    // Tinted copies kept before the oldest are dropped.
    static constexpr size_t kMaxTinted = 256;

    // Decodes PNG bytes; nullptr (with `error`) when they are not a readable PNG within the limits.
    static cairo_surface_t* decodePng(const std::string& bytes, std::string& error);

private:
    TextureStore() = default;

    std::map<std::string, cairo_surface_t*> surfaces_;
    std::map<std::pair<std::string, uint32_t>, cairo_surface_t*> tinted_;
};

}  // namespace engine::render
