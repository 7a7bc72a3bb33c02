#pragma once
// The master tables the server hands out with GetMasterData and reads for its rules: one JSON file per
// table, <assets>/master/<name>.json, each an array of row objects. Loaded once before the server starts
// and read-only afterwards, so any thread may read it.
#include <rapidjson/document.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace loopback {

class MasterData {
public:
    static constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;
    static constexpr size_t kMaxNameBytes = 64;

    // Reads every <name>.json of the folder. A missing folder gives no tables; a file that is not an
    // array of objects, or is too large, is left out with a line in problems(). Returns the table count.
    size_t load(const std::string& folder);
    const std::vector<std::string>& problems() const { return problems_; }

    // Table names are 1 to 64 characters of a-z, 0-9 and '_' (never a path).
    static bool isValidName(std::string_view name);

    // The table's rows, or nullptr when there is no such table.
    const rapidjson::Value* table(std::string_view name) const;
    size_t rowCount(std::string_view name) const;
    // Row index of a table, or nullptr when out of range.
    const rapidjson::Value* row(std::string_view name, size_t index) const;
    // The first row whose "id" is the given id, or nullptr.
    const rapidjson::Value* rowById(std::string_view name, int id) const;

    // A text that changes whenever any table changes: what the game compares with its cached version.
    const std::string& version() const { return version_; }

    // Column readers over a row; a missing column or another kind gives the fallback.
    static int intColumn(const rapidjson::Value* row, const char* column, int fallback = 0);
    static int intListEntry(const rapidjson::Value* row, const char* column, size_t index, int fallback = 0);
    static size_t listLength(const rapidjson::Value* row, const char* column);

private:
    std::map<std::string, rapidjson::Document, std::less<>> tables_;
    std::vector<std::string> problems_;
    std::string version_ = "masterDataLoopback";
};

}  // namespace loopback
