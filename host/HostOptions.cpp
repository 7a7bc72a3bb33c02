#include "HostOptions.h"

#include <charconv>
#include <cstring>

namespace {

bool parseCount(const char* text, long& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

// "WxH" with positive whole numbers.
bool parseSize(const std::string& text, engine::Size& out) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long w = 0;
    long h = 0;
    std::string ws = text.substr(0, x);
    std::string hs = text.substr(x + 1);
    if (!parseCount(ws.c_str(), w) || !parseCount(hs.c_str(), h) || w == 0 || h == 0 || w > 16384 ||
        h > 16384) {
        return false;
    }
    out = engine::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

}  // namespace

const char* HostOptions::usage() {
    return "usage: tarvessa [--fast] [--frames N] [--script FILE] [--dump-scene-at FRAME] [--assets DIR]\n"
           "                [--writable DIR] [--log FILE] [--server URL] [--frame-size WxH]\n"
           "       tarvessa --dump-layout-rows | --dump-widget-paths | --dump-widget-index [--assets DIR]\n";
}

std::optional<HostOptions> HostOptions::parse(int argc, char** argv, std::string& error) {
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--fast") {
            options.fast = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = "missing value for " + arg;
            return std::nullopt;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--frames") {
            ok = parseCount(value, options.frames);
        } else if (arg == "--dump-scene-at") {
            ok = parseCount(value, options.dumpSceneAt);
        } else if (arg == "--script") {
            options.scriptPath = value;
        } else if (arg == "--assets") {
            options.assetsDir = value;
        } else if (arg == "--writable") {
            options.writableDir = value;
        } else if (arg == "--log") {
            options.logPath = value;
        } else if (arg == "--server") {
            options.serverUrl = value;
        } else if (arg == "--frame-size") {
            ok = parseSize(value, options.frameSize);
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + arg + ": " + value;
            return std::nullopt;
        }
    }
    return options;
}
