#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/LeaderboardService.h"
#include "server/RateLimiter.h"

struct MHD_Daemon;

namespace leaderboard {

struct HttpLimits {
    std::string bindAddress = "0.0.0.0";
    unsigned threads = 8;
    unsigned idleTimeoutSeconds = 10;  // a connection that sends nothing for this long is closed
    unsigned connectionsPerAddress = 32;
    unsigned maxConnections = 1024;
    size_t maxBody = 2048;
    double ratePerSecond = 20;  // per client address; 0 turns the limit off
    double rateBurst = 40;
    // Behind a load balancer every client shares the balancer's address: name the header it
    // writes the client's address into (e.g. "X-Forwarded-For") and the last address in it is the
    // one limited. Empty: the connection's own address. Only set this when the balancer is the
    // only way in, since a client can write the header too.
    std::string clientAddressHeader;
};

// The HTTP face of the service over libmicrohttpd: POST /<request> with a URL-encoded form.
// Connections are polled by a pool of threads, so idle or slow clients hold no thread; a client
// address is limited in connections, bytes and requests a second.
class HttpServer {
public:
    using Logger = std::function<void(const std::string&)>;

    HttpServer(LeaderboardService& service, HttpLimits limits, Logger log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Starts listening (port 0 picks a free one); false with the reason in `error` when it cannot.
    bool Start(uint16_t port, std::string& error);
    void Stop();
    uint16_t Port() const { return port; }

    struct Request;
    // Called by the daemon's threads; public only so the C callbacks can reach it.
    int OnRequest(void* connection, const char* url, const char* method, const char* upload,
                  size_t* uploadSize, void** state);

private:
    LeaderboardService& service;
    HttpLimits limits;
    Logger log;
    RateLimiter rateLimiter;
    MHD_Daemon* daemon = nullptr;
    uint16_t port = 0;
};

}  // namespace leaderboard
