// The leaderboard server under load: a board of a million players on each store, 32 clients over
// loopback posting scores and reading ranks and pages. Prints posts a second and the median and
// 99th percentile latency of each read. Not run by the test suite (it takes minutes).
//
//   build/bench/leaderboard/bench_leaderboard [--players N] [--clients N] [--seconds S] [--store
//   sqlite|redis|both]
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/HttpServer.h"
#include "server/LeaderboardService.h"
#include "server/RedisStore.h"
#include "server/SqliteStore.h"
#include "tests/server/RedisProcess.h"

using namespace leaderboard;
using Clock = std::chrono::steady_clock;

namespace {

// Seeds a leaderboard store with random scores, serves it over HTTP and times client threads
// posting to it, one store after the other. main reads the options and opens the stores; Measure
// seeds and serves one store and runs three request phases against it. Run merges and sorts the
// latencies of its threads, and Report prints them through Percentile. PlayerId ties the phases
// together: a number gives the same key when seeding and when requesting, so requests name players
// already on the board. The read phases see the board as the score posts left it.
struct Options {
    int64_t players = 1000000;
    int clients = 32;
    // Length of one request phase, so the three phases take about 15 seconds a store at this
    // default, besides the seeding.
    double seconds = 5;
    std::string store = "both";
    unsigned threads = 8;  // the server's polling threads
};

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with '=' for digits that
// have no input byte. "P7" gives the digits 20, 3 and 28 and one pad: "UDc=".
std::string Base64(const std::string& bytes) {
    static constexpr char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise
        // spread ones into the high bits and push the first index past the table.
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
        out += kTable[v >> 18];
        out += kTable[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kTable[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kTable[v & 63] : '=';
    }
    return out;
}

// Player n's full user key: a 10-character base-34 key, a country, the Base64 nickname "P<n>".
std::string PlayerId(int64_t n) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";
    std::string key(10, 'A');
    int64_t v = n;
    // Fills from the right, with 'A' as the zero digit: 0 stays ten 'A's and 35 becomes
    // "AAAAAAAABB". Keys stay distinct below 34 to the power 10.
    for (int i = 9; i >= 0 && v > 0; --i, v /= 34) key[i] = kDigits[v % 34];
    // The Base64 of 'P' and decimal digits holds no '+' or '/', so the key can go into a form body
    // without escaping.
    return key + "KR" + Base64("P" + std::to_string(n));
}

// Filled once per client thread, then merged into one. Failed requests are counted in requests and
// latenciesMs as well.
struct Figures {
    int64_t requests = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;
    int64_t failures = 0;
};

// `clients` threads send requests made by `make` for `seconds`, each over its own keep-alive connection.
template <typename Make>
Figures Run(uint16_t port, const Options& options, const std::string& path, Make make) {
    // Sized before the threads start and not resized after, so each thread can keep a reference to
    // its own entry and needs no lock.
    std::vector<Figures> perThread(static_cast<size_t>(options.clients));
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    auto start = Clock::now();
    for (int t = 0; t < options.clients; ++t) {
        // The index is captured by value because the loop goes on changing it. The references stay
        // valid because the threads are joined before Run returns.
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);  // as curl, the game's client, does
            // A fixed seed per thread (1 for thread 0, 7920 for thread 1) gives the threads
            // different request streams that repeat from run to run.
            std::mt19937_64 random(static_cast<uint64_t>(t) * 7919 + 1);
            Figures& mine = perThread[static_cast<size_t>(t)];
            while (!stop.load(std::memory_order_relaxed)) {
                // The body is built before the clock is read, so its cost stays out of the
                // latency, though it does lower the request rate.
                std::string body = make(random);
                auto before = Clock::now();
                auto reply = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
                auto after = Clock::now();
                // Fails on no reply, on a status other than 200, or on a body that does not begin
                // with "1&"; rfind from position 0 tests just the prefix.
                if (!reply || reply->status != 200 || reply->body.rfind("1&", 0) != 0) ++mine.failures;
                mine.latenciesMs.push_back(std::chrono::duration<double, std::milli>(after - before).count());
                ++mine.requests;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    // Threads look at this flag between requests, so those under way still finish. The elapsed
    // time is therefore taken after the joins and covers that tail.
    stop = true;
    for (auto& thread : threads) thread.join();
    Figures all;
    all.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& f : perThread) {
        all.requests += f.requests;
        all.failures += f.failures;
        all.latenciesMs.insert(all.latenciesMs.end(), f.latenciesMs.begin(), f.latenciesMs.end());
    }
    std::sort(all.latenciesMs.begin(), all.latenciesMs.end());
    return all;
}

// Takes the sample at or just below the wanted rank: for 200 samples and p = 0.99, 197.01 becomes
// index 197. The input must be sorted and p lie within 0 to 1; the empty check keeps size() - 1
// from wrapping round.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

void Report(const std::string& store, const std::string& what, const Figures& f) {
    std::printf("%-7s %-12s %9.0f req/s  median %7.3f ms  p99 %8.3f ms  (%lld requests, %lld failed)\n",
                store.c_str(), what.c_str(), static_cast<double>(f.requests) / f.seconds,
                Percentile(f.latenciesMs, 0.5), Percentile(f.latenciesMs, 0.99),
                static_cast<long long>(f.requests), static_cast<long long>(f.failures));
    std::fflush(stdout);
}

void Measure(const std::string& name, LeaderboardStore& store, const Options& options) {
    auto seedStart = Clock::now();
    // The fixed seed gives both stores the same starting scores.
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int64_t> scores(0, 1000000);
    std::vector<std::pair<std::string, int64_t>> batch;
    for (int64_t n = 0; n < options.players; ++n) {
        batch.emplace_back(PlayerId(n), scores(random));
        // Loads in batches of 20000, with a shorter last one: 45000 players go in as 20000, 20000
        // and 5000. This bounds the memory held by the batch.
        if (batch.size() == 20000 || n + 1 == options.players) {
            store.LoadScores("arena", "bench", batch);
            batch.clear();
        }
    }
    std::printf("%-7s seeded %lld players in %.1f s\n", name.c_str(), static_cast<long long>(options.players),
                std::chrono::duration<double>(Clock::now() - seedStart).count());

    ServiceConfig config;
    // Must match the game code used in the seeding and in the request bodies below.
    config.gameCodes = {"arena"};
    LeaderboardService service(store, config, [](const std::string& line) { std::cerr << line << "\n"; });
    HttpLimits limits;
    limits.bindAddress = "127.0.0.1";
    limits.ratePerSecond = 0;
    limits.threads = options.threads;
    // The clients all connect from the loopback address, so the limit per address has to leave
    // room for all of them: 32 clients give 64.
    limits.connectionsPerAddress = static_cast<unsigned>(options.clients) * 2;
    HttpServer server(service, limits, [](const std::string& line) { std::cerr << line << "\n"; });
    std::string error;
    // Port 0 lets the system pick a free port, which the clients get from Port().
    if (!server.Start(0, error)) {
        std::cerr << error << "\n";
        return;
    }
    int64_t players = options.players;
    auto player = [players](std::mt19937_64& r) {
        // Both ends of the range are included, hence players - 1; a number past it would name a
        // player who was not seeded.
        return PlayerId(std::uniform_int_distribution<int64_t>(0, players - 1)(r));
    };
    Report(name, "sendscore", Run(server.Port(), options, "/sendscore", [&](std::mt19937_64& r) {
               return "gameCode=arena&boardName=bench&userID=" + player(r) +
                      "&score=" + std::to_string(std::uniform_int_distribution<int64_t>(0, 1000000)(r));
           }));
    Report(name, "getmyrank", Run(server.Port(), options, "/getmyrank", [&](std::mt19937_64& r) {
               return "gameCode=arena&boardName=bench&userID=" + player(r);
           }));
    Report(name, "getrankpage", Run(server.Port(), options, "/getrankpage", [&](std::mt19937_64& r) {
               return "gameCode=arena&boardName=bench&userID=" + player(r) +
                      "&page=" + std::to_string(std::uniform_int_distribution<int>(0, 9)(r));
           }));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        // tools/bench.sh hands Google Benchmark's options to every bench; they mean nothing here.
        if (name.rfind("--benchmark", 0) == 0) {
            // Undoes half of the loop's step of two, since such an option is a single argument: at
            // 3, i goes to 2 and then to 4.
            --i;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << name << " needs a value\n";
            return 2;
        }
        std::string value = argv[i + 1];
        // The lower bounds keep the run meaningful; with no players the range 0 to players - 1
        // would be invalid.
        if (name == "--players")
            options.players = std::max<int64_t>(1, std::stoll(value));
        else if (name == "--clients")
            options.clients = std::max(1, std::stoi(value));
        else if (name == "--seconds")
            options.seconds = std::max(0.5, std::stod(value));
        else if (name == "--threads")
            options.threads = static_cast<unsigned>(std::max(1, std::stoi(value)));
        else if (name == "--store")
            options.store = value;
        else {
            std::cerr << "unknown option " << name << "\n";
            return 2;
        }
    }
    std::printf("%lld players, %d clients, %u server threads, %.1f s a phase\n",
                static_cast<long long>(options.players), options.clients, options.threads, options.seconds);
    if (options.store == "sqlite" || options.store == "both") {
        auto path =
            std::filesystem::temp_directory_path() / ("arena-leaderboard-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        {
            // The inner block destroys the store before its folder is removed.
            SqliteStore store((path / "board.db").string());
            Measure("sqlite", store, options);
        }
        std::filesystem::remove_all(path);
    }
    if (options.store == "redis" || options.store == "both") {
        // A missing redis-server counts as a skip and returns 0, while one that fails to start
        // returns 1.
        if (!leaderboard::testing::RedisProcess::Available()) {
            std::printf("redis   skipped: redis-server is not installed\n");
            return 0;
        }
        leaderboard::testing::RedisProcess redis;
        std::string error;
        if (!redis.Start(error)) {
            std::cerr << error << "\n";
            return 1;
        }
        // Declared after the server process object, so it is destroyed first.
        RedisStore store("127.0.0.1", redis.Port());
        Measure("redis", store, options);
    }
    return 0;
}
