/*
 * Turns the screen into PNG bytes and writes them to a file. A capture request fixes its path at
 * once and queues the rest, which renders, encodes, writes and then reports. When the renderer
 * yields no image, a black picture of the visible size is encoded through libpng instead.
 */
#include "engine/scene/ScreenCapture.h"

#include <png.h>

#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/system/FileUtils.h"

namespace engine {

namespace {

// libpng calls this for each piece of output; the io pointer is the string given to
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// Rounds to whole pixels and clamps: 0.4 gives 1, 700.6 gives 701 and 9000 gives 8192. NaN and
// infinity give 1. The limits are tested before the cast because converting a float outside int's
// range is undefined.
int pixelSide(float points) {
    float pixels = std::round(points);
    if (!std::isfinite(pixels) || pixels < 1.0f) return 1;
    return pixels > static_cast<float>(ScreenCapture::kMaxSide) ? ScreenCapture::kMaxSide
                                                                : static_cast<int>(pixels);
}

}  // namespace

bool ScreenCapture::encodePlainPng(int width, int height, std::string& out) {
    out.clear();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // One zeroed row, three bytes per pixel, serves for the whole picture. It is built before
    // setjmp so that a jump back on error does not skip its destructor.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3, 0);
    // With no error handlers given, libpng reports a fatal error by jumping back here. The output
    // is cleared because part of the PNG may already have been appended.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ScreenCapture::encodeScreenPng(std::string& out) {
    render::Image screen = render::Renderer::renderScene();
    if (!screen.empty()) return screen.encodePng(out);
    // No scene runs: the screen is cleared to black.
    Size visible = Director::getInstance()->getVisibleSize();
    return encodePlainPng(pixelSide(visible.width), pixelSide(visible.height), out);
}

void ScreenCapture::captureScreen(const Callback& callback, const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = FileUtils::isAbsolutePath(filename) ? filename : files->getWritablePath() + filename;
    // The main-thread queue runs first in the next frame, so the current frame has been visited by then.
    MainThreadQueue::getInstance().post([callback, path] {
        // The callback and path are captured by copy, since this runs after captureScreen has
        // returned. A failed encode skips the write, and the callback still hears of it.
        std::string png;
        bool ok = encodeScreenPng(png) && FileUtils::getInstance()->writeStringToFile(png, path);
        if (!ok) log("ScreenCapture: cannot write \"%s\"", path.c_str());
        if (callback) callback(ok, path);
    });
}

}  // namespace engine
