#pragma once
// The desktop host's command line. Parsed once in main; plain data.
#include <optional>
#include <string>

#include "engine/base/Geometry.h"

struct HostOptions {
    // As fast as possible instead of 60 frames per second in real time.
    bool fast = false;
    // Frames to run; -1: until the application ends.
    long frames = -1;
    std::string scriptPath;
    // Frame after which the scene tree is printed; -1: never.
    long dumpSceneAt = -1;
    std::string assetsDir;
    std::string writableDir;
    std::string logPath;
    // The game server's base URL, handed to the game through TARVESSA_SERVER_URL.
    std::string serverUrl;
    engine::Size frameSize{750.0f, 1334.0f};

    // nullopt with `error` set when the arguments are not understood.
    static std::optional<HostOptions> parse(int argc, char** argv, std::string& error);
    static const char* usage();
};
