#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/HttpServer.h"
#include "server/LeaderboardService.h"

namespace leaderboard {

// The command line of arena-leaderboard.
struct ServerOptions {
    enum class Command { serve, rollover, help };
    Command command = Command::serve;
    int port = -1;
    std::string dbPath;
    std::string redisAddress;  // HOST:PORT
    ServiceConfig service;
    HttpLimits http;
    std::string board;      // rollover
    std::string prevBoard;  // rollover; the board's name + "_prev" when not given
};

// Parses the arguments (without the program name). Fails with a message naming the option.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error);

// Reads game codes from a file: one a line, blank lines and lines starting with '#' skipped.
bool LoadGameCodes(const std::string& path, std::set<std::string>& codes, std::string& error);

// Splits "host:port"; false when the port is missing or out of range.
bool SplitHostPort(const std::string& address, std::string& host, int& port);

extern const char* const kServerUsage;

}  // namespace leaderboard
