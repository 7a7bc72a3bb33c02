/*
 * Finds, reads and writes files for the engine, on top of POSIX calls. A relative name is resolved
 * through the search paths and then the package root, and the readers go through that lookup.
 * Writes take the path as given and go to a temporary file that is renamed into place. The package
 * root, search paths and writable folder are shared state behind one mutex, which is held only to
 * copy or change them, not during file access. Property lists are converted to and from text
 * around the same read and write calls.
 */
#include "engine/system/FileUtils.h"

#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/Log.h"
#include "engine/system/PropertyList.h"

namespace engine {

namespace {

// Tests the type of what the path leads to, since stat follows symbolic links. An empty path or a
// failed stat counts as no match.
bool statIs(const std::string& path, mode_t kind) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// Gives a folder that can be opened in every case: "a/b.txt" gives "a", "b.txt" gives "." and
// "/b.txt" gives "/".
std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A single write may take only part of the bytes, so the loop drops what was written and goes on
// with the rest. A call interrupted by a signal is repeated.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A temporary name beside `path` that no other writer in this process uses at the same time.
std::string temporaryNameFor(const std::string& path) {
    // The process id keeps processes apart and the counter keeps writers within one apart: the
    // first name for "a.txt" in process 4321 is "a.txt.tmp-4321-0".
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

std::string FileUtils::withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

void FileUtils::setPackageRoot(const std::string& path) {
    // Held absolute: a resolved name must read the same file whatever the working folder, and must not
    // have the root put in front of it a second time.
    std::error_code error;
    std::string root = path;
    // An empty root stays empty, and relative names are then looked up from the working folder.
    if (!root.empty()) {
        const auto absolute = std::filesystem::absolute(root, error);
        if (!error) root = absolute.lexically_normal().string();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    packageRoot_ = withTrailingSlash(root);
}

std::string FileUtils::getPackageRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return packageRoot_;
}

// Entries are compared with their slash added, so "hd" and "hd/" are the same one. Adding a known
// path at the back leaves it where it is, while adding it at the front moves it: with "a/", "b/",
// adding "b" in front gives "b/", "a/".
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string entry = withTrailingSlash(path);
    std::lock_guard<std::mutex> lock(mutex_);
    auto existing = std::find(searchPaths_.begin(), searchPaths_.end(), entry);
    if (existing != searchPaths_.end()) {
        if (!front) return;
        searchPaths_.erase(existing);
    }
    searchPaths_.insert(front ? searchPaths_.begin() : searchPaths_.end(), std::move(entry));
}

// Repeated paths keep their first, highest-priority place. The list is built before the lock is
// taken and then put in place in one step, so no reader sees half of it.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> entries;
    for (const std::string& path : paths) {
        std::string entry = withTrailingSlash(path);
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(std::move(entry));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = std::move(entries);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

// Tries the XDG data folder, then the home folder, then a folder under /tmp that carries the user
// id so that users do not share it. A relative value in either variable is ignored.
std::string FileUtils::defaultWritablePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && isAbsolutePath(dataHome)) return withTrailingSlash(dataHome) + "tarvessa/";
    const char* home = std::getenv("HOME");
    if (home && isAbsolutePath(home)) return withTrailingSlash(home) + ".local/share/tarvessa/";
    return "/tmp/tarvessa-" + std::to_string(::getuid()) + "/";
}

// The folder is recorded even when it cannot be created; that is logged, and later writes there
// report their own failure. An empty path makes the next getWritablePath() choose the default
// again.
void FileUtils::setWritablePath(const std::string& path) {
    std::string folder = withTrailingSlash(path);
    if (!createDirectory(folder)) log("FileUtils: cannot create the writable folder \"%s\"", folder.c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = std::move(folder);
}

std::string FileUtils::getWritablePath() {
    {
        // This block ends the lock before setWritablePath() is called, because that takes the same
        // non-recursive mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!writablePath_.empty()) return writablePath_;
    }
    setWritablePath(defaultWritablePath());
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_;
}

bool FileUtils::isAbsolutePath(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// Returns the first regular file that matches, or "" when there is none. With root "/pkg/" and
// search path "hd/", "a.png" is tried as "/pkg/hd/a.png" and then as "/pkg/a.png". An absolute
// search path is used without the root, and an absolute name skips the search.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return statIs(filename, S_IFREG) ? filename : "";
    std::string root;
    std::vector<std::string> searchPaths;
    {
        // The settings are copied so that the file checks below run without holding the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        root = packageRoot_;
        searchPaths = searchPaths_;
    }
    for (const std::string& searchPath : searchPaths) {
        std::string candidate = (isAbsolutePath(searchPath) ? searchPath : root + searchPath) + filename;
        if (statIs(candidate, S_IFREG)) return candidate;
    }
    std::string candidate = root + filename;
    return statIs(candidate, S_IFREG) ? candidate : "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

// Leaves `out` empty on every failure, including one halfway through, so a caller never sees a
// partial file.
bool FileUtils::readWholeFile(const std::string& filename, std::string& out) const {
    out.clear();
    const std::string path = fullPathForFilename(filename);
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log("FileUtils: cannot read \"%s\"", filename.c_str());
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal has lost nothing and is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ok = false;
            break;
        }
        // Zero bytes means the end of the file.
        if (got == 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (!ok) {
        out.clear();
        log("FileUtils: cannot read \"%s\"", filename.c_str());
    }
    return ok;
}

// An unreadable file and an empty one both give ""; callers that must tell them apart need
// readWholeFile().
std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::string text;
    readWholeFile(filename, text);
    return text;
}

std::vector<char> FileUtils::getDataFromFile(const std::string& filename) const {
    std::string bytes;
    readWholeFile(filename, bytes);
    return std::vector<char>(bytes.begin(), bytes.end());
}

// Writes the bytes to a temporary file in the same folder and renames it over `path`, so a reader
// finds either the old content or the complete new content. On failure the temporary file is
// removed and an existing file at `path` stays as it was.
bool FileUtils::writeFile(std::string_view bytes, const std::string& path, bool privateAndDurable) const {
    if (path.empty() || path.back() == '/') {
        log("FileUtils: cannot write \"%s\": not a file name", path.c_str());
        return false;
    }
    const std::string temporary = temporaryNameFor(path);
    // O_NOFOLLOW makes the open fail if the temporary name is a symbolic link, instead of writing
    // through it.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          privateAndDurable ? 0600 : 0644);
    if (fd < 0) {
        log("FileUtils: cannot write \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The order matters: the mode is set before any bytes are written, and the data is synced
    // before the rename gives it its final name. fchmod is needed because the mode passed to open
    // applies only to a newly created file and is cut by the umask.
    bool ok = (!privateAndDurable || ::fchmod(fd, 0600) == 0) && writeAll(fd, bytes) &&
              (!privateAndDurable || ::fsync(fd) == 0);
    // close stands first so that the descriptor is closed even after an earlier failure. Its own
    // result counts too, since a write error may surface only there.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        log("FileUtils: cannot write \"%s\": %s", path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    if (privateAndDurable) {
        // The rename itself reaches the disk only with its folder.
        const int folder = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return true;
}

bool FileUtils::writeStringToFile(std::string_view text, const std::string& path) const {
    return writeFile(text, path, false);
}

bool FileUtils::writeDataToFile(const std::vector<char>& data, const std::string& path) const {
    return writeFile(std::string_view(data.data(), data.size()), path, false);
}

bool FileUtils::writePrivateFile(std::string_view bytes, const std::string& path) const {
    return writeFile(bytes, path, true);
}

bool FileUtils::removeFile(const std::string& path) const {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    return statIs(path, S_IFDIR);
}

// Creates each missing folder from the top down. For "/a/b" the prefixes are "/a" and then "/a/b";
// the search starts at index 1, so a leading slash gives no empty prefix. New folders are open to
// the owner only.
bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    if (isDirectoryExist(path)) return true;
    size_t position = 0;
    while (position != std::string::npos) {
        position = path.find('/', position + 1);
        const std::string prefix = path.substr(0, position);
        if (prefix.empty() || isDirectoryExist(prefix)) continue;
        // EEXIST is not an error here, as another thread or process may have made the folder since
        // the test. The final check still fails if the name belongs to something other than a
        // folder.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return isDirectoryExist(path);
}

// Names every entry except "." and "..", subfolders included, without the directory part. The
// result is empty when the folder cannot be opened, and sorted because readdir promises no order.
std::vector<std::string> FileUtils::listFiles(const std::string& directory) const {
    std::vector<std::string> names;
    DIR* folder = ::opendir(directory.c_str());
    if (!folder) return names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The list is turned into text before the file is touched, so a value that cannot be written
// leaves an existing file unchanged.
bool FileUtils::writeVariantListToFile(const VariantList& list, const std::string& path) const {
    std::string text;
    std::string error;
    if (!PropertyList::write(Variant(list), text, error)) {
        log("FileUtils: cannot write the property list \"%s\": %s", path.c_str(), error.c_str());
        return false;
    }
    return writeStringToFile(text, path);
}

bool FileUtils::writeVariantMapToFile(const VariantMap& map, const std::string& path) const {
    std::string text;
    std::string error;
    if (!PropertyList::write(Variant(map), text, error)) {
        log("FileUtils: cannot write the property list \"%s\": %s", path.c_str(), error.c_str());
        return false;
    }
    return writeStringToFile(text, path);
}

namespace {

// Reads `filename` as a property list whose root is of `kind`; none on any failure, logged once.
Variant readPropertyList(const FileUtils& files, const std::string& filename, Variant::Type kind) {
    const std::string path = files.fullPathForFilename(filename);
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        log("FileUtils: no property list \"%s\"", filename.c_str());
        return Variant();
    }
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (static_cast<unsigned long long>(info.st_size) > PropertyList::kMaxBytes) {
        log("FileUtils: property list \"%s\" is larger than %zu bytes", filename.c_str(),
            PropertyList::kMaxBytes);
        return Variant();
    }
    std::string text = files.getStringFromFile(path);
    Variant value;
    std::string error;
    if (!PropertyList::read(text, value, error)) {
        log("FileUtils: malformed property list \"%s\": %s", filename.c_str(), error.c_str());
        return Variant();
    }
    // A well-formed list with the wrong kind of root is refused here, so the two callers below
    // need no type test of their own.
    if (value.getType() != kind) {
        log("FileUtils: property list \"%s\" holds a %s, not a %s", filename.c_str(),
            toString(value.getType()), toString(kind));
        return Variant();
    }
    return value;
}

}  // namespace

VariantList FileUtils::getVariantListFromFile(const std::string& filename) const {
    Variant value = readPropertyList(*this, filename, Variant::Type::VECTOR);
    return std::move(value.asVariantList());
}

VariantMap FileUtils::getVariantMapFromFile(const std::string& filename) const {
    Variant value = readPropertyList(*this, filename, Variant::Type::MAP);
    return std::move(value.asVariantMap());
}

// Joins by text alone and touches no file. It refuses an empty or absolute name, any ".."
// component, and a zero byte, at which the system calls would cut the name short. "/data" with
// "x/y" gives "/data/x/y"; "x/../y" is refused, but "x..y" passes because only whole components
// are compared.
std::optional<std::string> FileUtils::joinChecked(const std::string& base, const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos)
        return std::nullopt;
    size_t start = 0;
    // start may equal the size, which tests the empty part after a trailing slash and then ends
    // the loop.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) return std::nullopt;
        start = end + 1;
    }
    return withTrailingSlash(base) + relative;
}

// With the writable folder cleared, the next getWritablePath() works out the default afresh from
// the environment.
void FileUtils::resetForTesting() {
    std::lock_guard<std::mutex> lock(mutex_);
    packageRoot_.clear();
    searchPaths_.clear();
    writablePath_.clear();
}

}  // namespace engine
