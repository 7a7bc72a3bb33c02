/*
 * Finds the host's data from the place of the running program and makes quick checks on what was
 * found. The file system queries use error codes, so a failed one counts as not found and does not
 * throw.
 */
#include "HostPaths.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The first list the animation catalogue reads: a folder without it is no package of this game.
constexpr const char* kPackageMarker = "csv/ssbpListGlobal.csv";
constexpr int kFoldersUp = 6;

}  // namespace

fs::path HostPaths::programPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

// For /work/build/host/tarvessa and "assets" this tries /work/build/host/assets,
// /work/build/assets, then /work/assets and on up, stopping at the root.
std::optional<fs::path> HostPaths::locate(const fs::path& relative) {
    const fs::path program = programPath();
    if (program.empty()) return std::nullopt;
    std::error_code ec;
    fs::path dir = program.parent_path();
    for (int up = 0; up <= kFoldersUp && !dir.empty(); ++up) {
        if (fs::exists(dir / relative, ec)) return dir / relative;
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    const fs::path installed = program.parent_path().parent_path() / "share" / "tarvessa" / relative;
    if (fs::exists(installed, ec)) return installed;
    return std::nullopt;
}

std::string HostPaths::checkPackage(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "no such folder";
    if (!fs::is_regular_file(dir / kPackageMarker, ec)) return std::string("it holds no ") + kPackageMarker;
    return "";
}

std::string HostPaths::checkSettings(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return "no such file";
    std::ifstream in(file, std::ios::binary);
    char first = 0;
    // Skips leading blanks. A file with nothing else ends the stream and is reported as
    // unreadable; otherwise the first character alone is judged, and the JSON is not parsed.
    while (in.get(first) && (first == ' ' || first == '\n' || first == '\r' || first == '\t')) {
    }
    if (!in) return "cannot read it";
    if (first != '{') return "it holds no settings object";
    return "";
}
