/*
 * Sends real requests to a small HTTP server on loopback and checks how replies, failures and
 * downloaded files come back. A request returns a shared reply at once, and the reply is completed
 * while the World is being stepped, so the tests step frames until it is done before they read it.
 * Each test gets its own server running on its own thread. Pending transfers are cancelled in
 * TearDown, before the fixture destroys that server.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/World.h"
#include "engine/net/Http.h"

using namespace engine;

namespace {
// A loopback server for the duration of one test.
class LocalServer {
public:
    LocalServer() {
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("got:" + req.body, "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Far longer than the 200 ms timeout used below, and long enough for a transfer to be
            // cancelled midway, yet well within the time StepUntilDone allows.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        server.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("PNGDATA", "image/png");
        });
        server.set_keep_alive_max_count(1);  // no idle connections to wait for at stop
        // Takes a free port, so parallel runs do not collide. Binding happens here and not on the
        // thread, so the port is known before Url can be called.
        port = server.bind_to_any_port("127.0.0.1");
        // The wait that follows ensures the server is accepting requests, and can be stopped,
        // before the constructor returns.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // stop() makes the listening call return so that the join can finish. Destroying a
        // std::thread that is still joinable would end the program.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

// Steps frames until REPLY is done (bounded: the server is on loopback).
void StepUntilDone(const std::shared_ptr<HttpReply>& reply) {
    // Reaching the 30 s limit is not reported here; the loop just ends, and the caller's checks on
    // the reply have to catch it. The short sleep gives the server's thread time to work between
    // frames.
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !reply->done && std::chrono::steady_clock::now() < giveUp;) {
        World::Get().Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override {
        // A test that stopped at a failed assertion may leave transfers under way, so they are
        // ended while the World and the server still exist.
        Http::CancelAll();
        World::Reset();
    }
    LocalServer server;
};
}  // namespace

TEST_F(HttpTest, FormPostIsUrlEncodedAndCompletesOnAFrame) {
    auto reply = Http::PostForm(server.Url("/echo"), {{"name", "홍 길동"}, {"score", "10&20"}});
    EXPECT_FALSE(reply->done);  // never completes inside the call
    StepUntilDone(reply);
    ASSERT_TRUE(reply->done);
    EXPECT_TRUE(reply->ok());
    // A space becomes +, and the & inside a value becomes %26 so that it does not start a new
    // field. Each Korean syllable is three UTF-8 bytes, hence three escapes.
    EXPECT_EQ(reply->body, "got:name=%ED%99%8D+%EA%B8%B8%EB%8F%99&score=10%2620");
}

// An error status is still an answer: status and body are delivered and only ok() is false.
// networkError is for transfers that brought no usable answer.
TEST_F(HttpTest, ErrorStatusesHandTheBodyOverAndFailuresAreNetworkErrors) {
    auto missing = Http::GetText(server.Url("/missing"));
    StepUntilDone(missing);
    EXPECT_FALSE(missing->networkError);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "no such page");
    EXPECT_FALSE(missing->ok());

    // Nothing is expected to listen on port 1, so the connection is refused and the status stays
    // 0.
    auto refused = Http::GetText("http://127.0.0.1:1/nothing");
    StepUntilDone(refused);
    EXPECT_TRUE(refused->networkError);
    EXPECT_EQ(refused->status, 0);

    HttpOptions small;
    // The page is 65536 bytes, far over this cap. The transfer fails and what had arrived is
    // discarded, not handed over cut short.
    small.maxReplyBytes = 1024;
    auto big = Http::GetText(server.Url("/big"), small);
    StepUntilDone(big);
    EXPECT_TRUE(big->networkError);
    EXPECT_TRUE(big->body.empty());

    HttpOptions quick;
    quick.totalTimeoutMs = 200;
    auto slow = Http::GetText(server.Url("/slow"), quick);
    StepUntilDone(slow);
    EXPECT_TRUE(slow->networkError);
}

// Data is collected in a file with ".part" added to its name, and the final name appears only on
// success. A 404 leaves neither file, so its error page cannot be mistaken for the download.
TEST_F(HttpTest, FileDownloadsAppearOnlyWhenComplete) {
    auto dir = std::filesystem::temp_directory_path() / "arena-http-test";
    std::filesystem::create_directories(dir);
    auto good = Http::GetFile(server.Url("/file"), (dir / "a.png").string());
    auto bad = Http::GetFile(server.Url("/missing"), (dir / "b.png").string());
    StepUntilDone(good);
    StepUntilDone(bad);
    EXPECT_TRUE(good->ok());
    std::ifstream in(dir / "a.png");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "PNGDATA");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.png.part"));
    std::filesystem::remove_all(dir);
}

TEST_F(HttpTest, DownloadThatCannotBeWrittenOutIsAFailure) {
    auto dir = std::filesystem::temp_directory_path() / "arena-http-full-test";
    // Clears what an aborted earlier run may have left; create_symlink fails if the link already
    // exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Every write to the partial file fails as on a full disk.
    std::filesystem::create_symlink("/dev/full", dir / "c.png.part");
    auto reply = Http::GetFile(server.Url("/file"), (dir / "c.png").string());
    StepUntilDone(reply);
    ASSERT_TRUE(reply->done);
    EXPECT_FALSE(reply->ok());
    EXPECT_TRUE(reply->networkError);
    EXPECT_NE(reply->error.find("cannot write"), std::string::npos) << reply->error;
    // symlink_status examines the link itself. Plain exists() would follow it to /dev/full and
    // report on that instead.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "c.png")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "c.png.part")));
    std::filesystem::remove_all(dir);
}

TEST_F(HttpTest, ACancelledDownloadEndsAsAnErrorAndLeavesNoFile) {
    auto dir = std::filesystem::temp_directory_path() / "arena-http-cancel-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto slow = Http::GetFile(server.Url("/slow"), (dir / "s.png").string());
    auto other = Http::GetText(server.Url("/slow"));
    for (int i = 0; i < 20; ++i) World::Get().Step(1.0f / 60);  // under way
    // Proves the download had started, so that its absence after the cancel means it was removed.
    ASSERT_TRUE(std::filesystem::exists(dir / "s.png.part"));
    // Takes effect inside the call: the reply is done and the partial file gone without another
    // frame.
    Http::Cancel(slow);
    EXPECT_TRUE(slow->done);
    EXPECT_TRUE(slow->networkError);
    EXPECT_EQ(slow->error, "cancelled");
    EXPECT_FALSE(std::filesystem::exists(dir / "s.png.part"));
    EXPECT_EQ(Http::pendingCount(), 1);  // the other transfer goes on
    Http::Cancel(slow);                  // a second time does nothing
    StepUntilDone(other);
    EXPECT_TRUE(other->ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "s.png"));
    std::filesystem::remove_all(dir);
}

TEST(HttpUrlEncodeTest, ReservedCharactersAreEscaped) {
    // é is escaped as its two UTF-8 bytes, C3 and A9, while ~ passes unchanged.
    EXPECT_EQ(Http::UrlEncode("a b&c=d/é~"), "a+b%26c%3Dd%2F%C3%A9~");
}
