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

namespace fs = std::filesystem;

namespace {

// A path relative to the working folder when it is there, else relative to the repository the program
// was built in (the program sits a few folders below it).
std::string locate(const std::string& relative, const char* argv0) {
    if (fs::exists(relative)) return relative;
    std::error_code ec;
    fs::path dir = fs::canonical(fs::path(argv0), ec).parent_path();
    for (int up = 0; up < 6 && !ec && !dir.empty(); ++up, dir = dir.parent_path()) {
        if (fs::exists(dir / relative)) return (dir / relative).string();
        if (dir == dir.parent_path()) break;
    }
    return relative;
}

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
    if (!line.configGiven) line.options.configPath = locate(line.options.configPath, argv[0]);
    if (!line.assetsGiven) line.options.assetsDir = locate("assets", argv[0]);

    // The HTTP threads inherit this mask, so only the wait below takes the signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    loopback::LoopbackServer server(line.options);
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
    // One line per request, command and result code only (bodies can hold account tokens), a poll after
    // it came so its result is set.
    size_t printed = 0;
    auto printUpTo = [&](size_t upTo) {
        size_t number = 0;
        for (const loopback::RequestRecord& r : server.requestsSince(printed, &number)) {
            if (number >= upTo) break;
            ++number;
            std::printf("request %zu %s result %d\n", number, r.command.c_str(), r.resultCode);
        }
        printed = std::max(printed, upTo);
        std::fflush(stdout);
    };
    const timespec poll{0, 100'000'000};
    size_t seen = 0;
    while (sigtimedwait(&signals, nullptr, &poll) < 0) {
        printUpTo(seen);
        seen = server.requestCount();
    }
    server.stop();
    printUpTo(server.requestCount());
    return 0;
}
