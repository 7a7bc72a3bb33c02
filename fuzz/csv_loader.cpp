// Any bytes through the CSV parser: it never crashes, and every key of every row is a header column.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Util/CsvLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    CsvLoader* csv = CsvLoader::getInstance();
    engine::VariantList rows = csv->parse(text);
    if (rows.empty()) return 0;
    std::string header = text.substr(0, text.find('\n'));
    engine::VariantList columns = csv->split(header, ",");
    for (const auto& row : rows) {
        for (const auto& [key, value] : row.asVariantMap()) {
            bool known = false;
            for (const auto& column : columns) known = known || column.asString() == key;
            if (!known) std::abort();
        }
    }
    return 0;
}
