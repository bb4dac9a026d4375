/*
 * Answers the six leaderboard requests in a plain text format: "1" with any values joined by '&'
 * on success, "0" on refusal, "2" when a nickname is taken. Handle checks the request's name,
 * parses the form and passes it to one method per request, which validates the fields before
 * touching the store. A refused form or field still has HTTP status 200 and is logged; 404 marks
 * an unknown request, and 503 a store error or a failure to find a free key.
 */
#include "server/LeaderboardService.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace leaderboard {

namespace {

// The game's own key code: base 34 without "O" and "0", left-padded with "0".
std::string AlphabetNumericCode(int64_t sn, size_t fill) {
    // 'A' is digit 0, so 0 gives "A" and 35 gives "BB". As '0' is not among the 34 digits, padding
    // cannot be mistaken for value: 35 filled to six is "0000BB". The fill is a minimum, and
    // longer codes are not cut.
    static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";
    std::string code;
    if (sn < 0) sn = 0;
    do {
        code.insert(code.begin(), kDigits[sn % 34]);
        sn /= 34;
    } while (sn > 0);
    if (code.size() < fill) code.insert(code.begin(), fill - code.size(), '0');
    return code;
}

std::string Join(std::initializer_list<int64_t> values) {
    std::string out;
    for (int64_t v : values) {
        if (!out.empty()) out += '&';
        out += std::to_string(v);
    }
    return out;
}

// Keys handed out carry "ZZ", the code for an unknown country: the server cannot tell where a
// player is, and the client shows no flag for it.
constexpr std::string_view kUnknownCountry = "ZZ";

}  // namespace

LeaderboardService::LeaderboardService(LeaderboardStore& s, ServiceConfig c, Logger l)
    : store(s), config(std::move(c)), log(std::move(l)), random(std::random_device{}()) {}

Reply LeaderboardService::Handle(std::string_view request, std::string_view body) {
    static constexpr std::string_view kRequests[] = {
        "checkUserKey", "sendscore", "getmyrank", "getrankpage", "changeNickName", "getcurrentseasoninfo"};
    // Past this check the request is one of the fixed names, which is why later messages can quote
    // it.
    if (std::find(std::begin(kRequests), std::end(kRequests), request) == std::end(kRequests)) {
        // The path is the client's text: it is not written to the log.
        log("unknown request refused");
        return {404, "0"};
    }
    std::string error;
    // The parser applies its own default limits, so raising the HTTP server's maxBody alone does
    // not let a longer form through.
    auto form = ParseForm(body, error);
    if (!form) return Refuse(request, "bad form: " + error);
    try {
        if (request == "checkUserKey") return CheckUserKey(*form);
        if (request == "sendscore") return SendScore(*form);
        if (request == "getmyrank") return GetMyRank(*form);
        if (request == "getrankpage") return GetRankPage(*form);
        if (request == "changeNickName") return ChangeNickName(*form);
        if (request == "getcurrentseasoninfo") return GetSeasonInfo(*form);
    } catch (const StoreError& e) {
        log(std::string(request) + " failed: store error: " + e.what());
        return {503, "0"};
    }
    // Reached only when a name is in kRequests but has no branch above; a new request needs both.
    log("unknown request refused");
    return {404, "0"};
}

Reply LeaderboardService::Refuse(std::string_view request, const std::string& reason) {
    log(std::string(request) + " refused: " + reason);
    return {200, "0"};
}

// Logs the refusal itself, so a caller that gets false answers "0" directly; calling Refuse there
// would log it twice. The game is set only on success.
bool LeaderboardService::ReadGame(std::string_view request, const FormFields& form, std::string& game) {
    auto code = form.Get("gameCode");
    if (!code) {
        Refuse(request, "no gameCode");
        return false;
    }
    if (!IsValidName(*code) || !config.gameCodes.count(std::string(*code))) {
        Refuse(request, "unknown gameCode");
        return false;
    }
    game = *code;
    return true;
}

bool LeaderboardService::ReadGameAndBoard(std::string_view request, const FormFields& form, std::string& game,
                                          std::string& board) {
    if (!ReadGame(request, form, game)) return false;
    auto name = form.Get("boardName");
    if (!name || !IsValidName(*name)) {
        Refuse(request, name ? "bad boardName" : "no boardName");
        return false;
    }
    board = *name;
    return true;
}

std::string LeaderboardService::NewUserKey() {
    using namespace std::chrono;
    // 2019-01-01 00:00:00 UTC, the epoch of the game's own key generator.
    constexpr int64_t kEpoch = 1546300800;
    auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    int64_t draw = 0;
    {
        // Requests run on several server threads, and the generator must not be used by two at
        // once.
        std::lock_guard lock(randomMutex);
        draw = static_cast<int64_t>(random() % 1156);
    }
    // Six characters of seconds, two of milliseconds, two of the draw and the country make 12. As
    // 34 * 34 is 1156, the two short parts always fit. Six characters last nearly 49 years from
    // the epoch, after which keys grow longer.
    return AlphabetNumericCode(now / 1000 - kEpoch, 6) + AlphabetNumericCode(now % 1000, 2) +
           AlphabetNumericCode(draw, 2) + std::string(kUnknownCountry);
}

Reply LeaderboardService::CheckUserKey(const FormFields& form) {
    constexpr std::string_view name = "checkUserKey";
    std::string game;
    if (!ReadGame(name, form, game)) return {200, "0"};
    auto key = form.Get("userKey");
    if (!key) return Refuse(name, "no userKey");
    if (key->empty()) {
        // A player without a key gets a fresh one, never handed out before.
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string fresh = NewUserKey();
            // A false answer means the key is taken, so another is drawn. Keys made in the same
            // millisecond differ only in the draw, one of 1156 values.
            if (store.AddUserKey(game, fresh)) return {200, "1&" + fresh};
        }
        log("checkUserKey failed: no free user key after 8 draws");
        return {503, "0"};
    }
    if (!IsValidUserKey(*key)) return Refuse(name, "malformed userKey " + MaskId(*key));
    if (!store.HasUserKey(game, std::string(*key))) return Refuse(name, "unknown userKey " + MaskId(*key));
    return {200, "1&" + std::string(*key)};
}

Reply LeaderboardService::SendScore(const FormFields& form) {
    constexpr std::string_view name = "sendscore";
    std::string game, board;
    if (!ReadGameAndBoard(name, form, game, board)) return {200, "0"};
    auto user = form.Get("userID");
    // The score is stored under this id, so it must pass the entry rule; ids that are only looked
    // up are held to the reader rule.
    if (!user || !IsValidEntryId(*user, config.identity))
        return Refuse(name, user ? "malformed userID " + MaskId(*user) : "no userID");
    auto text = form.Get("score");
    auto score = text ? ParseDecimal(*text, config.maxScore) : std::nullopt;
    if (!score) return Refuse(name, text ? "bad score" : "no score");
    auto entry = store.SubmitScore(game, board, std::string(*user), *score);
    // Rank and score are what the store reports, not an echo of the number sent: "1&3&1500" is
    // rank 3 with 1500.
    return {200, "1&" + Join({entry.rank, entry.score})};
}

Reply LeaderboardService::GetMyRank(const FormFields& form) {
    constexpr std::string_view name = "getmyrank";
    std::string game, board;
    if (!ReadGameAndBoard(name, form, game, board)) return {200, "0"};
    auto user = form.Get("userID");
    if (!user || !IsValidReaderId(*user, config.identity))
        return Refuse(name, user ? "malformed userID " + MaskId(*user) : "no userID");
    // A player without an entry is answered as unranked: rank 0, score 0.
    auto entry = store.GetRank(game, board, std::string(*user)).value_or(RankEntry{});
    return {200, "1&" + Join({entry.rank, entry.score})};
}

Reply LeaderboardService::GetRankPage(const FormFields& form) {
    constexpr std::string_view name = "getrankpage";
    std::string game, board;
    if (!ReadGameAndBoard(name, form, game, board)) return {200, "0"};
    auto user = form.Get("userID");
    if (!user || !IsValidReaderId(*user, config.identity))
        return Refuse(name, user ? "malformed userID " + MaskId(*user) : "no userID");
    auto text = form.Get("page");
    // Capping the page at maxPages - 1 also bounds the offset asked of the store below.
    auto pageNo = text ? ParseDecimal(*text, config.maxPages - 1) : std::nullopt;
    if (!pageNo) return Refuse(name, text ? "bad page" : "no page");
    RankPage page = store.GetRange(game, board, *pageNo * config.pageSize, config.pageSize);
    // Pages count from 0; an empty board still has its page 0.
    int64_t pageMax = std::min(config.maxPages - 1, page.total == 0 ? 0 : (page.total - 1) / config.pageSize);
    // Checked only after the query, because the total arrives with the rows. With pages of 20, 45
    // entries give a last page of 44 / 20 = 2, and 40 give 39 / 20 = 1, so a full last page is not
    // followed by an empty one.
    if (*pageNo > pageMax) return Refuse(name, "page " + std::to_string(*pageNo) + " past the last page");
    // The page, the last page and the row count come first, then three fields a row, as in
    // "1&0&0&1&abc&1&900". Ids are written as they are, so the format depends on their holding no
    // '&'.
    std::string body = "1&" + Join({*pageNo, pageMax, static_cast<int64_t>(page.rows.size())});
    for (const auto& row : page.rows) body += "&" + row.userId + "&" + Join({row.rank, row.score});
    return {200, body};
}

Reply LeaderboardService::ChangeNickName(const FormFields& form) {
    constexpr std::string_view name = "changeNickName";
    std::string game, board;
    if (!ReadGameAndBoard(name, form, game, board)) return {200, "0"};
    auto from = form.Get("userIDPrev");
    auto to = form.Get("userIDNew");
    if (!from || !IsValidReaderId(*from, config.identity))
        return Refuse(name, from ? "malformed userIDPrev " + MaskId(*from) : "no userIDPrev");
    if (!to || !IsValidEntryId(*to, config.identity))
        return Refuse(name, to ? "malformed userIDNew " + MaskId(*to) : "no userIDNew");
    // A player without an entry has nothing to move, and that counts as success; only a new id
    // that already has an entry is answered with "2".
    switch (store.Rename(game, board, std::string(*from), std::string(*to))) {
        case RenameResult::moved:
        case RenameResult::nothingToMove:
            return {200, "1"};
        case RenameResult::taken:
            log("changeNickName refused: userIDNew " + MaskId(*to) + " already has an entry");
            return {200, "2"};
    }
    return {200, "0"};
}

Reply LeaderboardService::GetSeasonInfo(const FormFields& form) {
    std::string game;
    if (!ReadGame("getcurrentseasoninfo", form, game)) return {200, "0"};
    // The season belongs to the game as a whole, so no board is read.
    return {200, "1&" + std::to_string(store.GetSeason(game))};
}

}  // namespace leaderboard
