#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "server/HttpServer.h"
#include "server/SqliteStore.h"
#include "tests/server/ServiceFixture.h"

namespace leaderboard::testing {
namespace {

// The HTTP face over a SQLite store in a folder of the test's own, on a free loopback port.
class HttpServerTest : public ::testing::Test {
protected:
    void Start(HttpLimits limits = {}) {
        folder =
            std::filesystem::temp_directory_path() / ("arena-leaderboard-http-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        store = std::make_unique<SqliteStore>((folder / "board.db").string());
        ServiceConfig config;
        config.gameCodes = {"arena"};
        service = std::make_unique<LeaderboardService>(*store, config, [](const std::string&) {});
        limits.bindAddress = "127.0.0.1";
        server = std::make_unique<HttpServer>(*service, limits, [](const std::string&) {});
        std::string error;
        ASSERT_TRUE(server->Start(0, error)) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
    }
    void TearDown() override {
        client.reset();
        server.reset();
        service.reset();
        store.reset();
        std::filesystem::remove_all(folder);
    }
    httplib::Result PostForm(const std::string& path, const std::string& body) {
        return client->Post(path.c_str(), body, "application/x-www-form-urlencoded");
    }
    // Opens a raw connection to the server, for what a well-behaved client never sends.
    int RawConnect() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(server->Port());
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        timeval tv{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return fd;
    }
    // Everything the server sends until it closes the connection (or 10 s pass).
    static std::string ReadAll(int fd, bool* closed = nullptr) {
        std::string out;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<size_t>(n));
        // 0 is the server's orderly close, a reset its abrupt one; a time-out means it kept the line open.
        if (closed) *closed = n == 0 || errno == ECONNRESET;
        return out;
    }

    std::filesystem::path folder;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<LeaderboardService> service;
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(HttpServerTest, AnswersFormPostsAndRefusesOtherMethods) {
    Start();
    std::string id = EntryId("H1", "Http");
    auto posted =
        PostForm("/sendscore",
                 FormEncode({{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", id}, {"score", "42"}}));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    EXPECT_EQ(posted->body, "1&1&42");
    auto page =
        PostForm("/getrankpage",
                 FormEncode({{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", id}, {"page", "0"}}));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "1&0&0&1&" + id + "&1&42");
    auto get = client->Get("/getmyrank");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    auto unknown = PostForm("/nothing", "");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(unknown->body, "0");
}

TEST_F(HttpServerTest, RefusesBodiesOverTheLimitDeclaredOrNot) {
    HttpLimits limits;
    limits.maxBody = 256;
    Start(limits);
    std::string huge = "gameCode=arena&boardName=s1&userID=" + std::string(100000, 'A') + "&score=1";
    auto declared = PostForm("/sendscore", huge);
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->status, 413);
    // A chunked body carries no length up front; it is cut off as it grows.
    int fd = RawConnect();
    std::string chunk(4000, 'A');
    std::string request =
        "POST /sendscore HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    request += size + chunk + "\r\n0\r\n\r\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(ReadAll(fd).rfind("HTTP/1.1 413", 0), 0u);
    close(fd);
}

TEST_F(HttpServerTest, MalformedRequestsAreRefusedAndTheServerCarriesOn) {
    Start();
    for (std::string garbage :
         {std::string("\x16\x03\x01\x02\x00garbage\r\n\r\n"), std::string("POST\r\n\r\n"),
          std::string("POST /sendscore HTTP/1.1\r\nContent-Length: -5\r\n\r\n"),
          "GET / HTTP/1.1\r\nHost: x\r\n" + std::string(64 * 1024, 'X') + "\r\n\r\n"}) {
        int fd = RawConnect();
        send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
        std::string answer = ReadAll(fd);
        close(fd);
        EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << answer;
    }
    auto season = PostForm("/getcurrentseasoninfo", "gameCode=arena");
    ASSERT_TRUE(season);
    EXPECT_EQ(season->body, "1&1");
}

TEST_F(HttpServerTest, IdleConnectionsAreClosed) {
    HttpLimits limits;
    limits.idleTimeoutSeconds = 1;
    Start(limits);
    // A client that connects and then sends nothing (or sends its headers a byte at a time and
    // stops) is hung up on once it has been quiet for the idle timeout.
    int idle = RawConnect();
    int partial = RawConnect();
    send(partial, "POST /sendscore HTTP/1.1\r\nHo", 28, MSG_NOSIGNAL);
    bool closed = false;
    EXPECT_EQ(ReadAll(idle, &closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(ReadAll(partial, &closed), "");
    EXPECT_TRUE(closed);
    close(idle);
    close(partial);
}

TEST_F(HttpServerTest, OneAddressCannotHoldMoreThanItsShareOfConnections) {
    // The idle timeout is long here: the held connections wait while the extra one is refused.
    HttpLimits limits;
    limits.idleTimeoutSeconds = 60;
    limits.connectionsPerAddress = 4;
    Start(limits);
    bool closed = false;
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) held.push_back(RawConnect());
    int extra = RawConnect();
    timeval quick{3, 0};
    setsockopt(extra, SOL_SOCKET, SO_RCVTIMEO, &quick, sizeof quick);
    send(extra, "POST /getcurrentseasoninfo HTTP/1.1\r\nHost: x\r\nContent-Length: 14\r\n\r\ngameCode=arena",
         82, MSG_NOSIGNAL);
    EXPECT_EQ(ReadAll(extra, &closed), "");
    EXPECT_TRUE(closed);
    close(extra);
    // The held ones still work.
    send(held[0],
         "POST /getcurrentseasoninfo HTTP/1.1\r\nHost: x\r\nContent-Length: 14\r\n\r\ngameCode=arena", 82,
         MSG_NOSIGNAL);
    char reply[512] = {};
    ASSERT_GT(recv(held[0], reply, sizeof reply - 1, 0), 0);
    EXPECT_EQ(std::string(reply).rfind("HTTP/1.1 200", 0), 0u) << reply;
    for (int fd : held) close(fd);
}

TEST_F(HttpServerTest, RateLimitAnswersTooManyRequestsOnceTheBurstIsSpent) {
    HttpLimits limits;
    // Slow enough that no token comes back while the five requests are made, however busy the
    // machine; the refill itself is the limiter's own test below.
    limits.ratePerSecond = 0.1;
    limits.rateBurst = 3;
    Start(limits);
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) {
        auto reply = PostForm("/getcurrentseasoninfo", "gameCode=arena");
        ASSERT_TRUE(reply);
        statuses.push_back(reply->status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
}

TEST_F(HttpServerTest, BehindABalancerTheForwardedAddressIsLimited) {
    HttpLimits limits;
    limits.ratePerSecond = 0.01;
    limits.rateBurst = 1;
    limits.clientAddressHeader = "X-Forwarded-For";
    Start(limits);
    auto from = [&](const char* chain) {
        auto reply = client->Post("/getcurrentseasoninfo", {{"X-Forwarded-For", chain}}, "gameCode=arena",
                                  "application/x-www-form-urlencoded");
        return reply ? reply->status : -1;
    };
    // The balancer appends the address it saw; what the client wrote before it does not count.
    EXPECT_EQ(from("203.0.113.9, 10.0.0.1"), 200);
    EXPECT_EQ(from("198.51.100.7, 10.0.0.2"), 200);
    EXPECT_EQ(from("10.0.0.1"), 429);
    EXPECT_EQ(from("203.0.113.9,10.0.0.2"), 429);
}

TEST(RateLimiterTest, BucketsRefillWithTimeAndStayBounded) {
    RateLimiter limiter(1, 2, 4);
    auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_TRUE(limiter.Allow("a", t0));
    EXPECT_TRUE(limiter.Allow("a", t0));
    EXPECT_FALSE(limiter.Allow("a", t0));
    EXPECT_TRUE(limiter.Allow("b", t0));  // addresses are apart
    EXPECT_TRUE(limiter.Allow("a", t0 + std::chrono::milliseconds(1000)));
    EXPECT_FALSE(limiter.Allow("a", t0 + std::chrono::milliseconds(1100)));
    // A flood of new addresses keeps the table at its bound; each new one starts with a full bucket.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(limiter.Allow("flood" + std::to_string(i), t0));
    EXPECT_TRUE(RateLimiter(0, 1).Allow("x", t0));
}

}  // namespace
}  // namespace leaderboard::testing
