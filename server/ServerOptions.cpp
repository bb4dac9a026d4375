/*
 * Turns the command line into a checked ServerOptions, or into an error text and no options.
 * ParseServerOptions takes an optional command word, then walks name and value pairs, and last
 * checks the rules that span several options, so these may come in any order. Numbers go through
 * ParseNumber, and both sources of game codes fill the same set.
 */
#include "server/ServerOptions.h"

#include <fstream>
#include <sstream>

#include "server/RequestValidation.h"

namespace leaderboard {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this file alone.
const char* const kServerUsage =
    "usage:\n"
    "  arena-leaderboard [serve] --port N (--db FILE | --redis HOST:PORT) (--game-codes A,B | "
    "--game-codes-file F)\n"
    "      [--bind ADDR] [--threads N] [--page-size N] [--max-pages N] [--max-score N] [--rate PER_SECOND] "
    "[--burst N]\n"
    "      [--idle-timeout SECONDS] [--connections-per-address N] [--client-address-header NAME]\n"
    "  arena-leaderboard rollover --board NAME [--prev NAME] (--db FILE | --redis HOST:PORT)\n"
    "      (--game-codes A,B | --game-codes-file F)\n";

namespace {

// ParseDecimal checks the upper bound and the lower one is checked here: with 1 to 65535, "0"
// parses but is then refused. On failure out keeps its old value.
bool ParseNumber(const std::string& text, int64_t min, int64_t max, int64_t& out) {
    auto value = ParseDecimal(text, max);
    if (!value || *value < min) return false;
    out = *value;
    return true;
}

// An empty item fails IsValidName, so "A,,B" is an error, while "A," passes because getline finds
// nothing after a final comma. Codes ahead of a bad one stay in the set, but the caller then drops
// its options.
bool AddCodes(const std::string& list, std::set<std::string>& codes, std::string& error) {
    std::stringstream in(list);
    std::string code;
    while (std::getline(in, code, ',')) {
        if (!IsValidName(code)) {
            error = "bad game code '" + code + "' (1 to 32 of A-Z a-z 0-9 _ . -)";
            return false;
        }
        codes.insert(code);
    }
    return true;
}

}  // namespace

bool SplitHostPort(const std::string& address, std::string& host, int& port) {
    // The last colon splits, so a host with colons of its own stays whole: "::1:6379" gives "::1"
    // and 6379. A colon at position 0 would mean an empty host.
    auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    int64_t value = 0;
    if (!ParseNumber(address.substr(colon + 1), 1, 65535, value)) return false;
    // The outputs are written only once the port has passed, so a failed call leaves both
    // untouched.
    host = address.substr(0, colon);
    port = static_cast<int>(value);
    return true;
}

bool LoadGameCodes(const std::string& path, std::set<std::string>& codes, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read game codes file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines count too, so the number in the error matches the line in the file.
        ++number;
        // On a file with CRLF line ends getline can leave the '\r' in place, and IsValidName would
        // then refuse the code.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        // A '#' starts a comment only as the first character after the indent; "ABC # note" is
        // refused for its spaces.
        if (start == std::string::npos || line[start] == '#') continue;
        std::string code = line.substr(start);
        if (!IsValidName(code)) {
            error = path + ":" + std::to_string(number) + ": bad game code '" + code + "'";
            return false;
        }
        codes.insert(code);
    }
    // A file without a single code still succeeds here; ParseServerOptions catches the empty set
    // at the end.
    return true;
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
    ServerOptions options;
    size_t i = 0;
    if (i < args.size() && (args[i] == "serve" || args[i] == "rollover")) {
        options.command =
            args[i] == "serve" ? ServerOptions::Command::serve : ServerOptions::Command::rollover;
        ++i;
    }
    for (; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Help returns ahead of the final checks, so it works without a store or game codes. It is
        // recognised only where an option name is due: after --db it would be taken as the file
        // name.
        if (name == "--help" || name == "-h") {
            options.command = ServerOptions::Command::help;
            return options;
        }
        // From here on an option needs a value, so a last argument standing alone is an error.
        if (i + 1 >= args.size()) {
            error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        int64_t n = 0;
        auto number = [&](int64_t min, int64_t max) {
            if (ParseNumber(value, min, max, n)) return true;
            error = name + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max);
            return false;
        };
        if (name == "--port") {
            // Port 0 is a legal value; "not given" is the default of -1, which the serve check
            // below looks for.
            if (!number(0, 65535)) return std::nullopt;
            options.port = static_cast<int>(n);
        } else if (name == "--db") {
            options.dbPath = value;
        } else if (name == "--redis") {
            std::string host;
            int port = 0;
            if (!SplitHostPort(value, host, port)) {
                error = "--redis needs HOST:PORT";
                return std::nullopt;
            }
            options.redisAddress = value;
        } else if (name == "--game-codes") {
            // Codes add up over repeated options and files, whereas a repeated single-value option
            // keeps its last value.
            if (!AddCodes(value, options.service.gameCodes, error)) return std::nullopt;
        } else if (name == "--game-codes-file") {
            if (!LoadGameCodes(value, options.service.gameCodes, error)) return std::nullopt;
        } else if (name == "--bind") {
            options.http.bindAddress = value;
        } else if (name == "--threads") {
            if (!number(1, 256)) return std::nullopt;
            options.http.threads = static_cast<unsigned>(n);
        } else if (name == "--page-size") {
            if (!number(1, 200)) return std::nullopt;
            options.service.pageSize = n;
        } else if (name == "--max-pages") {
            if (!number(1, 100000)) return std::nullopt;
            options.service.maxPages = n;
        } else if (name == "--max-score") {
            if (!number(0, 2147483647)) return std::nullopt;
            options.service.maxScore = n;
        } else if (name == "--rate") {
            if (!number(0, 1000000)) return std::nullopt;
            options.http.ratePerSecond = static_cast<double>(n);
        } else if (name == "--burst") {
            if (!number(1, 1000000)) return std::nullopt;
            options.http.rateBurst = static_cast<double>(n);
        } else if (name == "--idle-timeout") {
            if (!number(1, 3600)) return std::nullopt;
            options.http.idleTimeoutSeconds = static_cast<unsigned>(n);
        } else if (name == "--connections-per-address") {
            if (!number(1, 100000)) return std::nullopt;
            options.http.connectionsPerAddress = static_cast<unsigned>(n);
        } else if (name == "--client-address-header") {
            options.http.clientAddressHeader = value;
        } else if (name == "--board") {
            options.board = value;
        } else if (name == "--prev") {
            options.prevBoard = value;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // The two sides are equal both when neither store is given and when both are, so one test
    // covers the two mistakes.
    if (options.dbPath.empty() == options.redisAddress.empty()) {
        error = "give exactly one store: --db FILE or --redis HOST:PORT";
        return std::nullopt;
    }
    if (options.service.gameCodes.empty()) {
        error = "no game codes: give --game-codes or --game-codes-file";
        return std::nullopt;
    }
    if (options.command == ServerOptions::Command::serve && options.port < 0) {
        error = "--port is required";
        return std::nullopt;
    }
    if (options.command == ServerOptions::Command::rollover) {
        // The suffix adds 5 characters, so a board name longer than 27 needs its own --prev: 28 +
        // 5 is over the limit of 32.
        if (options.prevBoard.empty()) options.prevBoard = options.board + "_prev";
        // A rollover empties the previous board before moving the current one there, so with equal
        // names it would delete the very scores it should keep.
        if (!IsValidName(options.board) || !IsValidName(options.prevBoard) ||
            options.board == options.prevBoard) {
            error =
                "rollover needs --board NAME (and --prev NAME, different) of 1 to 32 of A-Z a-z 0-9 _ . -";
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace leaderboard
