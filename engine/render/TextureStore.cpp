/*
 * Turns picture files into cairo surfaces and keeps them in two maps: plain ones by path, and
 * coloured copies by path and tint. tinted() goes through surface(), which calls decodePng() the
 * first time a path is asked for. The store owns the surfaces it returns, so a caller must not
 * destroy them or use them past clear() without a cairo reference of its own.
 */
#include "engine/render/TextureStore.h"

#include <cairo.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"

namespace engine::render {

TextureStore& TextureStore::getInstance() {
    static TextureStore store;
    return store;
}

TextureStore::~TextureStore() {
    clear();
}

void TextureStore::clear() {
    for (auto& [path, s] : surfaces_) {
        // A path that failed to load is kept as nullptr, so the check is needed here; tinted_ only
        // receives surfaces made from a loaded picture.
        if (s) cairo_surface_destroy(s);
    }
    for (auto& [key, s] : tinted_) cairo_surface_destroy(s);
    surfaces_.clear();
    tinted_.clear();
}

// The caller owns the returned surface and must destroy it or store it.
cairo_surface_t* TextureStore::decodePng(const std::string& bytes, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = image.message[0] ? image.message : "not a PNG";
        png_image_free(&image);
        return nullptr;
    }
    // The header is enough to know the size, so an oversized picture is refused before its pixels
    // are allocated.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        error = "picture size out of range";
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_BGRA;  // cairo's ARGB32 in memory on a little-endian machine
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports a failed allocation through an error surface rather than nullptr, so the
    // status has to be asked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = "out of memory";
        cairo_surface_destroy(surface);
        png_image_free(&image);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are written straight into cairo's buffer, so libpng must use cairo's stride, which may
    // exceed four bytes a pixel.
    if (!png_image_finish_read(&image, nullptr, data, stride, nullptr)) {
        error = image.message[0] ? image.message : "corrupt PNG";
        png_image_free(&image);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // libpng gives straight alpha; cairo composites premultiplied.
    for (int y = 0; y < height; ++y) {
        uint8_t* p = data + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255) continue;
            // Adding 127 rounds to the nearest value: a channel of 200 at alpha 128 gives (25600 +
            // 127) / 255 = 100. Alpha 0 clears all three channels.
            p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
            p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
            p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* TextureStore::surface(const std::string& path) {
    auto found = surfaces_.find(path);
    if (found != surfaces_.end()) return found->second;
    cairo_surface_t* surface = nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("Renderer: cannot open the picture \"%s\"; it is not drawn", path.c_str());
    } else {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        surface = decodePng(bytes, error);
        if (!surface)
            log("Renderer: cannot decode the picture \"%s\": %s; it is not drawn", path.c_str(),
                error.c_str());
    }
    // Failures are stored too, so a bad path is neither read nor logged again until clear().
    surfaces_.emplace(path, surface);
    return surface;
}

cairo_surface_t* TextureStore::tinted(const std::string& path, const Color3B& tint) {
    cairo_surface_t* plain = surface(path);
    if (!plain || tint == Color3B::WHITE) return plain;
    // The tint packs into 0xRRGGBB, so (255, 128, 0) becomes 0xFF8000.
    const uint32_t key = (uint32_t{tint.r} << 16) | (uint32_t{tint.g} << 8) | tint.b;
    auto found = tinted_.find({path, key});
    if (found != tinted_.end()) return found->second;
    // A full cache is emptied whole, so a tinted surface from an earlier call may end here.
    if (tinted_.size() >= kMaxTinted) {
        for (auto& [k, s] : tinted_) cairo_surface_destroy(s);
        tinted_.clear();
    }
    const int width = cairo_image_surface_get_width(plain);
    const int height = cairo_image_surface_get_height(plain);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(plain);
    cairo_surface_flush(copy);
    const unsigned char* from = cairo_image_surface_get_data(plain);
    unsigned char* to = cairo_image_surface_get_data(copy);
    const int fromStride = cairo_image_surface_get_stride(plain);
    const int toStride = cairo_image_surface_get_stride(copy);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = from + static_cast<ptrdiff_t>(y) * fromStride;
        uint8_t* d = to + static_cast<ptrdiff_t>(y) * toStride;
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            // Bytes lie in blue, green, red, alpha order, hence tint.b first. Scaling can only
            // lower a channel, so colour stays within the unchanged alpha, as premultiplied data
            // requires.
            d[0] = static_cast<uint8_t>((s[0] * tint.b + 127) / 255);
            d[1] = static_cast<uint8_t>((s[1] * tint.g + 127) / 255);
            d[2] = static_cast<uint8_t>((s[2] * tint.r + 127) / 255);
            d[3] = s[3];
        }
    }
    cairo_surface_mark_dirty(copy);
    tinted_.emplace(std::make_pair(path, key), copy);
    return copy;
}

}  // namespace engine::render
