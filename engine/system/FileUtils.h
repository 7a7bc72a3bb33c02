#pragma once
// File access: the package root (the application's asset folder), search paths below it, the writable
// folder, whole-file reads and writes, folders, and property-list files. One process-wide instance.
// Safe from any thread: the path state is guarded, and file operations share nothing else.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Variant.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The folder relative search paths and relative file names resolve against ("" means the current
    // folder). Stored with a trailing "/".
    void setPackageRoot(const std::string& path);
    std::string getPackageRoot() const;

    // Search paths are tried in order before the package root itself. A relative entry is taken below
    // the package root at lookup time; an absolute one as it is. Entries are stored with a trailing "/"
    // and held once: adding one already present keeps its place, unless `front` moves it first.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;

    // The folder for files the program writes, always ending in "/" and created (owner-only) when set or
    // first asked for. Default: $XDG_DATA_HOME/tarvessa/, else ~/.local/share/tarvessa/.
    void setWritablePath(const std::string& path);
    std::string getWritablePath();

    // An absolute name as it is (when it exists); a relative one is looked up in each search path, then
    // in the package root. "" when no such file exists.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    static bool isAbsolutePath(const std::string& path);

    // Whole-file reads of a name resolved as fullPathForFilename does. A missing or unreadable file gives
    // "" (or no bytes) and one log line.
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<char> getDataFromFile(const std::string& filename) const;

    // Whole-file writes at the path as given. The bytes go to a temporary file beside it that is then
    // renamed over it, so a reader (or a crash) sees the old or the new content, never a part.
    bool writeStringToFile(std::string_view text, const std::string& path) const;
    bool writeDataToFile(const std::vector<char>& data, const std::string& path) const;
    // The same, readable and writable by the owner only (0600) and forced to disk before the rename:
    // for files holding secrets that must survive a crash or power loss.
    bool writePrivateFile(std::string_view bytes, const std::string& path) const;

    bool removeFile(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    // Creates the folder and any missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    // Names of the entries of a folder (no "." or ".."), sorted; empty when it cannot be read.
    std::vector<std::string> listFiles(const std::string& directory) const;

    // Property lists in Apple's XML form (see PropertyList.h). A missing, malformed or oversized file, or
    // one whose root is of the other kind, gives an empty container and one log line. The writers return
    // false (and log) when the value cannot be written.
    bool writeVariantListToFile(const VariantList& list, const std::string& path) const;
    bool writeVariantMapToFile(const VariantMap& map, const std::string& path) const;
    VariantList getVariantListFromFile(const std::string& filename) const;
    VariantMap getVariantMapFromFile(const std::string& filename) const;

    // `base` + "/" + `relative` for names that come from outside the program (archive entries, server
    // data): refuses (nullopt) an empty or absolute name, a NUL character and any ".." component, so the
    // result always lies inside `base`. A trailing "/" (a folder entry) is kept.
    static std::optional<std::string> joinChecked(const std::string& base, const std::string& relative);

    // Back to the start-up state: no search paths, package root "", default writable path (tests).
    void resetForTesting();

private:
    FileUtils() = default;
    static std::string withTrailingSlash(std::string path);
    static std::string defaultWritablePath();
    bool writeFile(std::string_view bytes, const std::string& path, bool privateAndDurable) const;
    bool readWholeFile(const std::string& filename, std::string& out) const;

    mutable std::mutex mutex_;
    std::string packageRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace engine
