/*
 * Carries form posts from libmicrohttpd to the service and sends its replies back as plain text.
 * The daemon calls OnAccess several times for one request: first with the headers, then with the
 * pieces of the body, and last with no data. OnRequest tells the calls apart by the Request kept
 * in the daemon's state pointer, which OnCompleted frees. Refusals that need only the headers come
 * on the first call; the service is reached on the last. Several threads make these calls, so the
 * service and the logger must stand concurrent use.
 */
#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

namespace leaderboard {

struct HttpServer::Request {
    std::string body;
    bool tooLarge = false;
};

namespace {

MHD_Result Send(MHD_Connection* connection, int status, const std::string& body) {
    // The daemon copies the body because the caller's string may be gone before it has been sent.
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    // Queueing takes a reference of its own; this gives up ours, whether or not queueing worked.
    MHD_destroy_response(response);
    return result;
}

// Clients whose address cannot be read are all named "unknown" and so share one allowance in the
// rate limiter.
std::string ClientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "unknown";
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* addr = info->client_addr;
    if (addr->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
    } else if (addr->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
    } else {
        return "unknown";
    }
    return text;
}

// The last entry of a comma-separated header, the one the nearest proxy added.
std::string LastListed(std::string_view header) {
    size_t comma = header.rfind(',');
    std::string_view last = comma == std::string_view::npos ? header : header.substr(comma + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
    // The cut at 64 characters bounds the rate limiter's key and the log text, since both come
    // from a header.
    return std::string(last.substr(0, 64));
}

MHD_Result OnAccess(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                    const char* upload, size_t* uploadSize, void** state) {
    auto* server = static_cast<HttpServer*>(cls);
    return static_cast<MHD_Result>(server->OnRequest(connection, url, method, upload, uploadSize, state));
}

void OnCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<HttpServer::Request*>(*state);
    *state = nullptr;
}

}  // namespace

// The rate limiter is built from the member limits, as the parameter has been moved from by then.
// This relies on limits being declared before rateLimiter in the class.
HttpServer::HttpServer(LeaderboardService& s, HttpLimits l, Logger lg)
    : service(s),
      limits(std::move(l)),
      log(std::move(lg)),
      rateLimiter(limits.ratePerSecond, limits.rateBurst) {}

// Stopping here ends the daemon's threads before the members they use are destroyed.
HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(uint16_t wanted, std::string& error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(wanted);
    // Accepts only IPv4 addresses in dotted form; a host name or an IPv6 address is reported as
    // bad.
    if (inet_pton(AF_INET, limits.bindAddress.c_str(), &addr.sin_addr) != 1) {
        error = "bad bind address " + limits.bindAddress;
        return false;
    }
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL;
    // The socket address takes precedence over the port argument, which is why addr carries the
    // port too. The options are C varargs: each value must have exactly the type its option
    // expects, hence the cast to size_t, and MHD_OPTION_END must close the list.
    daemon = MHD_start_daemon(flags, wanted, nullptr, nullptr, &OnAccess, this,                    //
                              MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&addr),            //
                              MHD_OPTION_THREAD_POOL_SIZE, limits.threads,                         //
                              MHD_OPTION_CONNECTION_TIMEOUT, limits.idleTimeoutSeconds,            //
                              MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.connectionsPerAddress,    //
                              MHD_OPTION_CONNECTION_LIMIT, limits.maxConnections,                  //
                              MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(32 * 1024),  //
                              MHD_OPTION_NOTIFY_COMPLETED, &OnCompleted, nullptr,                  //
                              MHD_OPTION_END);
    if (!daemon) {
        error = "cannot listen on " + limits.bindAddress + ":" + std::to_string(wanted) + ": " +
                std::strerror(errno);
        return false;
    }
    // With port 0 the system chooses, so the daemon is asked which port it really got.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    port = info ? info->port : wanted;
    return true;
}

void HttpServer::Stop() {
    if (daemon) MHD_stop_daemon(daemon);
    daemon = nullptr;
}

int HttpServer::OnRequest(void* conn, const char* url, const char* method, const char* upload,
                          size_t* uploadSize, void** state) {
    auto* connection = static_cast<MHD_Connection*>(conn);
    auto* request = static_cast<Request*>(*state);
    if (!request) {
        // First call: only the headers are in. Refuse what needs no body to refuse.
        if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0) {
            log(std::string("refused ") + method + " request");
            return Send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "0");
        }
        std::string address = ClientAddress(connection);
        if (!limits.clientAddressHeader.empty()) {
            const char* forwarded =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, limits.clientAddressHeader.c_str());
            if (forwarded) address = LastListed(forwarded);
        }
        if (!rateLimiter.Allow(address)) {
            log("refused request over the rate limit from " + address);
            return Send(connection, MHD_HTTP_TOO_MANY_REQUESTS, "0");
        }
        const char* length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        // This is only an early way out: a chunked body announces no length, so the bytes are
        // counted again as they arrive.
        if (length && std::strtoull(length, nullptr, 10) > limits.maxBody) {
            log("refused request body of " + std::string(length) + " bytes from " + address);
            return Send(connection, MHD_HTTP_CONTENT_TOO_LARGE, "0");
        }
        *state = new Request();
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        // An oversized body is still taken in and dropped, and its refusal waits for the last
        // call. With a limit of 2048 and 2000 bytes held, a piece of 100 sets tooLarge. Setting
        // uploadSize to 0 tells the daemon that the piece is used up; otherwise it would be
        // offered again.
        if (request->body.size() + *uploadSize > limits.maxBody) {
            request->tooLarge = true;
        } else {
            request->body.append(upload, *uploadSize);
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    if (request->tooLarge) {
        log("refused request body over " + std::to_string(limits.maxBody) + " bytes");
        return Send(connection, MHD_HTTP_CONTENT_TOO_LARGE, "0");
    }
    std::string_view path = url ? url : "";
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    Reply reply = service.Handle(path, request->body);
    return Send(connection, reply.status, reply.body);
}

}  // namespace leaderboard
