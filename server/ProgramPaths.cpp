/*
 * Looks for a file or folder near the program, first upward and then under its install prefix.
 */
#include "server/ProgramPaths.h"

namespace fs = std::filesystem;

namespace loopback {

namespace {

constexpr int kFoldersUp = 6;

}  // namespace

fs::path ProgramPaths::self() {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : program;
}

std::optional<fs::path> ProgramPaths::locate(const fs::path& program, const fs::path& relative) {
    if (program.empty()) return std::nullopt;
    std::error_code ec;
    fs::path dir = fs::absolute(program, ec).parent_path();
    if (ec) return std::nullopt;
    // Taken before the loop moves dir upward.
    const fs::path prefix = dir.parent_path();
    // A program /a/b/bin/x looks in /a/b/bin, /a/b, /a and /, stopping there since the root is its
    // own parent; the installed path is then under /a/b/share/tarvessa.
    for (int up = 0; up <= kFoldersUp && !dir.empty(); ++up) {
        if (fs::exists(dir / relative, ec)) return dir / relative;
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    const fs::path installed = prefix / "share" / "tarvessa" / relative;
    if (fs::exists(installed, ec)) return installed;
    return std::nullopt;
}

}  // namespace loopback
