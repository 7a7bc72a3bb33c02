#pragma once
// Reads the package's comma-separated tables into rows of texts keyed by the header line: no quoting,
// no escaping, no conversion. A stateless singleton, created on first use and never destroyed; any
// thread may call it.
#include <string>

#include "engine/base/Variant.h"

class CsvLoader {
public:
    static CsvLoader* getInstance();

    // One map per data line, in file order; a missing or empty file gives an empty list.
    engine::VariantList load(const std::string& path);
    // The text itself split into rows, as load() does with a file's contents.
    engine::VariantList parse(const std::string& text);
    // The pieces between occurrences of delimiter; the empty text gives one empty piece.
    engine::VariantList split(const std::string& text, const std::string& delimiter);

private:
    CsvLoader() = default;
};
