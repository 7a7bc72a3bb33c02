// Look-ups by name in the master tables as the game does them (every row's members by name, and a name the
// row lacks), on the fixture's tables read as the game reads them. Paired round by round (Paired.h) with
// the same rows held as std::unordered_map, the map the variant tree used before.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "Paired.h"
#include "Util/JsonConverter.h"
#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"

namespace {

using engine::Variant;
using engine::VariantMap;

struct Tables {
    std::vector<VariantMap> rows;
    std::vector<std::unordered_map<std::string, Variant>> hashed;
    std::vector<std::vector<std::string>> names;  // each row's member names, plus one it lacks
};

const Tables& tables() {
    static const Tables t = [] {
        engine::setLogQuiet(true);
        Tables out;
        const std::filesystem::path folder = std::filesystem::path(TARVESSA_SOURCE_DIR) / "assets/master";
        engine::FileUtils::getInstance()->setPackageRoot(std::string(TARVESSA_SOURCE_DIR) + "/assets");
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            engine::VariantList table =
                JsonConverter::getInstance()->loadLocalJsonDataVV("master/" + file.filename().string());
            for (const Variant& row : table) {
                if (row.getType() != Variant::Type::MAP) continue;
                const VariantMap& members = row.asVariantMap();
                out.rows.push_back(members);
                std::unordered_map<std::string, Variant> hashed;
                std::vector<std::string> names;
                for (const auto& [name, value] : members) {
                    hashed.emplace(name, value);
                    names.push_back(name);
                }
                names.push_back("no_such_member");
                out.hashed.push_back(std::move(hashed));
                out.names.push_back(std::move(names));
            }
        }
        return out;
    }();
    return t;
}

void BM_MasterRowLookups(benchmark::State& state) {
    const Tables& t = tables();
    size_t hits = 0;
    bench::runPaired(
        state,
        [&] {
            for (size_t r = 0; r < t.rows.size(); ++r) {
                for (const std::string& name : t.names[r])
                    hits += engine::valueOf(t.rows[r], name).isNull() ? 0 : 1;
            }
            benchmark::DoNotOptimize(hits);
        },
        [&] {
            for (size_t r = 0; r < t.hashed.size(); ++r) {
                for (const std::string& name : t.names[r]) {
                    auto it = t.hashed[r].find(name);
                    hits += it == t.hashed[r].end() || it->second.isNull() ? 0 : 1;
                }
            }
            benchmark::DoNotOptimize(hits);
        });
    state.counters["row_count"] = static_cast<double>(t.rows.size());
}
BENCHMARK(BM_MasterRowLookups)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

}  // namespace
