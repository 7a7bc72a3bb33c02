// The accounts journal's reader on hostile bytes: an accounts file of three accounts at record 0, and a
// journal beside it. Byte 0 picks how the rest makes the journal: as it is, spliced into the middle of
// real records (a record changed in place), or after them (a torn or foreign tail). Opening never
// crashes. A journal it refuses leaves both files as they were; one it takes keeps only whole records,
// and opening the files it left again gives the same accounts, which save and load back to the same file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ScratchFolder.h"
#include "server/AccountStore.h"
#include "server/AccountStoreJournal.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    return fuzzRunFolder();
}

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Base {
    std::string file;     // the accounts file at record 0
    std::string journal;  // records 1..4, as the store writes them
};

// Real records: accounts created, changed, one removed, a receipt taken.
const Base& base() {
    static const Base made = [] {
        Base b;
        const fs::path path = folder() / "base.json";
        loopback::AccountStore store;
        for (int i = 0; i < 3; ++i) store.create()->name = "player " + std::to_string(i);
        std::string error;
        if (!store.save(path.string(), error)) std::abort();
        b.file = fuzzReadAll(path);
        store.setTracking(true);
        store.create()->name = "a fourth";
        b.journal += store.takeChanges(1) + "\n";
        store.accounts().front()->name = "renamed";
        b.journal += store.takeChanges(2) + "\n";
        store.remove(store.accounts().back()->userId);
        b.journal += store.takeChanges(3) + "\n";
        store.takeReceipt("a receipt");
        b.journal += store.takeChanges(4) + "\n";
        return b;
    }();
    return made;
}

std::string savedText(const loopback::AccountStore& store, const char* name) {
    const fs::path path = folder() / name;
    std::string error;
    if (!store.save(path.string(), error)) std::abort();
    return fuzzReadAll(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Base& b = base();
    const std::string rest = size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
    std::string journal;
    switch (size > 0 ? data[0] % 3 : 0) {
        case 0:
            journal = rest;
            break;
        case 1: {  // the rest replaces as many bytes of the real records, from a place its length picks
            const size_t at = rest.size() % (b.journal.size() + 1);
            journal = b.journal.substr(0, at) + rest +
                      (at + rest.size() < b.journal.size() ? b.journal.substr(at + rest.size()) : "");
            break;
        }
        default:
            journal = b.journal + rest;
            break;
    }
    const fs::path file = folder() / "accounts.json";
    const fs::path journalFile = loopback::AccountStoreJournal::journalPath(file.string());
    write(file, b.file);
    write(journalFile, journal);

    std::string error;
    loopback::AccountStore store;
    {
        loopback::AccountStoreJournal opened;
        if (!opened.open(file.string(), store, error)) {
            if (error.empty() || fuzzReadAll(file) != b.file || fuzzReadAll(journalFile) != journal)
                std::abort();
            return 0;
        }
    }
    // Only whole records stay, the first of them as they were.
    const std::string kept = fuzzReadAll(journalFile);
    if (journal.compare(0, kept.size(), kept) != 0 || (!kept.empty() && kept.back() != '\n')) std::abort();
    if (fuzzReadAll(file) != b.file) std::abort();
    const std::string first = savedText(store, "first.json");

    loopback::AccountStore again;
    {
        loopback::AccountStoreJournal reopened;
        if (!reopened.open(file.string(), again, error)) std::abort();
    }
    if (savedText(again, "second.json") != first) std::abort();
    return 0;
}
