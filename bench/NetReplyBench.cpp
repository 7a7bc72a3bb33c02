// The game server's reply road on a small (about 2 KB of text) and a large (about 1.7 MB, a master-data
// table) reply: the client's decrypt, gunzip and parse into variants, beside OpenSSL's AES-128-ECB, zlib's
// inflate and RapidJSON's parse alone on the same bytes. The client's time over the sum of the three is
// the cost of its own layers (the variant tree above all).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Util/JsonConverter.h"
#include "engine/base/Log.h"
#include "net/BodyCipher.h"
#include "net/GZipCodec.h"
#include "net/ServerCommunication.h"

namespace {

constexpr const char* kKey = "b3nchK3y0f16chrs";

std::string row(int i) {
    const std::string id = std::to_string(i);
    return R"({"id":)" + id + R"(,"item_id":)" + std::to_string(i % 300) + R"(,"name":"森の宝箱 No.)" + id +
           R"(","description":"ダンジョンで見つかるめずらしい宝箱","rate":)" + std::to_string(i % 7) +
           R"(.25,"price":)" + std::to_string(100 + i % 900) + R"(,"unlock_flag":1,"is_new":)" +
           (i % 2 ? "true" : "false") + R"(,"position":[)" + std::to_string(i % 13) + "," +
           std::to_string(i % 5) + "]}";
}

// An envelope whose "result" holds one table of rows, grown until the text reaches the size.
std::string replyText(size_t bytes) {
    std::string text = R"({"result_code":0,"api_code":0,"server_time":1700000000,"result":{"item":[)";
    for (int i = 0; text.size() < bytes; ++i) text += (i ? "," : "") + row(i);
    return text + "]}}";
}

struct Reply {
    std::string text;
    std::string gzip;  // the text gzipped, padding after it (what decryption gives)
    std::string body;  // on the wire
};

const Reply& reply(int which) {
    static const std::vector<Reply> replies = [] {
        std::vector<Reply> out;
        for (size_t bytes : {size_t{2} << 10, size_t{1700} << 10}) {
            Reply r;
            r.text = replyText(bytes);
            GZipCodec::Compress(r.text, r.gzip, Z_DEFAULT_COMPRESSION);
            BodyCipher::encrypt(kKey, r.gzip, r.body);
            BodyCipher::decryptBlocks(kKey, r.body, r.gzip);
            out.push_back(std::move(r));
        }
        return out;
    }();
    return replies[static_cast<size_t>(which)];
}

void label(benchmark::State& state, const Reply& r) {
    state.SetLabel(std::to_string(r.text.size()) + " B text, " + std::to_string(r.body.size()) + " B body");
}

// The converter announces each conversion on standard output and the transport logs each stage; keep the
// benchmark's table readable and the terminal out of the timings.
class Quiet {
public:
    Quiet() : saved_(stdout) {
        stdout = std::fopen("/dev/null", "w");
        engine::setLogQuiet(true);
    }
    ~Quiet() {
        std::fclose(stdout);
        stdout = saved_;
        engine::setLogQuiet(false);
    }

private:
    FILE* saved_;
};

void BM_ClientReplyRoad(benchmark::State& state) {
    const Reply& r = reply(static_cast<int>(state.range(0)));
    Quiet quiet;
    for (auto _ : state) {
        const std::string text = ServerCommunication::decodeReplyBody(kKey, r.body.data(), r.body.size());
        engine::VariantMap map = JsonConverter::getInstance()->convertToValueMap(text.c_str());
        benchmark::DoNotOptimize(map.size());
    }
    label(state, r);
}
BENCHMARK(BM_ClientReplyRoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The transport's share alone: decrypt and gunzip, without the parse.
void BM_ClientDecodeBody(benchmark::State& state) {
    const Reply& r = reply(static_cast<int>(state.range(0)));
    Quiet quiet;
    for (auto _ : state) {
        const std::string text = ServerCommunication::decodeReplyBody(kKey, r.body.data(), r.body.size());
        benchmark::DoNotOptimize(text.size());
    }
    label(state, r);
}
BENCHMARK(BM_ClientDecodeBody)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The parse's share alone: the JSON converter into variants.
void BM_ClientParse(benchmark::State& state) {
    const Reply& r = reply(static_cast<int>(state.range(0)));
    Quiet quiet;
    for (auto _ : state) {
        engine::VariantMap map = JsonConverter::getInstance()->convertToValueMap(r.text.c_str());
        benchmark::DoNotOptimize(map.size());
    }
    label(state, r);
}
BENCHMARK(BM_ClientParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpenSslAes128EcbDecrypt(benchmark::State& state) {
    const Reply& r = reply(static_cast<int>(state.range(0)));
    std::vector<unsigned char> out(r.body.size());
    const auto* key = reinterpret_cast<const unsigned char*>(kKey);
    for (auto _ : state) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr);
        EVP_CIPHER_CTX_set_padding(context, 0);
        int written = 0;
        EVP_DecryptUpdate(context, out.data(), &written,
                          reinterpret_cast<const unsigned char*>(r.body.data()),
                          static_cast<int>(r.body.size()));
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(written);
    }
    label(state, r);
}
BENCHMARK(BM_OpenSslAes128EcbDecrypt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ZlibInflate(benchmark::State& state) {
    const Reply& r = reply(static_cast<int>(state.range(0)));
    std::vector<unsigned char> out(r.text.size() + 64);
    for (auto _ : state) {
        z_stream stream{};
        inflateInit2(&stream, 15 + 16);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(r.gzip.data()));
        stream.avail_in = static_cast<uInt>(r.gzip.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        inflateEnd(&stream);
        benchmark::DoNotOptimize(status);
    }
    label(state, r);
}
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonParse(benchmark::State& state) {
    const Reply& r = reply(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(r.text.c_str());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    label(state, r);
}
BENCHMARK(BM_RapidJsonParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
