/*
 * Cuts text twice with split(), first into lines and then each line into fields, and pairs the
 * fields with the names in the first line. load() only fetches a file's contents and hands them to
 * parse(), which builds the rows.
 */
#include "Util/CsvLoader.h"

#include "engine/system/FileUtils.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

CsvLoader* CsvLoader::getInstance() {
    static CsvLoader* instance = new CsvLoader();
    return instance;
}

VariantList CsvLoader::load(const std::string& path) {
    return parse(engine::FileUtils::getInstance()->getStringFromFile(path));
}

VariantList CsvLoader::parse(const std::string& text) {
    VariantList rows;
    if (text.empty()) return rows;
    VariantList lines = split(text, "\n");
    VariantList columns = split(lines.front().asString(), ",");
    for (size_t i = 1; i < lines.size(); ++i) {
        VariantList fields = split(lines[i].asString(), ",");
        // An empty line splits into one empty field. The piece after a closing newline is such a
        // line, so "a,b\n1,2\n" splits into three lines but gives one row.
        if (fields.size() == 1 && fields.front().asString().empty()) continue;
        VariantMap row;
        // Fields past the header's last column have no name and are left out.
        size_t named = std::min(fields.size(), columns.size());
        for (size_t n = 0; n < named; ++n) row[columns[n].asString()] = std::move(fields[n]);
        rows.emplace_back(std::move(row));
    }
    return rows;
}

VariantList CsvLoader::split(const std::string& text, const std::string& delimiter) {
    VariantList pieces;
    // An empty delimiter would be found at start each time, and the loop below would never
    // advance.
    if (delimiter.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    for (size_t found = text.find(delimiter); found != std::string::npos;
         found = text.find(delimiter, start)) {
        pieces.emplace_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}
