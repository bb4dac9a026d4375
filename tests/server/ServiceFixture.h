#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/LeaderboardService.h"
#include "server/RedisStore.h"
#include "server/SqliteStore.h"
#include "tests/server/RedisProcess.h"

namespace leaderboard::testing {

enum class StoreKind { sqlite, redis };

inline std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::sqlite ? "Sqlite" : "Redis";
}

std::string Base64(std::string_view bytes);
// A full user key: a 12-character user key made from `tag` and the Base64 text of the nickname.
std::string EntryId(std::string_view tag, std::string_view nickName);
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// The service over a fresh store of either kind: a SQLite file in a folder of the test's own, or
// an emptied database of a redis-server the test process started.
class ServiceTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends one request with the fields in order; answers the reply text.
    std::string Call(const std::string& request,
                     const std::vector<std::pair<std::string, std::string>>& fields);
    Reply CallReply(const std::string& request,
                    const std::vector<std::pair<std::string, std::string>>& fields);
    std::string Post(const std::string& board, const std::string& user, const std::string& score);
    std::string Rank(const std::string& board, const std::string& user);
    std::string Page(const std::string& board, const std::string& page);
    std::unique_ptr<LeaderboardStore> OpenStore();

    static RedisProcess& Redis();

    ServiceConfig config;
    std::filesystem::path folder;
    std::unique_ptr<LeaderboardStore> store;
    std::unique_ptr<LeaderboardService> service;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

}  // namespace leaderboard::testing
