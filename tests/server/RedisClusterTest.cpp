/*
 * Runs the leaderboard service against a real three-node Redis Cluster on loopback. SetUp starts
 * the servers, joins them with redis-cli and waits until each one reports a working cluster; the
 * test body then builds a store on the first node's port. The test sends the same sequence of
 * requests for twelve games and compares the exact replies, then asks the nodes themselves whether
 * they hold keys. TearDown stops the servers before it deletes the folder they share.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "server/LeaderboardService.h"
#include "server/RedisStore.h"
#include "tests/server/RedisProcess.h"
#include "tests/server/ServiceFixture.h"

namespace leaderboard::testing {
namespace {

// Three masters of a Redis Cluster of the test's own. The store is given the first node only and
// must follow the cluster to whichever node holds each game.
class RedisClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RedisProcess::Available()) {
            if (RedisProcess::RequiredByCi())
                FAIL() << "redis-server is not installed, and CI must run the Redis tests";
            GTEST_SKIP() << "redis-server is not installed here: the Redis Cluster test is skipped";
        }
        folder = std::filesystem::temp_directory_path() /
                 ("arena-leaderboard-cluster-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string create = "redis-cli --cluster create";
        for (int i = 0; i < 3; ++i) {
            // The nodes share one folder, so each needs a config file name of its own. The cluster
            // bus port is given because Redis otherwise takes the client port plus 10000: a client
            // port of 60000 would ask for 70000, above 65535.
            nodes.push_back(std::make_unique<RedisProcess>(std::vector<std::string>{
                "--cluster-enabled", "yes", "--cluster-config-file",
                (folder / ("nodes" + std::to_string(i) + ".conf")).string(), "--cluster-port",
                std::to_string(RedisProcess::FreePort()), "--dir", folder.string()}));
            std::string error;
            ASSERT_TRUE(nodes.back()->Start(error)) << error;
            create += " 127.0.0.1:" + std::to_string(nodes.back()->Port());
        }
        create += " --cluster-replicas 0 --cluster-yes > " + (folder / "create.log").string() + " 2>&1";
        if (std::system(create.c_str()) != 0) {
            std::ifstream log(folder / "create.log");
            FAIL() << "redis-cli --cluster create failed:\n"
                   << std::string(std::istreambuf_iterator<char>(log), {});
        }
        // Each node has its own view of the cluster, so each is asked in turn, with up to 200
        // pauses of 50 ms, or 10 seconds of sleep per node.
        for (auto& node : nodes) {
            bool ok = false;
            for (int i = 0; i < 200 && !ok; ++i) {
                ok = node->Query("CLUSTER INFO").find("cluster_state:ok") != std::string::npos;
                if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            ASSERT_TRUE(ok) << "the cluster did not come up";
        }
    }
    void TearDown() override {
        // Destroying the processes kills the servers, so none is still writing its node file when
        // the folder goes.
        nodes.clear();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::vector<std::unique_ptr<RedisProcess>> nodes;
};

TEST_F(RedisClusterTest, EveryRequestFollowsTheClusterToTheGamesNode) {
    RedisStore store("127.0.0.1", nodes[0]->Port());
    ServiceConfig config;
    for (int g = 0; g < 12; ++g) config.gameCodes.insert("game" + std::to_string(g));
    // A line logged by the service fails the test, even when the reply itself is right.
    LeaderboardService service(store, config, [](const std::string& line) { ADD_FAILURE() << line; });
    auto call = [&](const std::string& request,
                    const std::vector<std::pair<std::string, std::string>>& fields) {
        return service.Handle(request, FormEncode(fields)).body;
    };
    std::string a = EntryId("CA", "ClusterA"), b = EntryId("CB", "ClusterB"), c = EntryId("CC", "ClusterC");
    for (const auto& game : config.gameCodes) {
        auto post = [&](const std::string& id, const char* score) {
            return call("sendscore",
                        {{"gameCode", game}, {"boardName", "s1"}, {"userID", id}, {"score", score}});
        };
        EXPECT_EQ(post(a, "30"), "1&1&30") << game;
        EXPECT_EQ(post(b, "40"), "1&1&40") << game;
        // B posted last but has 40 against 30, so it is listed first with rank 1 and A follows
        // with rank 2.
        EXPECT_EQ(
            call("getrankpage", {{"gameCode", game}, {"boardName", "s1"}, {"userID", a}, {"page", "0"}}),
            "1&0&0&2&" + b + "&1&40&" + a + "&2&30")
            << game;
        // C takes over A's entry here, so after the rollover into s0 the id C must be found at
        // rank 2 with A's 30.
        EXPECT_EQ(call("changeNickName",
                       {{"gameCode", game}, {"boardName", "s1"}, {"userIDPrev", a}, {"userIDNew", c}}),
                  "1");
        EXPECT_EQ(store.Rollover(game, "s1", "s0"), 2) << game;
        EXPECT_EQ(call("getmyrank", {{"gameCode", game}, {"boardName", "s0"}, {"userID", c}}), "1&2&30")
            << game;
        EXPECT_EQ(call("getcurrentseasoninfo", {{"gameCode", game}}), "1&2") << game;
        std::string key = call("checkUserKey", {{"gameCode", game}, {"userKey", ""}});
        // Dropping the two characters "1&" leaves the key; sent back, it must produce the same
        // reply.
        ASSERT_EQ(key.substr(0, 2), "1&");
        EXPECT_EQ(call("checkUserKey", {{"gameCode", game}, {"userKey", key.substr(2)}}), key);
    }
    // Twelve games spread over three nodes: more than one node holds boards, so redirections were
    // followed rather than everything landing where the store first connected.
    int holding = 0;
    for (auto& node : nodes) holding += node->Query("DBSIZE") != "0";
    EXPECT_GE(holding, 2);
}

}  // namespace
}  // namespace leaderboard::testing
