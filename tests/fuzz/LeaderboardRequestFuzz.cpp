// A leaderboard request body from anyone on the network: the form parser and every request of the
// service must never crash, and a reply is always one of the protocol's shapes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/FormParser.h"
#include "server/LeaderboardService.h"
#include "server/SqliteStore.h"

namespace {

std::string Encode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) out += {'%', kHex[c >> 4], kHex[c & 15]};
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace leaderboard;
    static SqliteStore store(":memory:");
    static LeaderboardService service(store,
                                      ServiceConfig{.gameCodes = {"arena"}, .pageSize = 3, .maxPages = 4},
                                      [](const std::string&) {});
    static const char* const kRequests[] = {"checkUserKey", "sendscore",      "getmyrank",
                                            "getrankpage",  "changeNickName", "getcurrentseasoninfo",
                                            "other"};
    if (size == 0) return 0;
    const char* request = kRequests[data[0] % 7];
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string error;
    if (auto form = ParseForm(body, error)) {
        // What parses once parses again, field for field, from its own re-encoding.
        std::string again;
        for (const auto& [name, value] : form->All())
            again += (again.empty() ? "" : "&") + Encode(name) + "=" + Encode(value);
        auto reparsed = ParseForm(again, error, FormLimits{1 << 20, 16, 32, 512});
        if (!reparsed || reparsed->All() != form->All()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    Reply reply = service.Handle(request, body);
    const std::string& text = reply.body;
    bool shaped = text == "0" || text == "1" || text == "2" || text.rfind("1&", 0) == 0;
    if (!shaped || text.find_first_of("\r\n") != std::string::npos) std::abort();
    return 0;
}
