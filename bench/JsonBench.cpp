// The JSON converter on a reply-shaped document of about 1.7 MB (the envelope around a "result" holding the
// player's items, animals, towns and mail), read into variants and written back, against RapidJSON's own
// parse of the same bytes into its document.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <string>

#include "Util/JsonConverter.h"
#include "engine/base/Log.h"

namespace {

std::string row(int i) {
    std::string id = std::to_string(i);
    return R"({"id":)" + id + R"(,"item_id":)" + std::to_string(i % 300) + R"(,"num":)" +
           std::to_string(i % 99) + R"(,"name":"森の宝箱 No.)" + id +
           R"(","description1":"ダンジョンで見つかる\"めずらしい\"宝箱",)" + R"("rate":)" +
           std::to_string(i % 7) + R"(.25,"unlock_flag":1,"is_new":)" + (i % 2 ? "true" : "false") +
           R"(,"position":[)" + std::to_string(i % 13) + "," + std::to_string(i % 5) + R"(],"memo":null})";
}

std::string section(const char* name, int first, int count) {
    std::string out = std::string("\"") + name + "\":[";
    for (int i = first; i < first + count; ++i) out += row(i) + (i + 1 < first + count ? "," : "");
    return out + "]";
}

const std::string& replyText() {
    static const std::string text = [] {
        std::string body = R"({"result_code":0,"api_code":0,"server_time":1700000000,"result":{)";
        body += R"("user_info":{"user_id":12345,"user_name":"ゆうしゃ","user_level":42,"stamina":30},)";
        body += section("user_item", 0, 3000) + ",";
        body += section("user_animal", 3000, 2500) + ",";
        body += section("user_town", 5500, 1500) + ",";
        body += section("mail_box", 7000, 1200);
        return body + "}}";
    }();
    return text;
}

// The converter logs every conversion: no sink takes the lines here (as in a release build), so the
// benchmark's table stays readable and the terminal out of the timings.
class QuietStdout {
public:
    QuietStdout() { engine::setLogQuiet(true); }
    ~QuietStdout() { engine::setLogQuiet(false); }
};

void BM_RapidJsonParse(benchmark::State& state) {
    const std::string& text = replyText();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_JsonConverterRead(benchmark::State& state) {
    const std::string& text = replyText();
    QuietStdout quiet;
    for (auto _ : state) {
        engine::VariantMap map = JsonConverter::getInstance()->convertToValueMap(text.c_str());
        benchmark::DoNotOptimize(map.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonConverterRead)->Unit(benchmark::kMillisecond);

void BM_JsonConverterWrite(benchmark::State& state) {
    engine::VariantMap map;
    {
        QuietStdout quiet;
        map = JsonConverter::getInstance()->convertToValueMap(replyText().c_str());
    }
    size_t written = 0;
    for (auto _ : state) {
        std::string out = JsonConverter::getInstance()->createToJsonData(map);
        written = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_JsonConverterWrite)->Unit(benchmark::kMillisecond);

}  // namespace
