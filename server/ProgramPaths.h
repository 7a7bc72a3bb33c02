#pragma once
// Where tarvessa-server finds its settings file and asset folder when the command line names neither:
// beside the program's project (the program is built a few folders below the source tree, which holds
// assets/ and config/tarvessa.json) or under its install prefix (PREFIX/bin/tarvessa-server finds
// PREFIX/share/tarvessa/). The working folder plays no part, so the server runs the same from anywhere.
// Stateless.
#include <filesystem>
#include <optional>

namespace loopback {

struct ProgramPaths {
    // The running program's own file (empty when the system does not say).
    static std::filesystem::path self();
    // The first existing of: <folder>/<relative> for the program's folder and the six above it, then
    // <prefix>/share/tarvessa/<relative> for the folder above the program's.
    static std::optional<std::filesystem::path> locate(const std::filesystem::path& program,
                                                       const std::filesystem::path& relative);
};

}  // namespace loopback
