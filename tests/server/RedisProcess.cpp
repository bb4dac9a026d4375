/*
 * Runs a redis-server child process for tests and talks to it through short-lived hiredis
 * connections. The constructor only picks a port; Start forks the server and polls it with PING
 * until it answers, exits or runs out of time. The pid field holds the state: above zero there is
 * a child to stop, and -1 means there is none. Stop kills and reaps the child, and the destructor
 * calls it, so a server does not outlive its object.
 */
#include "tests/server/RedisProcess.h"

#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace leaderboard::testing {

namespace {

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back. The
// socket is closed so that a server can bind the port itself. The result is 0 when bind or
// getsockname fails.
int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool Ping(int port) {
    timeval tv{0, 200000};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
    bool ok = false;
    if (c && !c->err) {
        auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"));
        // PONG arrives as a status reply. An error reply, such as the one Redis gives while it is
        // loading data, therefore counts as not ready yet.
        ok = reply && reply->type == REDIS_REPLY_STATUS;
        if (reply) freeReplyObject(reply);
    }
    if (c) redisFree(c);
    return ok;
}

}  // namespace

bool RedisProcess::Available() {
    return std::system("command -v redis-server >/dev/null 2>&1") == 0;
}

int RedisProcess::FreePort() {
    return FreeLoopbackPort();
}

// Opens a new connection for each call. The command is itself the hiredis format string, so it
// must not contain a bare '%'. Error, nil and array replies give "", the same as a failed
// connection.
std::string RedisProcess::Query(const std::string& command) {
    timeval tv{1, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
    std::string out;
    if (c && !c->err) {
        auto* reply = static_cast<redisReply*>(redisCommand(c, command.c_str()));
        if (reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS))
            out.assign(reply->str, reply->len);
        if (reply && reply->type == REDIS_REPLY_INTEGER) out = std::to_string(reply->integer);
        if (reply) freeReplyObject(reply);
    }
    if (c) redisFree(c);
    return out;
}

bool RedisProcess::RequiredByCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

// The port is fixed for the life of the object, which is why Restart comes back on the same one.
RedisProcess::RedisProcess(std::vector<std::string> extra)
    : port(FreeLoopbackPort()), extraArgs(std::move(extra)) {}

RedisProcess::~RedisProcess() {
    Stop();
}

bool RedisProcess::Start(std::string& error) {
    // A server that was already started is kept, so a fixture can call this before each test.
    if (pid > 0) return true;
    std::string portText = std::to_string(port);
    // The argument list is made before fork: the child of a threaded process only calls exec.
    std::vector<std::string> args = {"redis-server", "--port",      portText, "--bind",
                                     "127.0.0.1",    "--save",      "",       "--appendonly",
                                     "no",           "--daemonize", "no"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change from here until exec.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execvp("redis-server", argv.data());
        // Reached only when exec fails. _exit leaves the parent's copied stdio buffers and exit
        // handlers alone.
        _exit(127);
    }
    if (pid < 0) {
        error = std::string("fork failed: ") + std::strerror(errno);
        return false;
    }
    // A loaded machine may take a while to start it: the wait is on the wall clock.
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < giveUp;) {
        if (Ping(port)) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // waitpid has reaped the child, so its id may be reused by the system; -1 keeps Stop
            // from killing a stranger.
            pid = -1;
            error = "redis-server exited at start (port " + portText + ")";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "redis-server did not answer PING on port " + portText;
    Stop();
    return false;
}

void RedisProcess::Stop() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    // Waiting removes the zombie and makes sure the old server is gone before Restart binds the
    // same port.
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool RedisProcess::Restart(std::string& error) {
    Stop();
    return Start(error);
}

bool RedisProcess::FlushAll() {
    timeval tv{1, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
    bool ok = false;
    if (c && !c->err) {
        auto* reply = static_cast<redisReply*>(redisCommand(c, "FLUSHALL"));
        ok = reply && reply->type == REDIS_REPLY_STATUS;
        if (reply) freeReplyObject(reply);
    }
    if (c) redisFree(c);
    return ok;
}

}  // namespace leaderboard::testing
