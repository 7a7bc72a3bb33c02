#include "net/ServerCommunication.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "Util/JsonConverter.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/system/HttpClient.h"
#include "engine/system/HttpRequest.h"
#include "engine/system/HttpResponse.h"
#include "net/BodyCipher.h"
#include "net/GZipCodec.h"
#include "net/GameServerSettings.h"
#include "net/ServerApiCalls.h"
#include "net/ServerCommands.h"

ServerCommunication* ServerCommunication::_serverCommunication = nullptr;

namespace {

// The text size that the gzip trailer of a decrypted reply announces (the member ends where the PKCS#7
// padding kept after it begins), or 0 when the bytes do not end that way. It comes from the peer, so it
// only sizes a reservation and is capped by what inflating could ever produce from this input.
size_t announcedTextSize(const std::string& in) {
    constexpr size_t kGzipFramingBytes = 18;   // 10-byte header, 8-byte trailer
    constexpr size_t kMaxInflateRatio = 1032;  // deflate's best case
    if (in.size() < kGzipFramingBytes + 1) return 0;
    const size_t padding = static_cast<unsigned char>(in.back());
    if (padding == 0 || padding > BodyCipher::kBlockBytes || in.size() < kGzipFramingBytes + padding)
        return 0;
    const auto* isize = reinterpret_cast<const unsigned char*>(in.data()) + in.size() - padding - 4;
    const size_t announced = isize[0] | isize[1] << 8 | isize[2] << 16 | static_cast<size_t>(isize[3]) << 24;
    return std::min({announced, in.size() * kMaxInflateRatio, GZipCodec::kMaxOutputBytes});
}

}  // namespace

ServerCommunication* ServerCommunication::getInstance() {
    if (!_serverCommunication) _serverCommunication = new ServerCommunication();
    return _serverCommunication;
}

void ServerCommunication::destroyInstance() {
    delete _serverCommunication;
    _serverCommunication = nullptr;
}

ServerCommunication::ServerCommunication() : workerThread([this] { downloadThread(); }) {}

ServerCommunication::~ServerCommunication() {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        downLoadQue.push_back(nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(hold_->mutex);
        hold_->stopping = true;
    }
    queueCondition.notify_one();
    hold_->released.notify_all();
    workerThread.join();
}

void ServerCommunication::download(const std::string& url, const std::string& json, uint64_t sequence) {
    ++downLoadQueNum;
    auto record = std::make_unique<DownloadApiCallUtil>();
    record->json = json;
    record->url = url;
    record->sequence = sequence;
    record->repeatable = ServerCommands::isRead(ServerCommands::commandOfUrl(url));
    record->userAgent =
        "User-Agent: Tarvessa-mobile/" + ServerApiCalls::getInstance()->appVersion + " (Android)";
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        downLoadQue.push_back(std::move(record));
    }
    queueCondition.notify_one();
}

void ServerCommunication::downloadThread() {
    for (;;) {
        std::unique_ptr<DownloadApiCallUtil> record;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            queueCondition.wait(lock, [this] { return !downLoadQue.empty(); });
            record = std::move(downLoadQue.front());
            downLoadQue.pop_front();
        }
        if (!record) return;
        // A changing command may alter what any later request reads or does, so nothing queued after it
        // leaves before its exchange has completed; reads hold nothing back unless one at a time is on.
        const bool holds = oneAtATime || !record->repeatable;
        const uint64_t exchange = holds ? ++exchangesHeld_ : 0;
        if (holds) {
            std::lock_guard<std::mutex> lock(hold_->mutex);
            hold_->open = exchange;
        }
        getDataFromNetWork(std::move(*record), exchange);
        if (holds) waitForCompletion(exchange);
    }
}

void ServerCommunication::setOneAtATime(bool on) {
    oneAtATime = on;
}

void ServerCommunication::waitForCompletion(uint64_t exchange) {
    std::unique_lock<std::mutex> lock(hold_->mutex);
    hold_->released.wait(lock, [this, exchange] { return hold_->open != exchange || hold_->stopping; });
}

void ServerCommunication::completeExchange(Hold& hold, uint64_t exchange) {
    if (exchange == 0) return;
    {
        std::lock_guard<std::mutex> lock(hold.mutex);
        // A completion of an earlier request, or one that comes twice, leaves a later hold alone.
        if (hold.open != exchange) return;
        hold.open = 0;
    }
    hold.released.notify_all();
}

void ServerCommunication::getDataFromNetWork(DownloadApiCallUtil record, uint64_t exchange) {
    const std::string& url = record.url;
    engine::log("Start send requestData__url : %s", url.c_str());
    const std::vector<std::string> headers = {"Content-Type: application/octet-stream",
                                              std::move(record.userAgent)};
    std::string body;
    encryptAES128(GameServerSettings::getInstance().getGameServerKey(), record.json.data(),
                  record.json.size(), body);

    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setUrl(url);
    // Counted from the exchange's start, so a reply that trickles in holds what waits behind it no longer.
    request->setTimeoutForExchange(GameServerSettings::getInstance().getExchangeTimeoutSeconds());
    // The hold goes with the request at the latest: a completion that never runs (its task dropped unrun,
    // the transport gone) must not keep the queue waiting for ever.
    std::shared_ptr<void> release;
    if (exchange != 0) {
        release = std::shared_ptr<void>(
            nullptr, [hold = hold_, exchange](void*) { completeExchange(*hold, exchange); });
    }
    request->setResponseCallback(
        [sequence = record.sequence, repeatable = record.repeatable, exchange, release = std::move(release)](
            engine::HttpClient* client, engine::HttpResponse* response) {
            // A transport dropped by a test leaves its late completions unheard.
            if (_serverCommunication)
                _serverCommunication->callback(client, response, sequence, repeatable, exchange);
        });
    request->setRequestData(body.data(), body.size());
    request->setHeaders(headers);
    engine::HttpClient::getInstance()->send(request);
    // Reference counts belong to the main thread, where the completion also releases: give ours up there.
    std::shared_ptr<engine::HttpRequest> own(request, [](engine::HttpRequest* r) { r->release(); });
    engine::MainThreadQueue::getInstance().post([own] {});

    engine::log("End send requestData__url : %s", url.c_str());
}

void ServerCommunication::getDataFromNetWorkRetry(engine::HttpRequest* request) {
    engine::HttpClient::getInstance()->send(request);
}

void ServerCommunication::callback(engine::HttpClient*, engine::HttpResponse* response, uint64_t sequence,
                                   bool repeatable, uint64_t exchange) {
    engine::log("serves callback");
    --downLoadQueNum;
    engine::HttpRequest* request = response->getHttpRequest();
    const long status = response->getResponseCode();
    if (status != 200) {
        engine::log("Http error HTTPresponseCode = %d", static_cast<int>(status));
        finishRequest(request, exchange);
        ServerApiCalls::getInstance()->inputExchangeFailure(static_cast<int>(status));
        return;
    }
    if (!response->isSucceed()) {
        finishRequest(request, exchange);
        ServerApiCalls::getInstance()->inputExchangeFailure(kFailedExchangeStatus);
        return;
    }
    std::optional<std::string> text = extractResultData(response, repeatable, exchange);
    if (!text) return;
    finishRequest(request, exchange);
    ServerApiCalls::getInstance()->inputResponseDatas(
        JsonConverter::getInstance()->convertToValueMap(std::move(*text)), sequence);
}

std::optional<std::string> ServerCommunication::extractResultData(engine::HttpResponse* response,
                                                                  bool repeatable, uint64_t exchange) {
    engine::log("~~~~~~~~~~~~~~~~~~~~~jsonData~~~~~~~~~~~~~~~~~~~~~~~~~~~");
    const std::vector<char>& body = response->getResponseData();
    std::string text =
        decodeReplyBody(GameServerSettings::getInstance().getGameServerKey(), body.data(), body.size());
    if (!text.empty()) return text;

    engine::HttpRequest* request = response->getHttpRequest();
    if (!repeatable) {
        // The server may have applied it: sending it again could charge or grant twice.
        engine::log("UnZipError on a changing command: not sent again.");
        finishRequest(request, exchange);
        ServerApiCalls::getInstance()->inputExchangeFailure(kFailedExchangeStatus);
        return std::nullopt;
    }
    int& resends = resends_[request];
    if (resends >= kMaxResends) {
        engine::log("UnZipError after %d resends: given up.", resends);
        finishRequest(request, exchange);
        ServerApiCalls::getInstance()->inputExchangeFailure(kFailedExchangeStatus);
        return std::nullopt;
    }
    ++resends;
    engine::log("UnZipError and retry.");
    ++downLoadQueNum;
    getDataFromNetWorkRetry(request);
    return std::nullopt;
}

void ServerCommunication::finishRequest(engine::HttpRequest* request, uint64_t exchange) {
    resends_.erase(request);
    completeExchange(*hold_, exchange);
}

std::string ServerCommunication::decodeReplyBody(const std::string& key, const char* data, size_t length) {
    std::string decrypted;
    decryptAES128(key, data, length, decrypted);
    std::string text;
    unGZip(decrypted, text);
    return text;
}

std::string ServerCommunication::paddingPKCS7(const char* data, size_t length) {
    return BodyCipher::padPkcs7(std::string_view(data, length));
}

void ServerCommunication::encryptAES128(const std::string& key, const char* data, size_t length,
                                        std::string& out) {
    engine::log("~~~~~Start encryptAES128~~~~~~~");
    BodyCipher::encryptBlocks(key, paddingPKCS7(data, length), out);
    engine::log("~~~~~End   encryptAES128~~~~~~~");
}

void ServerCommunication::decryptAES128(const std::string& key, const char* data, size_t length,
                                        std::string& out) {
    engine::log("~~~~~Start decryptAES128~~~~~~~");
    BodyCipher::decryptKeepPadding(key, std::string_view(data, length), out);
    engine::log("decLen = %d", static_cast<int>(out.size()));
    engine::log("dataLength = %d", static_cast<int>(length));
    engine::log("~~~~~end   decryptAES128~~~~~~~");
}

void ServerCommunication::unGZip(const std::string& in, std::string& out) {
    engine::log("~~~~~~~START unZip~~~~~~~~~~~~~~~~~~~~~~~~~~~");
    engine::log("data = %d", static_cast<int>(in.size()));
    engine::log("~~~~~~~decode unZip~~~~~~~~~~~~~~~~~~~~~~~~~~");
    // Room for the whole text up front, so it is inflated in one pass and not copied as it grows; and for
    // what the JSON reader adds when it reads the text in place.
    out.reserve(out.size() + announcedTextSize(in) + JsonConverter::kReadRoom);
    // Only whether anything came out matters: a member cut short still gives its text.
    GZipCodec::Uncompress(in, out);
    engine::log("unZipSize = %d", static_cast<int>(out.size()));
    engine::log("~~~~~~~End   unZip~~~~~~~~~~~~~~~~~~~~~~~~~~~");
}

std::string ServerCommunication::createUUID() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        std::random_device entropy;
        for (auto& byte : bytes) byte = static_cast<unsigned char>(entropy());
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 10
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}
