/*
 * Runs a small HTTP server on a background thread, one connection at a time, so that client code
 * can be tested over a real socket. The constructor opens the port and starts the thread; tests
 * queue replies through the Answer functions and look at what arrived through Requests. Serve
 * reads each connection, records the request and picks its reply in that order. The queues, the
 * fallback and the recorded requests are shared by both threads and are touched under the mutex.
 * Queue a reply before the client sends its request, since the choice is made once the request has
 * been read.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A leaderboard stand-in on loopback that answers each connection from a script: a reply body,
// or, for none, a connection closed without any reply (what the client takes for a network
// failure). Requests are kept as "path?form" in arrival order. When the script has run out it
// answers REST (or closes when that is none).
class RankServerStub {
public:
    // The socket is already listening when the thread starts, so a client may connect as soon as
    // the constructor returns.
    RankServerStub() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which keeps tests running side by side from
        // colliding. The number is read back below with getsockname.
        address.sin_port = 0;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~RankServerStub() {
        // The flag is set before the socket is shut down: the shutdown wakes a blocked accept, and
        // the loop must then find the flag set to leave. The join comes last, so the thread is
        // gone before the members it uses are destroyed.
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        thread.join();
    }

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    void Answer(std::optional<std::string> body) {
        std::lock_guard lock(mutex);
        script.push_back(std::move(body));
    }
    // Answers the next request for PATH ("getrankpage", ...) before the general script.
    void AnswerFor(const std::string& path, std::optional<std::string> body) {
        // The index operator creates an empty queue the first time a path is named.
        std::lock_guard lock(mutex);
        byPath[path].push_back(std::move(body));
    }
    void AnswerRest(std::optional<std::string> body) {
        std::lock_guard lock(mutex);
        rest = std::move(body);
    }
    // Returns a copy, so the caller can walk through it while the server thread goes on adding
    // requests.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex);
        return requests;
    }
    size_t RequestCount() const { return Requests().size(); }

private:
    void Serve() {
        while (!stopping) {
            int client = ::accept(listener, nullptr, nullptr);
            // A failed accept leads back to the loop condition, which is how the thread ends after
            // the shutdown.
            if (client < 0) continue;
            // Read before the lock is taken, so a slow client does not hold up a test that is
            // queuing replies.
            std::string request = ReadRequest(client);
            std::optional<std::string> body;
            {
                std::lock_guard lock(mutex);
                // Recorded before the reply is sent, so a client that has its answer will find its
                // request in the list.
                requests.push_back(request);
                // The key is the part before '?': "getrankpage?a=1" looks up "getrankpage".
                auto own = byPath.find(request.substr(0, request.find('?')));
                // A path whose queue has been used up falls through to the general script.
                if (own != byPath.end() && !own->second.empty()) {
                    body = own->second.front();
                    own->second.pop_front();
                } else if (!script.empty()) {
                    body = script.front();
                    script.pop_front();
                } else {
                    body = rest;
                }
            }
            // An empty string is still a reply, a 200 with length 0; nullopt is what closes
            // without a word.
            if (body) {
                std::string text = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                   std::to_string(body->size()) + "\r\nConnection: close\r\n\r\n" + *body;
                ::send(client, text.data(), text.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }
    // "path?form" of one request.
    static std::string ReadRequest(int client) {
        std::string data;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        size_t contentLength = 0;
        for (;;) {
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            data.append(buffer, static_cast<size_t>(got));
            // The search covers all data so far, because the blank line may be split between two
            // reads. Once it is found the headers are not looked at again.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                size_t at = data.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". Without that header the length stays 0
                // and the request is complete at the blank line.
                if (at != std::string::npos && at < headerEnd)
                    contentLength = std::stoul(data.substr(at + 16));
            }
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
        }
        // The client hung up before its headers were complete, so whatever came is returned as it
        // is.
        if (headerEnd == std::string::npos) return data;
        // Skips the space and the leading slash: in "POST /getrankpage HTTP/1.1" the space is at 4
        // and the path starts at 6.
        size_t pathStart = data.find(' ') + 2;
        std::string path = data.substr(pathStart, data.find(' ', pathStart) - pathStart);
        return path + "?" + data.substr(headerEnd + 4, contentLength);
    }

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
    // Mutable so that the const Requests can lock it.
    mutable std::mutex mutex;
    std::deque<std::optional<std::string>> script;
    std::map<std::string, std::deque<std::optional<std::string>>> byPath;
    std::optional<std::string> rest;
    std::vector<std::string> requests;
};
