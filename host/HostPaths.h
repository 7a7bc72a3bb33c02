#pragma once
// Where the host finds its application package and settings file when the command line names neither:
// beside the program's project (the program is built a few folders below the source tree, which holds
// assets/ and config/tarvessa.json) or under its install prefix (PREFIX/bin/tarvessa finds
// PREFIX/share/tarvessa/assets and PREFIX/share/tarvessa/config/tarvessa.json). The working folder plays
// no part, so the host runs the same from anywhere. Stateless; main thread only.
#include <filesystem>
#include <optional>
#include <string>

class HostPaths {
public:
    // The running program's own file (empty when the system does not say).
    static std::filesystem::path programPath();
    // The first existing of: <folder>/<relative> for the program's folder and the six above it, then
    // <prefix>/share/tarvessa/<relative> for the folder above the program's.
    static std::optional<std::filesystem::path> locate(const std::filesystem::path& relative);
    // "" when `dir` is an application package, else what is wrong with it.
    static std::string checkPackage(const std::filesystem::path& dir);
    // "" when `file` is a readable settings file, else what is wrong with it.
    static std::string checkSettings(const std::filesystem::path& file);
};
