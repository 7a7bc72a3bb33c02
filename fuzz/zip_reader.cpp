// Any bytes as a zip archive: opening and reading every entry never reads outside the bytes or crashes,
// and no entry name that the unpacker would accept leaves its folder.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Util/ZipReader.h"
#include "engine/system/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZipReader reader;
    if (!reader.open(data, size)) return 0;
    std::vector<char> bytes;
    for (size_t i = 0; i < reader.getEntries().size(); ++i) {
        const auto& entry = reader.getEntries()[i];
        if (reader.read(i, bytes) && bytes.size() != entry.size) std::abort();
        auto path = engine::FileUtils::joinChecked("/base", entry.name);
        if (path && (path->find("/../") != std::string::npos || path->compare(0, 6, "/base/") != 0))
            std::abort();
    }
    return 0;
}
