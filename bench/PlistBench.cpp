// The master-data cache: 249 property-list files of 200 rows each (rows of about ten mixed fields, numbers
// as doubles as the JSON reader gives them), written and read back as the save and load threads do.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Variant.h"
#include "engine/system/FileUtils.h"

namespace {

using engine::FileUtils;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

// The benchmark names below spell out this number, so a change here calls for new names too. With
// kRows it makes 49,800 rows a round.
constexpr int kTables = 249;
constexpr int kRows = 200;

// Rows depend only on the table number and the row index, so each run writes the same content.
VariantList makeTable(int table) {
    VariantList rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        VariantMap row;
        row["id"] = Variant(static_cast<double>(i + 1));
        row["table_no"] = Variant(static_cast<double>(table));
        row["name"] = Variant("森の宝箱 No." + std::to_string(i));
        // The text holds characters that XML reserves, which an XML property list has to store as
        // entities, so escaping is part of the work.
        row["comment"] = Variant(std::string("drops <rare> & common items"));
        // Eighths from 0 to 1, exact in binary: i = 3 gives 0.375, and i = 9 starts again at 0.
        row["rate"] = Variant(0.125 * (i % 9));
        row["price"] = Variant(static_cast<double>(100 * i + 50));
        row["is_limited"] = Variant(i % 3 == 0);
        row["open_date"] = Variant(std::string("2016-11-17 23:59:00"));
        row["icon"] = Variant("texture/icon/item_" + std::to_string(i % 40) + ".png");
        row["level"] = Variant(static_cast<double>(i % 99));
        rows.emplace_back(std::move(row));
    }
    return rows;
}

// Owns a temporary folder of its own for as long as the object lives. Don't copy it: the first
// copy to go would delete the folder under the other.
class CacheFolder {
public:
    CacheFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvessa-bench-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
        // path_ can be set only after it. Without a folder there is nothing to measure, hence the
        // abort.
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern + "/";
        engine::setLogQuiet(true);
    }
    ~CacheFolder() { std::filesystem::remove_all(path_); }
    std::string file(int table) const { return path_ + "table" + std::to_string(table) + ".plist"; }

private:
    std::string path_;
};

// Built on the first call and kept, so one set of rows serves every round.
const std::vector<VariantList>& tables() {
    static const std::vector<VariantList> all = [] {
        std::vector<VariantList> made;
        for (int t = 0; t < kTables; ++t) made.push_back(makeTable(t));
        return made;
    }();
    return all;
}

// Each call writes the same file names, so from the second round on the files are overwritten and
// the folder doesn't grow.
void writeAll(const CacheFolder& folder) {
    for (int t = 0; t < kTables; ++t)
        FileUtils::getInstance()->writeVariantListToFile(tables()[t], folder.file(t));
}

void BM_PlistWriteAndReadBack249Tables(benchmark::State& state) {
    CacheFolder folder;
    size_t rowsRead = 0;
    for (auto _ : state) {
        writeAll(folder);
        for (int t = 0; t < kTables; ++t)
            rowsRead += FileUtils::getInstance()->getVariantListFromFile(folder.file(t)).size();
    }
    // Each round should read 249 x 200 = 49,800 rows. Any other total turns the result into an
    // error, so a fast but incomplete read can't pass as a good time.
    if (rowsRead != static_cast<size_t>(kTables) * kRows * state.iterations())
        state.SkipWithError("rows lost");
}
BENCHMARK(BM_PlistWriteAndReadBack249Tables)->Unit(benchmark::kMillisecond);

void BM_PlistWrite249Tables(benchmark::State& state) {
    CacheFolder folder;
    for (auto _ : state) writeAll(folder);
}
BENCHMARK(BM_PlistWrite249Tables)->Unit(benchmark::kMillisecond);

void BM_PlistRead249Tables(benchmark::State& state) {
    CacheFolder folder;
    // The files are written once before the loop, where the clock isn't running, so only reading
    // is timed.
    writeAll(folder);
    for (auto _ : state) {
        for (int t = 0; t < kTables; ++t)
            benchmark::DoNotOptimize(FileUtils::getInstance()->getVariantListFromFile(folder.file(t)));
    }
}
BENCHMARK(BM_PlistRead249Tables)->Unit(benchmark::kMillisecond);

}  // namespace
