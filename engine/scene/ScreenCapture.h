#pragma once
// Screen capture: the running scene drawn by the software renderer (engine/render/Renderer.h) over the
// visible area, one pixel per point, written as a PNG once the current frame has been visited, with the
// outcome reported on the main thread. Main thread only.
#include <functional>
#include <string>

namespace engine {

class ScreenCapture {
public:
    using Callback = std::function<void(bool succeeded, const std::string& outputFile)>;

    // Writes the capture to `filename` after the current frame: a relative name inside the writable
    // folder, an absolute one as given (its folder must exist). `callback` runs on the main thread
    // with the outcome and the path written (or tried); at the next frame's main-thread phase.
    static void captureScreen(const Callback& callback, const std::string& filename);

    // The PNG bytes of the screen as it stands now (black where nothing is drawn, all black when no
    // scene runs); false when it cannot be encoded.
    static bool encodeScreenPng(std::string& out);
    // The PNG bytes of a plain opaque black picture (8-bit RGB); false when the size is out of range.
    static bool encodePlainPng(int width, int height, std::string& out);
    // Largest side written, in pixels.
    static constexpr int kMaxSide = 8192;
};

namespace utils {
// The usual spelling of ScreenCapture::captureScreen.
inline void captureScreen(const ScreenCapture::Callback& callback, const std::string& filename) {
    ScreenCapture::captureScreen(callback, filename);
}
}  // namespace utils

}  // namespace engine
