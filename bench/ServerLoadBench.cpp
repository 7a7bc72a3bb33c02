// The loopback server under many game clients at once, each on its own thread over HTTP on 127.0.0.1: a
// client makes its account and then plays the steady mix of a session after its first download (status,
// items, the world, harvest and event checks, tutorial marks, a master table, a run started and ended,
// an item bought, a name change: five of every twelve requests change the account). Paired round by round:
// ours keeps the accounts in a file (journal), theirs in memory only.
//
// Counters: ratio (time of the file's round over memory's), file_rps / memory_rps (requests a second, the
// medians of the rounds), file_p99_ms / memory_p99_ms (99th percentile of one request's time).
// Rows: /0 the mix alone; /1 against a store of 3,000 accounts with a look at random users (GetRandomUser)
// in every cycle; /2 with 256 slow senders beside the clients, each trickling a request a byte every half
// second and connecting again whenever the server cuts it off.
// BM_ServerSoak: rounds of sessions of the same 50 players against one server with the accounts file;
// rss_mb after the first and the last round and the peak, to see the resident size level off.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Paired.h"
#include "net/BodyCipher.h"
#include "net/GZipCodec.h"
#include "server/LoopbackServer.h"
#include "server/LoopbackServerHeaps.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kKey = "0123456789abcdef";
constexpr int kClients = 50;
constexpr int kCyclesPerClient = 4;  // 12 requests each, after the account is made

class Client {
public:
    explicit Client(int port) : http_("127.0.0.1", port) {
        http_.set_keep_alive(false);
        http_.set_read_timeout(30, 0);
    }

    // One request; its time goes into `times` (microseconds). False when no envelope came back.
    bool call(const std::string& command, const std::string& data, std::vector<double>& times,
              bool withSession = true) {
        std::string json = "{";
        if (!data.empty()) json += "\"data\":" + data + ",";
        if (withSession) json += "\"session_id\":\"" + session_ + "\",";
        json += "\"app_version\":\"1.2.2\"}";
        std::string body;
        BodyCipher::encrypt(kKey, json, body);
        const auto start = Clock::now();
        auto response = http_.Post(("/tarvessa/api/" + command).c_str(), body, "application/octet-stream");
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!response || response->status != 200) return false;
        if (!withSession) {
            std::string plain, text;
            BodyCipher::decryptKeepPadding(kKey, response->body, plain);
            GZipCodec::Uncompress(plain, text);
            rapidjson::Document doc;
            doc.Parse(text.c_str());
            if (doc.IsObject() && doc.HasMember("result") && doc["result"].IsObject() &&
                doc["result"].HasMember("info") && doc["result"]["info"].HasMember("session_id"))
                session_ = doc["result"]["info"]["session_id"].GetString();
        }
        return true;
    }

private:
    httplib::Client http_;
    std::string session_;
};

struct Outcome {
    double seconds = 0;
    size_t requests = 0;
    size_t failures = 0;
    double p99Ms = 0;
};

// Every client's session, all at once: `round` names the accounts (token-<round>-<client>), made afresh or
// logged into again.
Outcome playMix(int port, int round, bool fresh = true, bool randomUsers = false) {
    std::vector<std::vector<double>> times(kClients);
    std::vector<size_t> failures(kClients, 0);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int n = 0; n < kClients; ++n) {
        threads.emplace_back([&, n] {
            Client client(port);
            std::vector<double>& t = times[n];
            const std::string id = std::to_string(round) + "-" + std::to_string(n);
            auto call = [&](const char* command, const std::string& data, bool withSession = true) {
                if (!client.call(command, data, t, withSession)) ++failures[n];
            };
            if (fresh) {
                call(
                    "CreateUser",
                    R"({"user_name":"load","giant_name":"g","user_gender":0,"system_info":{"token":"token-)" +
                        id + R"("}})",
                    false);
            } else {
                call("Login", R"({"system_info":{"token":"token-)" + id + R"("}})", false);
            }
            for (int cycle = 0; cycle < kCyclesPerClient; ++cycle) {
                call("GetPlayerStatus", "");
                call("GetItemList", "");
                call("GetUserWorld", R"({"town_id":0})");
                call("CheckHarvest", "");
                call("GetEvent", "");
                call("SetWordTutorial", R"({"tutorial_id":)" + std::to_string(cycle + 1) + "}");
                call("GetMasterData", R"({"master_data_name":"item"})");
                call("StartQuest", R"({"stage":0,"floor":0,"assistant_user_id":0,"pattern_no":0})");
                call("GetQuestResult",
                     R"({"stage":0,"floor":0,"exp":10,"gold":100,"treasure_box":"","animal_capsule":"",)"
                     R"("plant_capsule":"","stb":0})");
                call("BuyItem", R"({"shop_id":2,"buy_count":1})");
                call("ChangeUserName", R"({"user_name":"load)" + std::to_string(cycle) + "\"}");
                call("GetCustomizeGiant", "");
                if (randomUsers) call("GetRandomUser", R"({"user_num":10})");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    Outcome out;
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (int n = 0; n < kClients; ++n) {
        all.insert(all.end(), times[n].begin(), times[n].end());
        out.failures += failures[n];
    }
    out.requests = all.size();
    std::sort(all.begin(), all.end());
    if (!all.empty()) out.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)] / 1000.0;
    return out;
}

class ServerRig {
public:
    explicit ServerRig(bool withFile) {
        loopback::LoopbackServerOptions options;
        options.key = kKey;
        options.assetsDir = std::string(TARVESSA_SOURCE_DIR) + "/assets";
        if (withFile) {
            std::string pattern = (fs::temp_directory_path() / "tarvessa-bench-XXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
            options.accountsFile = (fs::path(folder_) / "accounts.json").string();
        }
        server_ = std::make_unique<loopback::LoopbackServer>(options);
        std::string error;
        if (!server_->start(&error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
    }
    ~ServerRig() {
        server_.reset();
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    int port() const { return server_->port(); }
    loopback::LoopbackServer& server() { return *server_; }

private:
    std::string folder_;
    std::unique_ptr<loopback::LoopbackServer> server_;
};

// Slow senders on 127.0.0.1 for as long as it lives (see the rows above).
class SlowSenders {
public:
    SlowSenders(int port, size_t count) : port_(port), fds_(count, -1) {
        thread_ = std::thread([this] { run(); });
    }
    ~SlowSenders() {
        done_ = true;
        thread_.join();
        for (int fd : fds_) {
            if (fd >= 0) ::close(fd);
        }
    }

private:
    int connectTo() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0) ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    }
    void run() {
        static constexpr char kHead[] =
            "POST /tarvessa/api/GetPlayerStatus HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 64\r\n\r\n";
        std::vector<size_t> sent(fds_.size(), 0);
        while (!done_) {
            for (size_t i = 0; i < fds_.size(); ++i) {
                char buffer[256];
                pollfd p{fds_[i], POLLIN, 0};
                if (fds_[i] >= 0 && ::poll(&p, 1, 0) > 0 &&
                    ::recv(fds_[i], buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
                    ::close(fds_[i]);
                    fds_[i] = -1;
                }
                if (fds_[i] < 0) {
                    fds_[i] = connectTo();
                    sent[i] = 0;
                }
                if (sent[i] + 1 < sizeof kHead - 1 &&
                    ::send(fds_[i], kHead + sent[i], 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                    ++sent[i];
            }
            for (int waited = 0; waited < 500 && !done_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const int port_;
    std::vector<int> fds_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Fills the store with `count` accounts and has one change recorded, so the rounds start from a store of
// that size with its journal caught up.
void seedAccounts(ServerRig& rig, int count) {
    rig.server().withAccounts([&](loopback::AccountStore& store) {
        for (int n = 0; n < count; ++n) {
            if (loopback::Account* account = store.create()) account->name = "seed";
        }
    });
    std::vector<double> ignored;
    Client(rig.port())
        .call("CreateUser",
              R"({"user_name":"seed","giant_name":"g","user_gender":0,"system_info":{"token":"seed"}})",
              ignored, false);
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_ServerPlayMix(benchmark::State& state) {
    loopback::shareHeaps();  // as tarvessa-server does
    const int row = static_cast<int>(state.range(0));
    ServerRig withFile(true), inMemory(false);
    if (row == 1) {
        seedAccounts(withFile, 3000);
        seedAccounts(inMemory, 3000);
    }
    int round = 0;
    std::vector<double> fileRps, memoryRps, fileP99, memoryP99;
    size_t failures = 0;
    auto side = [&](ServerRig& rig, std::vector<double>& rps, std::vector<double>& p99) {
        std::unique_ptr<SlowSenders> slow;
        if (row == 2) {
            slow = std::make_unique<SlowSenders>(rig.port(), 256);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // connected and trickling
        }
        const Outcome out = playMix(rig.port(), round++, true, row == 1);
        rps.push_back(static_cast<double>(out.requests) / out.seconds);
        p99.push_back(out.p99Ms);
        failures += out.failures;
        rig.server().clearRequests();
    };
    bench::runPaired(
        state, [&] { side(withFile, fileRps, fileP99); }, [&] { side(inMemory, memoryRps, memoryP99); });
    state.counters["file_rps"] = bench::medianOf(fileRps);
    state.counters["memory_rps"] = bench::medianOf(memoryRps);
    state.counters["file_p99_ms"] = bench::medianOf(fileP99);
    state.counters["memory_p99_ms"] = bench::medianOf(memoryP99);
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_ServerPlayMix)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

void BM_ServerSoak(benchmark::State& state) {
    loopback::shareHeaps();
    ServerRig rig(true);
    const int rounds = static_cast<int>(state.range(0));
    double first = 0, peak = 0, last = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // The same 50 players come back every round, as a soak's clients do.
            playMix(rig.port(), 1000, round == 0);
            last = residentMb();
            if (round == 0) first = last;
            peak = std::max(peak, last);
        }
    }
    state.counters["rss_first_mb"] = first;
    state.counters["rss_last_mb"] = last;
    state.counters["rss_peak_mb"] = peak;
}
BENCHMARK(BM_ServerSoak)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
