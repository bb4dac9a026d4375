#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace leaderboard::testing {

// A redis-server of the test's own on a free loopback port, with persistence off, stopped when
// the object goes. Restart() stops it and starts it again on the same port (empty).
class RedisProcess {
public:
    // True when a redis-server program is on the PATH.
    static bool Available();
    // True when the suite runs in CI, where a missing redis-server is a failure, not a skip.
    static bool RequiredByCi();
    // A loopback port nothing listens on right now.
    static int FreePort();

    // `extraArgs` go to redis-server after the test's own (e.g. "--cluster-enabled", "yes").
    explicit RedisProcess(std::vector<std::string> extraArgs = {});
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    // Starts the server and waits until it answers PING; false (with the reason) when it does not.
    bool Start(std::string& error);
    void Stop();
    bool Restart(std::string& error);
    // Deletes every key (between tests).
    bool FlushAll();
    // Runs one command (hiredis format, no arguments substituted) and answers its text, its number
    // as text, or "" when there is no such reply.
    std::string Query(const std::string& command);
    int Port() const { return port; }

private:
    pid_t pid = -1;
    int port = 0;
    std::vector<std::string> extraArgs;
};

}  // namespace leaderboard::testing
