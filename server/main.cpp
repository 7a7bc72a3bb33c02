// tarvessa-server: the loopback game server and account service. Runs until SIGINT or SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/CommandLine.h"
#include "server/LoopbackServer.h"
#include "server/LoopbackServerHeaps.h"
#include "server/ProgramPaths.h"
#include "server/ServerSettings.h"

namespace fs = std::filesystem;

namespace {

bool writePortFile(const std::string& path, int port) {
    // Written beside and renamed, so a reader never sees half a number.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << '\n';
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    loopback::shareHeaps();
    loopback::CommandLine line;
    std::string error;
    if (!loopback::CommandLine::parse(argc, argv, line, error)) {
        std::fprintf(stderr, "tarvessa-server: %s\n%s", error.c_str(),
                     loopback::CommandLine::usage().c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(loopback::CommandLine::usage().c_str(), stdout);
        return 0;
    }
    // Settings and assets the command line does not name come from beside the program (ProgramPaths.h).
    const fs::path program = loopback::ProgramPaths::self();
    if (!line.configGiven) {
        const auto found = loopback::ProgramPaths::locate(program, loopback::ServerSettings::kDefaultPath);
        if (!found) {
            std::fprintf(stderr,
                         "tarvessa-server: cannot find the settings file: no %s beside %s or in its "
                         "share/tarvessa/; give --config\n",
                         loopback::ServerSettings::kDefaultPath, program.c_str());
            return 2;
        }
        line.options.configPath = found->string();
    }
    if (!line.assetsGiven) {
        const auto found = loopback::ProgramPaths::locate(program, "assets");
        if (found) {
            line.options.assetsDir = found->string();
        } else {
            std::fprintf(stderr,
                         "tarvessa-server: no assets beside %s or in its share/tarvessa/; serving empty "
                         "master tables (give --assets)\n",
                         program.c_str());
        }
    }

    // The HTTP threads inherit this mask, so only the wait below takes the signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    loopback::LoopbackServer server(line.options);
    if (line.fixedTime) server.setFixedTime(line.fixedTime);
    if (!server.start(&error)) {
        std::fprintf(stderr, "tarvessa-server: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& warning : server.warnings())
        std::fprintf(stderr, "tarvessa-server: %s\n", warning.c_str());
    std::printf("listening on %s\n", server.host().c_str());
    std::fflush(stdout);
    if (!line.portFile.empty() && !writePortFile(line.portFile, server.port())) {
        std::fprintf(stderr, "tarvessa-server: cannot write %s\n", line.portFile.c_str());
        return 1;
    }
    // One line per request, command and result code only (bodies can hold account tokens), in the order
    // they came, each once its reply is known (a slow command's line waits, and the ones after it).
    size_t printed = 0;
    auto print = [&](bool all) {
        size_t number = 0;
        for (const loopback::RequestRecord& r : server.requestsSince(printed, &number)) {
            if (!r.answered && !all) break;
            ++number;
            std::printf("request %zu %s result %d\n", number, r.command.c_str(), r.resultCode);
            printed = number;
        }
        std::fflush(stdout);
    };
    const timespec poll{0, 100'000'000};
    while (sigtimedwait(&signals, nullptr, &poll) < 0) print(false);
    const bool saved = server.stop();
    print(true);
    if (!saved) {
        std::fprintf(stderr,
                     "tarvessa-server: the accounts could not be written into their file; every change "
                     "answered is in its journal, which the next start reads\n");
        return 1;
    }
    return 0;
}
