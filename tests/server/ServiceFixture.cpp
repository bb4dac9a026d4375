/*
 * Provides the shared setup and request helpers for tests that run the service over SQLite or
 * Redis. SetUp makes a folder, prepares an empty store of the kind given by the test parameter and
 * builds the service on top of it. The helpers Post, Rank and Page fill in the fields and go
 * through Call and CallReply, which encode them as a form and hand them to the service. Log lines
 * are collected under a mutex for tests to inspect.
 */
#include "tests/server/ServiceFixture.h"

#include <unistd.h>

#include <atomic>

namespace leaderboard::testing {

// Packs three bytes into 24 bits and writes them as four 6-bit table indexes, so "Player" becomes
// "UGxheWVy". The uint8_t casts matter for UTF-8 names: a signed char of 0x80 or more would spread
// its sign bit over the other bytes.
std::string Base64(std::string_view bytes) {
    static constexpr char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += {kTable[v >> 18], kTable[(v >> 12) & 63], kTable[(v >> 6) & 63], kTable[v & 63]};
    }
    // One byte left over fills two characters, the second padded with zero bits: "a" gives "YQ==".
    // Two bytes fill three characters and need one '='.
    if (bytes.size() - i == 1) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        out += {kTable[v >> 18], kTable[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += {kTable[v >> 18], kTable[(v >> 12) & 63], kTable[(v >> 6) & 63], '='};
    }
    return out;
}

std::string EntryId(std::string_view tag, std::string_view nickName) {
    std::string key(tag);
    // Short tags are padded with 'A' and long ones cut to ten characters, so "CA" gives the key
    // "CAAAAAAAAAKR". Tags that differ only in trailing 'A's give the same key.
    key.resize(10, 'A');
    return key + "KR" + Base64(nickName);
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    auto encode = [](const std::string& text) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string out;
        // The unsigned type keeps std::isalnum defined for bytes above 127 and makes the shift
        // give a table index from 0 to 15. A '+' (0x2B) becomes "%2B", so Base64 ids survive the
        // form decoding.
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out.push_back(static_cast<char>(c));
            } else {
                out += {'%', kHex[c >> 4], kHex[c & 15]};
            }
        }
        return out;
    };
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += encode(name) + "=" + encode(value);
    }
    return body;
}

RedisProcess& ServiceTest::Redis() {
    // One server serves all the Redis tests of the process. It is created on first use, and its
    // destructor stops it at exit.
    static RedisProcess process;
    return process;
}

// Within one test the folder and the port stay the same, so a second call opens another store over
// the same data.
std::unique_ptr<LeaderboardStore> ServiceTest::OpenStore() {
    if (GetParam() == StoreKind::sqlite) return std::make_unique<SqliteStore>((folder / "board.db").string());
    return std::make_unique<RedisStore>("127.0.0.1", Redis().Port());
}

void ServiceTest::SetUp() {
    // The process id separates test processes and the counter separates the tests inside one.
    static std::atomic<int> counter{0};
    folder = std::filesystem::temp_directory_path() /
             ("arena-leaderboard-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder);
    if (GetParam() == StoreKind::redis) {
        if (!RedisProcess::Available()) {
            if (RedisProcess::RequiredByCi())
                FAIL() << "redis-server is not installed, and CI must run the Redis tests";
            GTEST_SKIP() << "redis-server is not installed here: the Redis store tests are skipped";
        }
        std::string error;
        ASSERT_TRUE(Redis().Start(error)) << error;
        // The server is shared, so keys from the previous test must go before the store is opened.
        ASSERT_TRUE(Redis().FlushAll());
    }
    config.gameCodes = {"arena", "other"};
    // With two entries to a page, three posts are enough to reach a second page.
    config.pageSize = 2;
    store = OpenStore();
    service = std::make_unique<LeaderboardService>(*store, config, [this](const std::string& line) {
        std::lock_guard lock(logMutex);
        logLines.push_back(line);
    });
}

void ServiceTest::TearDown() {
    // The service refers to the store, so it goes first; the store goes before the folder that
    // holds its database file.
    service.reset();
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

Reply ServiceTest::CallReply(const std::string& request,
                             const std::vector<std::pair<std::string, std::string>>& fields) {
    return service->Handle(request, FormEncode(fields));
}

std::string ServiceTest::Call(const std::string& request,
                              const std::vector<std::pair<std::string, std::string>>& fields) {
    return CallReply(request, fields).body;
}

std::string ServiceTest::Post(const std::string& board, const std::string& user, const std::string& score) {
    return Call("sendscore",
                {{"gameCode", "arena"}, {"boardName", board}, {"userID", user}, {"score", score}});
}

std::string ServiceTest::Rank(const std::string& board, const std::string& user) {
    return Call("getmyrank", {{"gameCode", "arena"}, {"boardName", board}, {"userID", user}});
}

// The page is asked for by a fixed reader id, separate from the players a test posts.
std::string ServiceTest::Page(const std::string& board, const std::string& page) {
    return Call(
        "getrankpage",
        {{"gameCode", "arena"}, {"boardName", board}, {"userID", EntryId("READER", "me")}, {"page", page}});
}

}  // namespace leaderboard::testing
