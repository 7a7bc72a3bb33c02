// tarvessa: the desktop host. Runs the game's application headless (from its launch and the splash scene
// on), 60 frames per second in real time or as fast as possible, feeding it timed touches from a script.
// `tarvessa --help` lists the options (HostOptions.cpp holds them). The package and the settings file
// come from --assets and --config, or from beside the program (HostPaths.h); --server points the game
// server client and the account service at another server.
//
// Exit status: 0 after a normal run, 1 when the launch fails, a road step cannot be taken or a dump finds
// a path that does not resolve, 2 for bad arguments, a bad script or a missing package or settings file.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "HostOptions.h"
#include "HostPaths.h"
#include "RoadRunner.h"
#include "RoadScript.h"
#include "ScreenDump.h"
#include "ScreenPicture.h"
#include "TouchScript.h"
#include "Util/GameApplication.h"
#include "Util/SceneManager.h"
#include "dungeon/run/DungeonReplay.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "engine/system/HttpClient.h"
#include "engine/testing/Driver.h"
#include "net/GameServerSettings.h"
#include "net/ServerCommunication.h"
#include "startup/platform/PlatformSettings.h"
#include "ui/DialogLayer.h"
#include "ui/UiManager.h"
#include "ui/WidgetIndexDump.h"
#include "ui/tables/PhoneLayoutTable.h"
#include "ui/tables/PhoneWidgetPathTable.h"
#include "ui/tables/StbLayoutTable.h"
#include "ui/tables/StbWidgetPathTable.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBadSetUp = 2;
constexpr long kReplayFrames = 3600;

// The folder or file the option names, else the one beside the program; empty with a message on stderr
// when there is none or it is not what it must be.
fs::path resolve(const std::string& given, const fs::path& relative, const char* what, const char* option,
                 std::string (*check)(const fs::path&)) {
    fs::path path = given;
    if (path.empty()) {
        std::optional<fs::path> found = HostPaths::locate(relative);
        if (!found) {
            std::fprintf(stderr,
                         "tarvessa: cannot find the %s: no %s beside %s or in its share/tarvessa/; give %s\n",
                         what, relative.c_str(), HostPaths::programPath().c_str(), option);
            return {};
        }
        path = *found;
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const std::string wrong = check(absolute);
    if (!wrong.empty()) {
        std::fprintf(stderr, "tarvessa: %s %s: %s\n", what, absolute.c_str(), wrong.c_str());
        return {};
    }
    return absolute.lexically_normal();
}

// Loads the settings into the game server client and the account service, then applies --server.
bool applySettings(const HostOptions& options, const fs::path& settings) {
    // Both read $TARVESSA_CONFIG when first used; it points at the file found here.
    setenv("TARVESSA_CONFIG", settings.c_str(), 1);
    GameServerSettings& server = GameServerSettings::getInstance();
    PlatformSettings& platform = PlatformSettings::getInstance();
    if (!options.serverUrl.empty()) {
        const std::string host = *HostOptions::serverHostOf(options.serverUrl);
        server.setGameServerHost(host);
        platform.accountServiceUrl = "http://" + host;
        platform.pushServiceUrl = "http://" + host;
    }
    if (server.getGameServerHost().empty()) {
        std::fprintf(stderr, "tarvessa: settings %s name no gameServerHost; give --server URL\n",
                     settings.c_str());
        return false;
    }
    engine::log("tarvessa: game server http://%s, account service %s (settings %s)",
                server.getGameServerHost().c_str(), platform.accountServiceUrl.c_str(), settings.c_str());
    return true;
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
            if (!options.capturePath.empty()) ScreenPicture::writeScene(options.capturePath);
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

bool alertShown(const engine::Node* node) {
    if (!node->isVisible()) return false;
    if (dynamic_cast<const DialogLayer*>(node)) return true;
    for (const engine::Node* child : node->getChildren()) {
        if (alertShown(child)) return true;
    }
    return false;
}

// One line saying where a run without a road stopped and why: the scene it stood at and what that scene
// was waiting for, so a run cut short by --frames is not taken for a hang (or a hang for a short run).
std::string stopLine(const HostOptions& options, const TouchScript& script, long frames) {
    engine::Director* director = engine::Director::getInstance();
    const int id = SceneManager::getInstance()->currentSceneId;
    const std::string name = SceneManager::getSceneClassName(id);
    const std::string where =
        name.empty() ? "before the first scene" : "at scene " + std::to_string(id) + " " + name;
    std::string why;
    if (director->hasEnded()) {
        why = "the application ended";
    } else {
        why = "--frames " + std::to_string(options.frames) + " reached; ";
        long unplayed = 0;
        for (const TouchScript::Step& step : script.getSteps()) unplayed += step.frame >= frames ? 1 : 0;
        const engine::Scene* scene = director->getRunningScene();
        if (ServerCommunication::getInstance()->getDownLoadQueNum() > 0 ||
            engine::HttpClient::exchangesOut() > 0)
            why += "a request to the server was still out";
        else if (scene && alertShown(scene))
            why += "an alert was up, waiting for its button";
        else if (!director->getEventDispatcher()->isEnabled())
            why += "the screen took no touches (a scene was changing)";
        else
            why += "the screen was waiting for a touch";
        if (unplayed > 0) {
            why += "; " + std::to_string(unplayed) + " of the script's touch events (frame " +
                   std::to_string(frames) + " on) not played";
        }
    }
    return "tarvessa: stopped after " + std::to_string(frames) + " frames " + where + ": " + why;
}

// --replay: the floor without a server, as fast as possible; prints the run's changes and digest.
int replayFloor(const HostOptions& options, const TouchScript& script) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("tarvessa");
    director->setOpenGLView(view);
    view->setDesignResolutionSize(GameApplication::kDesignWidth, GameApplication::kDesignHeight,
                                  engine::ResolutionPolicy::NO_BORDER);
    director->setAnimationInterval(1.0f / 60.0f);
    DungeonReplay replay(static_cast<int>(options.replayStage), static_cast<int>(options.replayFloor),
                         static_cast<uint64_t>(options.replaySeed));
    std::string error;
    if (!replay.prepare(error)) {
        std::fprintf(stderr, "tarvessa: --replay %ld:%ld: %s\n", options.replayStage, options.replayFloor,
                     error.c_str());
        director->reset();
        return kBadSetUp;
    }
    replay.begin();
    const long limit = options.frames < 0 ? kReplayFrames : options.frames;
    long frame = 0;
    for (; frame < limit && !replay.isOver(); ++frame) {
        script.queueFrame(frame, director->getTouchQueue());
        director->mainLoop(director->getAnimationInterval());
        replay.afterFrame(frame);
    }
    for (const std::string& line : replay.getEvents()) std::printf("%s\n", line.c_str());
    std::printf("replay: %ld frames, %zu changes, digest %s\n", frame, replay.getEvents().size(),
                replay.digest().c_str());
    director->reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::error_code cwdError;
    const fs::path workingDir = fs::current_path(cwdError);
    std::optional<HostOptions> options = HostOptions::parse(argc, argv, error, workingDir);
    if (!options) {
        std::fprintf(stderr, "tarvessa: %s (tarvessa --help lists the options)\n", error.c_str());
        return kBadSetUp;
    }
    using Action = HostOptions::Action;
    switch (options->action) {
        case Action::HELP:
            std::fputs(HostOptions::usage().c_str(), stdout);
            return 0;
        case Action::DUMP_LAYOUT_ROWS:
            options->setTopBox ? StbLayoutTable::dump(std::cout) : PhoneLayoutTable::dump(std::cout);
            return 0;
        case Action::DUMP_WIDGET_PATHS:
            options->setTopBox ? StbWidgetPathTable::dump(std::cout) : PhoneWidgetPathTable::dump(std::cout);
            return 0;
        default:
            break;
    }
    if (options->action == Action::DUMP_SCREEN && options->screenId >= UiManager::kPhoneScreenCount) {
        std::fprintf(stderr, "tarvessa: --dump-screen %ld: phone screens are 0 to %d\n", options->screenId,
                     UiManager::kPhoneScreenCount - 1);
        return kBadSetUp;
    }
    if (!options->logPath.empty()) engine::setLogFile(options->logPath);
    const fs::path package =
        resolve(options->assetsDir, "assets", "application package", "--assets DIR", HostPaths::checkPackage);
    if (package.empty()) return kBadSetUp;
    engine::FileUtils::getInstance()->setPackageRoot(package.string());
    if (options->action == Action::DUMP_WIDGET_INDEX) {
        return WidgetIndexDump::dump(std::cout, &std::cerr) == 0 ? 0 : 1;
    }
    if (options->action == Action::DUMP_SCREEN) {
        return ScreenDump::print(static_cast<int>(options->screenId), std::cout, options->capturePath) == 0
                   ? 0
                   : 1;
    }

    if (options->action == Action::REPLAY) {
        TouchScript touches;
        if (!options->scriptPath.empty() && !touches.load(options->scriptPath, error)) {
            std::fprintf(stderr, "tarvessa: script %s: %s\n", options->scriptPath.c_str(), error.c_str());
            return kBadSetUp;
        }
        if (!options->writableDir.empty())
            engine::FileUtils::getInstance()->setWritablePath(options->writableDir);
        engine::GLView::setDefaultFrameSize(options->frameSize);
        return replayFloor(*options, touches);
    }

    const fs::path settings = resolve(options->configPath, fs::path("config") / "tarvessa.json",
                                      "settings file", "--config FILE", HostPaths::checkSettings);
    if (settings.empty()) return kBadSetUp;
    RoadScript road;
    if (!options->roadPath.empty() && !road.load(options->roadPath, error)) {
        std::fprintf(stderr, "tarvessa: road %s: %s\n", options->roadPath.c_str(), error.c_str());
        return kBadSetUp;
    }
    TouchScript script;
    if (!options->scriptPath.empty() && !script.load(options->scriptPath, error)) {
        std::fprintf(stderr, "tarvessa: script %s: %s\n", options->scriptPath.c_str(), error.c_str());
        return kBadSetUp;
    }
    if (!options->writableDir.empty())
        engine::FileUtils::getInstance()->setWritablePath(options->writableDir);
    engine::GLView::setDefaultFrameSize(options->frameSize);
    if (!applySettings(*options, settings)) return kBadSetUp;

    if (!options->roadPath.empty()) {
        if (!options->dumpDir.empty()) {
            std::error_code made;
            fs::create_directories(options->dumpDir, made);
        }
        RoadRunner::Options roadOptions;
        roadOptions.dumpDir = options->dumpDir;
        roadOptions.pictures = options->pictures;
        roadOptions.capturePath = options->capturePath;
        roadOptions.frameSize = options->frameSize;
        roadOptions.seed = static_cast<uint64_t>(options->replaySeed);
        return RoadRunner::run(road, roadOptions, std::cout);
    }

    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(engine::GLView::create("tarvessa"));
    GameApplication app;
    if (!app.launch()) {
        engine::log("tarvessa: the application did not launch");
        return 1;
    }
    long frames = runFrames(*options, script);
    if (!options->capturePath.empty() && (options->dumpSceneAt < 0 || options->dumpSceneAt >= frames))
        ScreenPicture::writeScene(options->capturePath);
    engine::log("tarvessa: %ld frames run", frames);
    std::printf("%s\n", stopLine(*options, script, frames).c_str());
    director->reset();
    return 0;
}
