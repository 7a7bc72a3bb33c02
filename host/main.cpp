// tarvessa: the desktop host. Runs the game's application headless (from its launch and the splash scene
// on), 60 frames per second in real time or as fast as possible, feeding it timed touches from a script.
//
//   --fast              no waiting between frames
//   --frames N          stop after N frames (default: when the application ends)
//   --script FILE       timed touches in design coordinates, one per line (details in TouchScript.h):
//                         <frame> down|move <id> <x> <y> [force]   <frame> up <id> <x> <y>
//                         <frame> cancel <id>                      <frame> tap <x> <y>
//                       frames count from 0; "#" starts a comment
//   --dump-scene-at F   print the scene tree after frame F (frames count from 0)
//   --assets DIR        the application package (the file utilities' package root)
//   --writable DIR      the writable folder
//   --log FILE          also append every log line to FILE
//   --server URL        the game server's base URL, handed to the game as TARVESSA_SERVER_URL
//   --frame-size WxH    the screen's size in pixels (default 750x1334)
//   --dump-layout-rows  print the phone screen layout rows and exit
//   --dump-widget-paths print the widget paths of the phone layout rows and exit
//   --dump-widget-index build every phone screen from the package (--assets DIR) and print the kind and
//                       index each widget path is filed under, and exit
//
// Exit status: 0 after a normal run, 1 when the launch fails, 2 for bad arguments or a bad script.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "HostOptions.h"
#include "TouchScript.h"
#include "Util/GameApplication.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"
#include "ui/WidgetIndexDump.h"
#include "ui/tables/PhoneLayoutTable.h"
#include "ui/tables/PhoneWidgetPathTable.h"

namespace {

void applyOptions(const HostOptions& options) {
    if (!options.logPath.empty()) engine::setLogFile(options.logPath);
    if (!options.assetsDir.empty()) engine::FileUtils::getInstance()->setPackageRoot(options.assetsDir);
    if (!options.writableDir.empty()) engine::FileUtils::getInstance()->setWritablePath(options.writableDir);
    if (!options.serverUrl.empty()) setenv("TARVESSA_SERVER_URL", options.serverUrl.c_str(), 1);
    engine::GLView::setDefaultFrameSize(options.frameSize);
}

// One frame after another until the frame count is reached or the application ends.
long runFrames(const HostOptions& options, const TouchScript& script) {
    using Clock = std::chrono::steady_clock;
    engine::Director* director = engine::Director::getInstance();
    auto next = Clock::now();
    long frame = 0;
    for (; options.frames < 0 || frame < options.frames; ++frame) {
        script.queueFrame(frame, director->getTouchQueue());
        director->mainLoop(director->getAnimationInterval());
        if (frame == options.dumpSceneAt && director->getRunningScene()) {
            std::printf("scene after frame %ld:\n%s", frame,
                        engine::testing::Driver::dumpTree(director->getRunningScene()).c_str());
        }
        if (director->hasEnded()) return frame + 1;
        if (!options.fast) {
            next += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(director->getAnimationInterval()));
            std::this_thread::sleep_until(next);
        }
    }
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HostOptions::usage(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--dump-layout-rows") == 0) {
            PhoneLayoutTable::dump(std::cout);
            return 0;
        }
        if (std::strcmp(argv[i], "--dump-widget-paths") == 0) {
            PhoneWidgetPathTable::dump(std::cout);
            return 0;
        }
        if (std::strcmp(argv[i], "--dump-widget-index") == 0) {
            for (int k = 1; k + 1 < argc; ++k) {
                if (std::strcmp(argv[k], "--assets") == 0) engine::FileUtils::getInstance()->setPackageRoot(argv[k + 1]);
            }
            WidgetIndexDump::dump(std::cout);
            return 0;
        }
    }
    std::string error;
    std::optional<HostOptions> options = HostOptions::parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tarvessa: %s\n%s", error.c_str(), HostOptions::usage());
        return 2;
    }
    TouchScript script;
    if (!options->scriptPath.empty() && !script.load(options->scriptPath, error)) {
        std::fprintf(stderr, "tarvessa: script %s: %s\n", options->scriptPath.c_str(), error.c_str());
        return 2;
    }
    applyOptions(*options);

    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(engine::GLView::create("tarvessa"));
    GameApplication app;
    if (!app.launch()) {
        engine::log("tarvessa: the application did not launch");
        return 1;
    }
    long frames = runFrames(*options, script);
    engine::log("tarvessa: %ld frames run", frames);
    director->reset();
    return 0;
}
