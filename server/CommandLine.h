#pragma once
// The tarvessa-server program's command line: --port, --port-file, --assets, --accounts, --rewrite-bytes,
// --config,
// --fault (repeatable), --review, --time and --help. Plain value filled by parse().
#include <cstdint>
#include <optional>
#include <string>

#include "server/LoopbackServer.h"

namespace loopback {

struct CommandLine {
    LoopbackServerOptions options;
    std::string portFile;
    bool help = false;
    bool configGiven = false;
    bool assetsGiven = false;
    // --time: the server time (seconds since 1970) every reply and rule uses; nullopt: the system clock.
    std::optional<int64_t> fixedTime;

    // False with a reason for an unknown option, a missing value or a bad number or fault.
    static bool parse(int argc, const char* const* argv, CommandLine& out, std::string& error);
    static std::string usage();
};

}  // namespace loopback
