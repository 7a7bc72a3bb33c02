#pragma once
// The loopback game server: the game API (POST /tarvessa/api/<Command>, and the review path
// /apple_tarvessa/api/<Command>), the account service (GET /gamekxapi/...) and a control endpoint for
// faults (POST /control/fault with a fault's text form, POST /control/clear), on 127.0.0.1 only. Tests
// make one, start() it, point the game at baseUrl() and stop() it (the destructor stops it too). Every
// member may be called from any thread once start() has returned.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/AccountService.h"
#include "server/Fault.h"
#include "server/GameApi.h"
#include "server/GameState.h"
#include "server/LoopbackServerConnections.h"
#include "server/MasterData.h"
#include "server/RequestJournal.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace loopback {

struct LoopbackServerOptions {
    std::string configPath = "config/tarvessa.json";  // the settings file with "gameServerKey"
    std::string key;                                  // when set, used instead of the settings file's key
    std::string assetsDir;     // master data from <assetsDir>/master/*.json; none when empty
    std::string accountsFile;  // accounts kept in this JSON file; in memory only when empty
    size_t accountsFileBytes = AccountStore::kMaxFileBytes;  // the file's bound, for writing and reading
    // Tests: while set, every write to the accounts file and its journal fails as on a full disk.
    std::shared_ptr<std::atomic<bool>> diskFull;
    // The journal's size that starts a rewrite of the file (once the journal is larger than the file too).
    uint64_t journalCompactBytes = AccountStoreJournal::kCompactBytes;
    // Tests: called at each step of a rewrite, on the rewriting thread.
    AccountStoreJournal::RewriteHook rewriteHook;
    int port = 0;  // 0: the system picks a free port
    std::vector<NamedFault> faults;
    bool review = false;
};

class LoopbackServer {
public:
    static constexpr size_t kMaxRequestBytes = GameApi::kMaxBodyBytes;
    // Requests run at once. Requests are read on the library's polling thread, not on a worker, so a client
    // that sends slowly holds no worker.
    static constexpr size_t kWorkers = 32;
    // Connections open at once, and from one peer. Every client of this server is on 127.0.0.1, so the
    // peer bound is what one host may hold: room for many times the 50 clients of a busy test beside 256
    // slow senders that reconnect as fast as they are cut off (each holds its socket up to the reading
    // deadline), and still short of the whole, which the listen queue backs.
    static constexpr unsigned kMaxConnections = 4096;
    static constexpr unsigned kMaxConnectionsPerPeer = 2048;
    static constexpr int kListenBacklog = 1024;
    // A connection that sends or takes nothing this long is closed (the library's time-out, in seconds).
    static constexpr int kReadTimeoutMs = 1000;
    // However it trickles, a request is read within this much time from its connection's accept (or from
    // the reply before it on the same connection), or its connection is shut down (ConnectionDeadlines);
    // a reply is taken within kWriteTimeoutMs. Checked this often.
    static constexpr int kRequestDeadlineMs = 3000;
    static constexpr int kWriteTimeoutMs = 2000;
    static constexpr int kDeadlineWatchMs = 100;

    explicit LoopbackServer(LoopbackServerOptions options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Reads the settings, the master data and the accounts file, binds and starts serving. False, with
    // the reason in error, when any of them fails; nothing is served then.
    bool start(std::string* error = nullptr);
    // False when the accounts could not be written into their file (every change answered as kept is
    // still in the journal then, and the next start reads it).
    bool stop();
    bool running() const { return daemon_ != nullptr; }

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }  // the game's gameServerHost
    std::string baseUrl() const { return "http://" + host() + "/tarvessa/api/"; }
    std::string accountServiceUrl() const { return "http://" + host(); }
    const std::string& key() const { return key_; }
    const MasterData& masterData() const { return master_; }
    // Problems met while loading the master data (tables left out).
    const std::vector<std::string>& warnings() const { return master_.problems(); }

    // Faults per command ("*" for every game-API command); a set fault replaces an earlier one of the same
    // command. An account-service endpoint is named by its path ("/gamekxapi/common2/chkToken.php"): its
    // faults are the HTTP status, a body that is not JSON (any spoiled body) or empty, a "Failure" reply
    // whose status is the result code, a delay and a dropped connection.
    void setFault(const std::string& command, const Fault& fault);
    void clearFault(const std::string& command);
    void clearFaults();

    // Every game-API request received, oldest first.
    std::vector<RequestRecord> requests() const;
    // Requests received so far, including those the journal no longer holds.
    size_t requestCount() const;
    // The requests from number `sequence` on that the journal still holds; *first numbers the first.
    std::vector<RequestRecord> requestsSince(size_t sequence, size_t* first) const;
    void clearRequests();

    void setReview(bool review);
    void setPolicyVersion(const std::string& version);
    void setNgWords(std::vector<std::string> words);
    // A fixed server time (seconds since 1970) for replies and rules; nullopt for the system clock.
    void setFixedTime(std::optional<int64_t> time);
    // Marks an account as linked with a set-top box (what the account service's link check reports).
    bool setStbLinked(int userId, bool linked);

    // Runs f on the accounts under the state lock (for tests that look at or prepare accounts).
    template <typename F>
    auto withAccounts(F&& f) {
        return state_.locked([&](GameState& s) { return f(s.store); });
    }

    // Connections shut down for overrunning their deadline so far.
    size_t overrunConnections() const { return deadlines_.overrun(); }

    struct Exchange;

private:
    // The library's callbacks.
    friend struct ServerCallbacks;
    // On the polling thread, in the order requests are read whole: notes a game-API request in the journal.
    void admit(Exchange& exchange);
    static ApiRequest apiRequest(const Exchange& exchange);
    // Runs on a worker: fills the exchange's reply.
    void answer(Exchange& exchange);
    void answerApi(Exchange& exchange);
    void answerService(Exchange& exchange);
    // Waits up to ms, or less when the server stops.
    void pause(int ms);

    LoopbackServerOptions options_;
    std::string key_;
    MasterData master_;
    GameState state_;
    std::unique_ptr<GameApi> api_;
    std::unique_ptr<AccountService> accountService_;
    MHD_Daemon* daemon_ = nullptr;
    std::unique_ptr<WorkerPool> workers_;
    ConnectionDeadlines deadlines_{std::chrono::milliseconds(kRequestDeadlineMs),
                                   std::chrono::milliseconds(kWriteTimeoutMs),
                                   std::chrono::milliseconds(kDeadlineWatchMs)};
    int port_ = 0;
    std::mutex dispatchMutex_;  // a request is handed to a worker under it, so stop() sees every one
    std::mutex stopMutex_;
    std::condition_variable stopCondition_;
    bool stopping_ = false;
};

}  // namespace loopback
