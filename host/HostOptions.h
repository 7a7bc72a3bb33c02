#pragma once
// The desktop host's command line. Parsed once in main; plain data. Every option the host knows is one row
// of a table that both the parser and the usage text walk, so --help lists them all.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"

struct HostOptions {
    // As fast as possible instead of 60 frames per second in real time.
    bool fast = false;
    // Frames to run; -1: until the application ends.
    long frames = -1;
    std::string scriptPath;
    // A road to play instead of timed touches (see host/RoadScript.h), and where its scene dumps go.
    std::string roadPath;
    std::string dumpDir;
    // Frame after which the scene tree is printed; -1: never.
    long dumpSceneAt = -1;
    // A picture of the screen (PNG) at --dump-scene-at's frame, else at the end; of the screen with
    // --dump-screen. Empty: none.
    std::string capturePath;
    // With --road and --dump-dir: a picture beside each scene dump.
    bool pictures = false;
    // Empty: found beside the program (see HostPaths).
    std::string assetsDir;
    std::string configPath;
    std::string writableDir;
    std::string logPath;
    // The game server's base URL, "http://HOST[:PORT][/]"; empty: the settings file's.
    std::string serverUrl;
    engine::Size frameSize{750.0f, 1334.0f};

    // What to do instead of running the game.
    enum class Action {
        RUN,
        HELP,
        DUMP_LAYOUT_ROWS,
        DUMP_WIDGET_PATHS,
        DUMP_WIDGET_INDEX,
        DUMP_SCREEN,
        REPLAY
    };
    Action action = Action::RUN;
    // Screen id of --dump-screen.
    long screenId = -1;
    // --replay: the dungeon floor to replay and the seed of its random sources.
    long replayStage = -1;
    long replayFloor = -1;
    long replaySeed = 1;
    // --stb: the layout and widget path dumps print the set-top-box set instead of the phone set.
    bool setTopBox = false;

    // nullopt with `error` set when the arguments are not understood. Every path option given relative is
    // made absolute against `workingDir` (the folder the program started in): the engine takes a relative
    // file name to be one of the package's, so a relative writable folder would be written to but never
    // read back.
    static std::optional<HostOptions> parse(int argc, char** argv, std::string& error,
                                            const std::filesystem::path& workingDir);
    // One line per option with what it does.
    static std::string usage();

    // "HOST[:PORT]" of an "http://HOST[:PORT][/]" URL (host: letters, digits, '.', '-'; port 1 to 65535);
    // nullopt for anything else (another scheme, a path, a user part).
    static std::optional<std::string> serverHostOf(const std::string& url);
};
