/*
 * Reads single pixels of a picture and encodes the whole of it as PNG. encodePng() has libpng
 * append to a string in memory, and writePng() saves that string, so a picture that cannot be
 * encoded does not touch the file.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <cstdio>

namespace engine::render {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

}  // namespace

Color4B Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Four bytes a pixel, row after row: (3, 2) in a picture 10 wide starts at byte (2 * 10 + 3) *
    // 4 = 92.
    const uint8_t* p =
        &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Image::encodePng(std::string& out) const {
    out.clear();
    // The row loop below reads width * height * 4 bytes, so a shorter buffer is refused.
    if (empty() || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where the partial output is dropped.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    // Screens are mostly flat colour: a fast compression level keeps a capture cheap.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png,
                      const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool Image::writePng(const std::string& path) const {
    std::string bytes;
    if (!encodePng(bytes)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may fail to reach the disk until the close, so its result counts too.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace engine::render
