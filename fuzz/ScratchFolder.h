#pragma once
// A fresh folder for a target's files, made on first use below parent (the system's temporary folder when
// empty) and removed at exit; where the system keeps a folder in memory; and a whole file read back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

inline std::filesystem::path fuzzMakeScratchFolder(std::filesystem::path parent = {}) {
    if (parent.empty()) parent = std::filesystem::temp_directory_path();
    std::string pattern = (parent / "tarvessa-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// /dev/shm where there is one, else empty (the temporary folder). The stores sync every file they save,
// which on a shared disk costs each input far more than the reading does; in memory a sync costs nothing.
inline std::filesystem::path fuzzInMemoryParent() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::path();
}

// The run's one scratch folder, made on first use (in memory where the system allows) and removed at exit.
// The removal is registered once the path exists, so it runs while the path still does: registered inside
// the path's own initialiser, it ran after the path was destroyed and removed nothing.
inline const std::filesystem::path& fuzzRunFolder() {
    static const std::filesystem::path path = fuzzMakeScratchFolder(fuzzInMemoryParent());
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          std::filesystem::remove_all(path, ignored);
                                      }) == 0;
    (void)removedAtExit;
    return path;
}

inline std::string fuzzReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
