// arena-leaderboard: the game's leaderboard server. See the README ("Leaderboard server").
#include <csignal>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>

#include "server/HttpServer.h"
#include "server/LeaderboardService.h"
#include "server/RedisStore.h"
#include "server/ServerOptions.h"
#include "server/SqliteStore.h"

using namespace leaderboard;

namespace {

// Held while a line goes to std::cerr. Log is passed to both the service and the HTTP server, so
// calls may overlap.
std::mutex logMutex;

// Builds the UTC stamp in local buffers before taking the lock, so the lock covers just the write.
// gmtime_r fills the caller's struct, where gmtime would share one between threads.
void Log(const std::string& line) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(logMutex);
    std::cerr << stamp << ' ' << line << std::endl;
}

// A non-empty database path wins: the Redis address is not even split then. main expects a
// StoreError if opening fails.
std::unique_ptr<LeaderboardStore> OpenStore(const ServerOptions& options) {
    if (!options.dbPath.empty()) return std::make_unique<SqliteStore>(options.dbPath);
    std::string host;
    int port = 0;
    SplitHostPort(options.redisAddress, host, port);
    return std::make_unique<RedisStore>(host, port);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "arena-leaderboard: " << error << "\n" << kServerUsage;
        // Exit codes: 2 for a bad command line, 1 for a failure while running, 0 for help or a
        // normal end.
        return 2;
    }
    if (options->command == ServerOptions::Command::help) {
        std::cout << kServerUsage;
        return 0;
    }
    std::unique_ptr<LeaderboardStore> store;
    try {
        store = OpenStore(*options);
    } catch (const StoreError& e) {
        std::cerr << "arena-leaderboard: " << e.what() << "\n";
        return 1;
    }

    if (options->command == ServerOptions::Command::rollover) {
        int failures = 0;
        for (const auto& game : options->service.gameCodes) {
            // The try sits inside the loop, so if the second of three games fails, the third is
            // still rolled over and the exit code is 1.
            try {
                int64_t season = store->Rollover(game, options->board, options->prevBoard);
                std::cout << game << ": board " << options->board << " moved to " << options->prevBoard
                          << ", season " << season << " begins\n";
            } catch (const StoreError& e) {
                std::cerr << "arena-leaderboard: rollover of " << game << " failed: " << e.what() << "\n";
                ++failures;
            }
        }
        return failures ? 1 : 0;
    }

    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // Built from the store up; destruction runs in reverse, so the server goes before the service
    // and the store.
    LeaderboardService service(*store, options->service, Log);
    HttpServer server(service, options->http, Log);
    if (!server.Start(static_cast<uint16_t>(options->port), error)) {
        std::cerr << "arena-leaderboard: " << error << "\n";
        return 1;
    }
    Log("listening on " + options->http.bindAddress + ":" + std::to_string(server.Port()) + " with " +
        (options->dbPath.empty() ? "redis " + options->redisAddress : "sqlite " + options->dbPath));
    int signal = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives.
    sigwait(&stopSignals, &signal);
    Log("stopping");
    server.Stop();
    return 0;
}
