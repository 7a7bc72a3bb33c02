// The game server's reply road on arbitrary bytes: decrypt (whole blocks, padding kept), gunzip, parse, and
// the envelope read into a fresh game-API client. The bytes go in three ways, so every stage sees them raw:
// as the reply body itself, as the plaintext behind the cipher (the gzip reader sees them), and as the text
// behind gzip and cipher (the JSON and envelope readers see them).
// Limits: inflation stops at GZipCodec::kMaxOutputBytes (64 MB), so a gzip bomb costs at most that much; the
// JSON reader refuses texts above JsonConverter::kMaxInputBytes (32 MB) and deeper than kMaxDepth. The seeds
// inflate to 256 KB at most: a bomb up to the cap (the transport's tests hold one) costs tens of
// milliseconds an input, which kept the fuzzer near 70 inputs a second.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "Util/JsonConverter.h"
#include "engine/base/Log.h"
#include "net/BodyCipher.h"
#include "net/GZipCodec.h"
#include "net/ServerApiCalls.h"
#include "net/ServerCommunication.h"

namespace {

constexpr const char* kKey = "fuzzKey0fuzzKey0";

void readReply(const std::string& body) {
    std::string text = ServerCommunication::decodeReplyBody(kKey, body.data(), body.size());
    if (text.size() > GZipCodec::kMaxOutputBytes) std::abort();
    // Given up to the reader, as the transport gives it.
    const engine::VariantMap reply = JsonConverter::getInstance()->convertToValueMap(std::move(text));

    ServerApiCalls::destroyInstance();
    ServerApiCalls* api = ServerApiCalls::getInstance();
    api->inputResponseDatas(reply);
    // Every reply is handled exactly once, and an error reply never reads as a result.
    if (api->getWorkingCount() != -1) std::abort();
    if (api->connectResultData.size() > 1) std::abort();
    if (!api->connectResultData.empty() && api->isResultReady) std::abort();
    if (api->connectResultData.empty() && api->apiResultCode != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogQuiet(true);
        return true;
    }();
    (void)quiet;
    const std::string input = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();

    readReply(input);

    std::string behindCipher;
    BodyCipher::encrypt(kKey, input, behindCipher);
    readReply(behindCipher);

    std::string gz;
    GZipCodec::Compress(input, gz, 1);
    std::string behindGzip;
    BodyCipher::encrypt(kKey, gz, behindGzip);
    readReply(behindGzip);
    return 0;
}
