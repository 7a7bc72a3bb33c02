// The loopback server's accounts file on hostile bytes: loading never crashes; a file it takes saves
// and loads back to the same file, and a new account made after loading gets an id no stored account
// has, so it replaces none; a file it refuses is left as it was.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "ScratchFolder.h"
#include "server/AccountStore.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    return fuzzRunFolder();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    const fs::path file = folder() / "accounts.json";
    std::error_code ignored;
    fs::remove(file.string() + ".journal", ignored);
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
    loopback::AccountStore store;
    std::string error;
    if (!store.load(file.string(), error)) {
        if (error.empty() || fuzzReadAll(file) != bytes) std::abort();
        return 0;
    }
    std::set<int> ids;
    for (loopback::Account* account : store.accounts()) ids.insert(account->userId);
    const size_t before = store.size();
    if (loopback::Account* created = store.create()) {
        if (ids.count(created->userId) != 0 || created->userId <= 0 || store.size() != before + 1)
            std::abort();
        store.remove(created->userId);
    }
    // What it holds saves and reads back to the same file.
    const fs::path copy = folder() / "copy.json";
    if (!store.save(copy.string(), error)) std::abort();
    loopback::AccountStore again;
    if (!again.load(copy.string(), error)) std::abort();
    const fs::path second = folder() / "second.json";
    if (!again.save(second.string(), error) || fuzzReadAll(copy) != fuzzReadAll(second)) std::abort();
    return 0;
}
