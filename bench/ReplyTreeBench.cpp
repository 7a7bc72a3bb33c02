// The reply road and the JSON tree, each against its library counterpart in the same process and paired
// round by round (Paired.h): the client's decrypt + gunzip + parse into variants + free against OpenSSL's
// AES-128-ECB, zlib's inflate and RapidJSON's document parse + free on the same bytes; the parse alone on
// the game's reply and on three common corpus shapes; the reader alone (no tree) on the same; the parse at
// sizes from 100 KB to 17 MB (per-byte cost); and the memory the tree holds over the text's size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Corpora.h"
#include "Paired.h"
#include "ReaderFloor.h"
#include "Util/JsonConverter.h"
#include "data/Player.h"
#include "engine/base/Log.h"
#include "engine/base/NodeHeap.h"
#include "engine/base/VariantArena.h"
#include "net/BodyCipher.h"
#include "net/GZipCodec.h"
#include "net/ServerCommunication.h"

namespace {

constexpr const char* kKey = "b3nchK3y0f16chrs";

// The converter logs each conversion and the transport each stage: no sink takes the lines here (as in a
// release build), and the terminal stays out of the timings.
class Quiet {
public:
    Quiet() { engine::setLogQuiet(true); }
    ~Quiet() { engine::setLogQuiet(false); }
};

struct Wire {
    std::string text;
    std::string gzip;  // the text gzipped, with the padding decryption leaves after it
    std::string body;  // on the wire
};

Wire wireFor(const std::string& text) {
    Wire w;
    w.text = text;
    GZipCodec::Compress(w.text, w.gzip, Z_DEFAULT_COMPRESSION);
    BodyCipher::encrypt(kKey, w.gzip, w.body);
    BodyCipher::decryptBlocks(kKey, w.body, w.gzip);
    return w;
}

const Wire& replyWire(int which) {
    static const Wire small = wireFor(bench::replyText(size_t{2} << 10));
    static const Wire large = wireFor(bench::replyText(size_t{1700} << 10));
    return which == 0 ? small : large;
}

// The library road: decrypt, inflate into a buffer of the announced size, parse into a document, free.
size_t libraryRoad(const Wire& w) {
    std::vector<unsigned char> plain(w.body.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(context, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kKey),
                       nullptr);
    EVP_CIPHER_CTX_set_padding(context, 0);
    int written = 0;
    EVP_DecryptUpdate(context, plain.data(), &written, reinterpret_cast<const unsigned char*>(w.body.data()),
                      static_cast<int>(w.body.size()));
    EVP_CIPHER_CTX_free(context);
    std::string text(w.text.size() + 1, '\0');
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    stream.next_in = plain.data();
    stream.avail_in = static_cast<uInt>(written);
    stream.next_out = reinterpret_cast<Bytef*>(text.data());
    stream.avail_out = static_cast<uInt>(text.size());
    inflate(&stream, Z_FINISH);
    text.resize(stream.total_out);
    inflateEnd(&stream);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc.IsObject() ? doc.MemberCount() : 0;
}

void BM_ReplyRoad(benchmark::State& state) {
    const Wire& w = replyWire(static_cast<int>(state.range(0)));
    Quiet quiet;
    bench::runPaired(
        state,
        [&] {
            // As the transport reads a reply: the text is given up to the reader, which reads it in place.
            std::string text = ServerCommunication::decodeReplyBody(kKey, w.body.data(), w.body.size());
            engine::VariantMap map = JsonConverter::getInstance()->convertToValueMap(std::move(text));
            benchmark::DoNotOptimize(map.size());
        },
        [&] { benchmark::DoNotOptimize(libraryRoad(w)); });
    state.SetLabel(std::to_string(w.text.size()) + " B text");
}
BENCHMARK(BM_ReplyRoad)->Arg(0)->Arg(1)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

const std::string& corpus(int which) {
    static const std::vector<std::string> texts = {bench::replyText(size_t{1700} << 10), bench::numbersText(),
                                                   bench::catalogueText(), bench::feedText()};
    return texts[static_cast<size_t>(which)];
}
const char* const kCorpusNames[] = {"reply", "numbers", "catalogue", "feed"};

void parseBoth(benchmark::State& state, const std::string& text) {
    Quiet quiet;
    bench::runPaired(
        state,
        [&] {
            engine::VariantMap map = JsonConverter::getInstance()->convertToValueMap(text.c_str());
            benchmark::DoNotOptimize(map.size());
        },
        [&] {
            rapidjson::Document doc;
            doc.Parse(text.c_str());
            benchmark::DoNotOptimize(doc.IsObject());
        });
    state.counters["ours_ns_per_byte"] =
        state.counters["ours_us"] * 1000.0 / static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_JsonTree(benchmark::State& state) {
    const std::string& text = corpus(static_cast<int>(state.range(0)));
    parseBoth(state, text);
    state.SetLabel(std::string(kCorpusNames[state.range(0)]) + ", " + std::to_string(text.size()) + " B");
}
BENCHMARK(BM_JsonTree)->DenseRange(0, 3)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

// The floor the tree's interface leaves: the reader the converter runs, with a handler that only counts
// (no tree at all), against the library's whole parse into its document. BM_JsonTree over this row's
// ratio is what building and freeing the tree costs.
void BM_JsonReaderFloor(benchmark::State& state) {
    const std::string& text = corpus(static_cast<int>(state.range(0)));
    bench::runPaired(
        state, [&] { benchmark::DoNotOptimize(bench::readerOnlyEvents(text)); },
        [&] {
            rapidjson::Document doc;
            doc.Parse(text.c_str());
            benchmark::DoNotOptimize(doc.IsObject());
        });
    state.SetLabel(std::string(kCorpusNames[state.range(0)]) + ", " + std::to_string(text.size()) + " B");
}
BENCHMARK(BM_JsonReaderFloor)->DenseRange(0, 3)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

// The same reply shape from 100 KB to 17 MB: ours_ns_per_byte should stay flat.
void BM_JsonTreeBySize(benchmark::State& state) {
    static std::vector<std::unique_ptr<std::string>> texts(3);
    const size_t sizes[] = {size_t{100} << 10, size_t{1700} << 10, size_t{17} << 20};
    auto& text = texts[static_cast<size_t>(state.range(0))];
    if (!text) text = std::make_unique<std::string>(bench::replyText(sizes[state.range(0)]));
    parseBoth(state, *text);
    state.SetLabel(std::to_string(text->size()) + " B");
}
BENCHMARK(BM_JsonTreeBySize)->DenseRange(0, 2)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

// The heap in use plus the reader's chunks in use (they come from slabs of their own, not the heap); the
// blocks kept for the next nodes go back first.
size_t heapInUse() {
    engine::nodeheap::trim();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd +
           engine::VariantArena::chunksAlive() * engine::VariantArena::kChunkBytes;
}

// Memory held by the tree (ours) and by the document (theirs), each over the text's size.
void BM_TreeMemory(benchmark::State& state) {
    const std::string& text = corpus(static_cast<int>(state.range(0)));
    Quiet quiet;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        {
            const size_t before = heapInUse();
            engine::VariantMap map = JsonConverter::getInstance()->convertToValueMap(text.c_str());
            ours = static_cast<double>(heapInUse() - before) / static_cast<double>(text.size());
            benchmark::DoNotOptimize(map.size());
        }
        {
            const size_t before = heapInUse();
            auto doc = std::make_unique<rapidjson::Document>();
            doc->Parse(text.c_str());
            theirs = static_cast<double>(heapInUse() - before) / static_cast<double>(text.size());
            benchmark::DoNotOptimize(doc->IsObject());
        }
    }
    state.counters["ours_x_text"] = ours;
    state.counters["theirs_x_text"] = theirs;
    state.SetLabel(kCorpusNames[state.range(0)]);
}
BENCHMARK(BM_TreeMemory)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

// What the record keeps from large replies against heap copies of the same rows (`kept_x_copies`, goal
// at most 2): one row in 50 of each of ten 1.7 MB replies (/0), one row of each of 1,000 replies of 20 KB
// (/1), taken over by the record's row merge as the game hands rows to it (moved out of the reply).
void BM_KeptFromReplies(benchmark::State& state) {
    const bool many = state.range(0) == 1;
    const std::string text = bench::replyText(many ? size_t{20} << 10 : size_t{1700} << 10);
    const int replies = many ? 1000 : 10;
    Quiet quiet;
    double held = 0, copies = 0;
    for (auto _ : state) {
        auto player = std::make_unique<Player>();
        const size_t before = heapInUse();
        for (int r = 0; r < replies; ++r) {
            engine::VariantMap reply = JsonConverter::getInstance()->convertToValueMap(text.c_str());
            engine::VariantList& rows = reply["result"].asVariantMap()["item"].asVariantList();
            engine::VariantList kept;
            for (size_t i = many ? rows.size() / 2 : 0; i < rows.size(); i += many ? rows.size() : 50) {
                rows[i].asVariantMap()["id"] = static_cast<double>(r * 1000000 + static_cast<int>(i));
                kept.push_back(std::move(rows[i]));
            }
            player->mergeWorldAnimalRows(std::move(kept));
        }
        held = static_cast<double>(heapInUse() - before);
        const size_t beforeCopy = heapInUse();
        const engine::VariantList copy = player->playerParam.world_animal_info;
        copies = static_cast<double>(heapInUse() - beforeCopy);
        benchmark::DoNotOptimize(copy.size());
    }
    state.counters["kept_x_copies"] = held / copies;
    state.counters["held_mb"] = held / 1e6;
    state.counters["copies_mb"] = copies / 1e6;
    state.SetLabel(many ? "1 row of each of 1,000 replies of 20 KB" : "1 row in 50 of ten 1.7 MB replies");
}
BENCHMARK(BM_KeptFromReplies)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
