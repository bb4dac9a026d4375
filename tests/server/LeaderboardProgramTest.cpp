/*
 * Runs the leaderboard binary as a separate process against a SQLite file in a temporary folder
 * whose name carries the test's process id. One test starts it as a server, learns its port from
 * the redirected stderr, posts a score over HTTP and ends it with a signal; the other runs its
 * rollover command through the shell. Both then open the same database file with SqliteStore, so
 * the result is checked on disk and not just in the program's own output.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "server/SqliteStore.h"
#include "tests/server/ServiceFixture.h"

namespace leaderboard::testing {
namespace {

// The installed program: it serves on the port it names in its log, and stops cleanly on SIGTERM.
TEST(LeaderboardProgramTest, ServesUntilTerminated) {
    auto folder =
        std::filesystem::temp_directory_path() / ("arena-leaderboard-serve-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string db = (folder / "board.db").string();
    std::string log = (folder / "log.txt").string();
    std::vector<std::string> args = {ARENA_LEADERBOARD_BIN, "--port", "0", "--bind", "127.0.0.1", "--db", db,
                                     "--game-codes",        "arena"};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must stay unchanged until execv has
    // run; execv also needs the closing null.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        freopen(log.c_str(), "w", stderr);
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit ends the child without running the rest of the test a
        // second time.
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int port = 0;
    // The text required after the digits keeps a half-written log line from matching with a
    // truncated port.
    std::regex listening(R"(listening on 127\.0\.0\.1:(\d+) with sqlite )");
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         port == 0 && std::chrono::steady_clock::now() < giveUp;) {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch match;
        if (std::regex_search(text, match, listening))
            port = std::stoi(match[1]);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_GT(port, 0) << "no listening line in the log";
    httplib::Client client("127.0.0.1", port);
    std::string id = EntryId("SRV", "Served");
    auto reply = client.Post(
        "/sendscore",
        FormEncode({{"gameCode", "arena"}, {"boardName", "season1"}, {"userID", id}, {"score", "12"}}),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "1&1&12");
    kill(pid, SIGTERM);
    int status = 0;
    // Waiting first means the server has exited before its database is opened below. Death by the
    // signal itself would make WIFEXITED false, so the program must handle SIGTERM and return 0.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // What it stored is in the file for the next start.
    EXPECT_EQ(SqliteStore(db).GetRank("arena", "season1", id)->score, 12);
    std::filesystem::remove_all(folder);
}

// The installed program: rollover from the command line on a board the service filled.
TEST(LeaderboardProgramTest, RolloverCommandMovesTheSeason) {
    auto folder =
        std::filesystem::temp_directory_path() / ("arena-leaderboard-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string db = (folder / "board.db").string();
    {
        // The inner scope destroys this store before the program opens the same file.
        SqliteStore store(db);
        store.SubmitScore("arena", "season", EntryId("CLI", "Cli"), 77);
    }
    std::string program = ARENA_LEADERBOARD_BIN;
    std::string out = (folder / "out.txt").string();
    int rc = std::system(
        (program + " rollover --board season --db " + db + " --game-codes arena > " + out).c_str());
    EXPECT_EQ(rc, 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "arena: board season moved to season_prev, season 2 begins");
    SqliteStore store(db);
    // A new game starts in season 1, so one rollover gives 2.
    EXPECT_EQ(store.GetSeason("arena"), 2);
    ASSERT_TRUE(store.GetRank("arena", "season_prev", EntryId("CLI", "Cli")));
    EXPECT_NE(std::system((program + " --port 1 2>/dev/null").c_str()), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace leaderboard::testing
