#pragma once
// The game API's transport: a worker thread takes finished requests off a queue in order, encrypts each
// JSON text (AES-128-ECB, PKCS#7 by hand) and posts it through the engine's HTTP client; the completion,
// on the main thread, decrypts and gunzips the reply, parses it and hands it to ServerApiCalls with the
// number the request was sent under, so replies completing out of order are merged in sending order.
// A reply that decodes to nothing is requested again only for a command that reads (ServerCommands); a
// command that may change the account ends as a failed exchange, since the server may have applied it.
//
// Order on the wire: a command that may change the account holds back every request queued after it
// until its exchange has completed (its completion has run: answered, refused, failed, timed out or given
// up after resends, or dropped unrun), so no later request can be handled by the server before it and
// read the account as it was. Each exchange ends at the latest at its deadline (the settings'
// exchangeTimeoutSeconds, counted from its start, however slowly the reply comes), so a hold lasts no
// longer. After a client time-out the hold is released although the server may still be applying the
// change: what follows may read the account before it, so a screen that paid settles the outcome from the
// record read afterwards, not from the timed-out reply. Reads go out without waiting for replies: reads
// queued one after another travel together, and so does a changing command with the reads before it that are
// still out (their replies never overwrite its record: merged in sending order). One at a time
// (setOneAtATime) holds back behind every request.
//
// A singleton created on first use and never destroyed while the game runs (destroyInstance is for tests).
// download, the completion and the counters belong to the main thread; the codec helpers are stateless.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

namespace engine {
class HttpClient;
class HttpRequest;
class HttpResponse;
}  // namespace engine

class ServerCommunication {
public:
    // Resends of one read whose reply decodes to nothing, before it counts as a failed exchange.
    static constexpr int kMaxResends = 3;
    // The status recorded for an exchange that did not succeed, whose resends ran out, or whose reply to a
    // changing command did not decode.
    static constexpr int kFailedExchangeStatus = 404;

    // One queued request. The User-Agent line is made when the command is sent, on the main thread, from
    // the game-API client's application version, so the worker never reads the client's state.
    struct DownloadApiCallUtil {
        std::string json;
        std::string url;
        std::string userAgent;
        uint64_t sequence = 0;    // the client's sending number, handed back with the reply
        bool repeatable = false;  // the command only reads: safe to send again
    };

    static ServerCommunication* getInstance();
    // Tests only, with nothing queued or in flight: ends the worker and drops the transport; completions
    // still on their way are ignored. The next getInstance() starts afresh.
    static void destroyInstance();

    // Main thread. Counts the request as held and queues it for the worker; returns at once. The reply
    // reaches ServerApiCalls::inputResponseDatas with sequence (0: unnumbered).
    void download(const std::string& url, const std::string& json, uint64_t sequence = 0);
    // Requests handed over (sends and resends) whose completion has not yet run.
    int32_t getDownLoadQueNum() const { return downLoadQueNum; }
    // Nothing to drop: the queue empties itself. Kept because the client's reset calls it.
    void resetDownLoadQue() {}

    // On: the worker sends a request only once the one before it has completed (its completion has run),
    // so requests queued together reach the server, and their replies the game, in the order they were
    // queued. For the host's roads, which must play the same way every time; off by default, when reads
    // go out without waiting for replies and only a changing command holds back what follows it.
    // Main thread.
    static void setOneAtATime(bool on);
    static bool getOneAtATime() { return oneAtATime; }

    // A new random RFC 4122 version 4 identifier, 36 characters, lowercase.
    static std::string createUUID();

    // --- The wire codec (stateless; any thread) --------------------------------------------------------
    // The data padded with PKCS#7 to a multiple of 16 bytes (1 to 16 bytes of value n appended).
    static std::string paddingPKCS7(const char* data, size_t length);
    // Pads, then encrypts exactly the padded length; out has the padded length (empty for a bad key).
    static void encryptAES128(const std::string& key, const char* data, size_t length, std::string& out);
    // Decrypts the whole 16-byte blocks, padding kept; a trailing partial block is dropped.
    static void decryptAES128(const std::string& key, const char* data, size_t length, std::string& out);
    // Inflates the first gzip member of in (what follows it is ignored), up to GZipCodec::kMaxOutputBytes.
    static void unGZip(const std::string& in, std::string& out);
    // A reply body as the completion reads it: decrypted whole, then gunzipped. Empty when it decodes to
    // nothing (wrong key, not gzip, empty body or an empty member).
    static std::string decodeReplyBody(const std::string& key, const char* data, size_t length);

    ~ServerCommunication();
    ServerCommunication(const ServerCommunication&) = delete;
    ServerCommunication& operator=(const ServerCommunication&) = delete;

private:
    // What the worker waits on while a sent request holds back the queue: the exchange it waits for. Shared
    // with every request's completion, which may outlive the transport.
    struct Hold {
        std::mutex mutex;
        std::condition_variable released;
        uint64_t open = 0;  // the exchange whose completion the worker waits for; 0 for none
        bool stopping = false;
    };

    ServerCommunication();

    void downloadThread();
    // exchange: the hold the request's completion releases; 0 when it holds nothing back.
    void getDataFromNetWork(DownloadApiCallUtil record, uint64_t exchange);
    void getDataFromNetWorkRetry(engine::HttpRequest* request);
    void callback(engine::HttpClient* client, engine::HttpResponse* response, uint64_t sequence,
                  bool repeatable, uint64_t exchange);
    // The reply text, or nothing when the reply was sent for again or given up as a failed exchange.
    std::optional<std::string> extractResultData(engine::HttpResponse* response, bool repeatable,
                                                 uint64_t exchange);
    void finishRequest(engine::HttpRequest* request, uint64_t exchange);

    // The worker waits until the exchange it holds for has completed (or the transport stops).
    void waitForCompletion(uint64_t exchange);
    // Releases the worker when it waits for this exchange; nothing for another one (or for 0).
    static void completeExchange(Hold& hold, uint64_t exchange);

    static ServerCommunication* _serverCommunication;
    static inline std::atomic<bool> oneAtATime{false};

    std::deque<std::unique_ptr<DownloadApiCallUtil>> downLoadQue;  // a null entry ends the worker
    std::mutex queueMutex;
    std::condition_variable queueCondition;
    const std::shared_ptr<Hold> hold_ = std::make_shared<Hold>();
    uint64_t exchangesHeld_ = 0;  // worker thread: the last exchange number given to a holding request
    std::thread workerThread;
    int32_t downLoadQueNum = 0;  // main thread
    // Resends made so far for each request in flight that has been sent again (main thread).
    std::unordered_map<const engine::HttpRequest*, int> resends_;
};
