/*
 * Loads a folder of JSON files into named tables and answers lookups on their rows. load() fills
 * the tables, the problem lines and the version text, and the lookups read what it left. They
 * return pointers into the stored documents, which a further load() destroys. Missing tables, rows
 * and columns come back as nullptr, zero or the caller's fallback, so calls can be chained without
 * checks: the nullptr of row() may go straight to intColumn().
 */
#include "server/MasterData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace loopback {

namespace {

// FNV-1a over every table's name and bytes, in name order.
struct VersionHash {
    uint64_t value = 1469598103934665603ull;
    void add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            value ^= c;
            value *= 1099511628211ull;
        }
    }
    std::string text() const {
        // Sixteen hex digits and the closing zero.
        char buffer[17];
        std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
        return buffer;
    }
};

// A fraction is cut toward zero (2.9 gives 2, -2.9 gives -2) and a boolean counts as 1 or 0.
// Numbers outside the int range, strings and null return false and leave out untouched.
bool toInt(const rapidjson::Value& value, int& out) {
    if (value.IsInt()) {
        out = value.GetInt();
        return true;
    }
    if (value.IsDouble()) {
        const double d = value.GetDouble();
        if (d >= INT32_MIN && d <= INT32_MAX) {
            out = static_cast<int>(d);
            return true;
        }
    }
    if (value.IsBool()) {
        out = value.GetBool() ? 1 : 0;
        return true;
    }
    return false;
}

}  // namespace

bool MasterData::isValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

size_t MasterData::load(const std::string& folder) {
    namespace fs = std::filesystem;
    tables_.clear();
    problems_.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        problems_.push_back("no master-data folder " + folder + "; serving empty tables");
        return 0;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the same files give the same hash.
    std::sort(files.begin(), files.end());
    VersionHash hash;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        if (!isValidName(name)) {
            problems_.push_back("master table file " + file.string() +
                                " has a name that is not a table name");
            continue;
        }
        // ec is read after file_size() has set it, so a file whose size cannot be read is left out
        // too.
        if (fs::file_size(file, ec) > kMaxFileBytes || ec) {
            problems_.push_back("master table " + name + " is too large or unreadable");
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        // The iterative parser keeps its stack on the heap, so deep nesting in a file cannot
        // exhaust the thread's own stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(text.str().c_str());
        // An empty array passes this check and becomes a table of no rows.
        bool rowsAreObjects = doc.IsArray();
        if (rowsAreObjects) {
            for (const auto& row : doc.GetArray()) rowsAreObjects = rowsAreObjects && row.IsObject();
        }
        if (doc.HasParseError() || !rowsAreObjects) {
            problems_.push_back("master table " + name + " is not a JSON array of row objects; left out");
            continue;
        }
        hash.add(name);
        // The raw text is hashed, so a change of spacing alone also gives a new version. Files
        // left out above do not count.
        hash.add(text.str());
        tables_.emplace(name, std::move(doc));
    }
    // With no table loaded the version is a fixed text, not the hash of nothing.
    version_ = tables_.empty() ? "masterDataLoopback" : hash.text();
    return tables_.size();
}

const rapidjson::Value* MasterData::table(std::string_view name) const {
    const auto found = tables_.find(name);
    return found == tables_.end() ? nullptr : &found->second;
}

size_t MasterData::rowCount(std::string_view name) const {
    const rapidjson::Value* rows = table(name);
    return rows == nullptr ? 0 : rows->Size();
}

const rapidjson::Value* MasterData::row(std::string_view name, size_t index) const {
    const rapidjson::Value* rows = table(name);
    if (rows == nullptr || index >= rows->Size()) return nullptr;
    return &(*rows)[static_cast<rapidjson::SizeType>(index)];
}

const rapidjson::Value* MasterData::rowById(std::string_view name, int id) const {
    const rapidjson::Value* rows = table(name);
    if (rows == nullptr) return nullptr;
    for (const auto& row : rows->GetArray()) {
        // intColumn() gives -1 for a missing column, so HasMember() keeps a search for -1 from
        // matching a row without an id.
        if (intColumn(&row, "id", -1) == id && row.HasMember("id")) return &row;
    }
    return nullptr;
}

int MasterData::intColumn(const rapidjson::Value* row, const char* column, int fallback) {
    if (row == nullptr || !row->IsObject()) return fallback;
    const auto found = row->FindMember(column);
    int value = fallback;
    if (found == row->MemberEnd() || !toInt(found->value, value)) return fallback;
    return value;
}

int MasterData::intListEntry(const rapidjson::Value* row, const char* column, size_t index, int fallback) {
    if (row == nullptr || !row->IsObject()) return fallback;
    const auto found = row->FindMember(column);
    if (found == row->MemberEnd() || !found->value.IsArray() || index >= found->value.Size()) return fallback;
    int value = fallback;
    if (!toInt(found->value[static_cast<rapidjson::SizeType>(index)], value)) return fallback;
    return value;
}

size_t MasterData::listLength(const rapidjson::Value* row, const char* column) {
    if (row == nullptr || !row->IsObject()) return 0;
    const auto found = row->FindMember(column);
    if (found == row->MemberEnd() || !found->value.IsArray()) return 0;
    return found->value.Size();
}

}  // namespace loopback
