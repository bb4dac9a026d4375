// The ranking scenarios' hand on the leaderboard server.
//   rank_seed BASE_URL GAME_CODE BOARD COUNT     posts COUNT players ("Rival01", ...) with falling
//                                               scores from 9900 down, their user keys spread over a
//                                               few countries; exit 0 when every post was taken
//   rank_seed BASE_URL GAME_CODE BOARD ask USERID   prints the server's getmyrank reply for USERID
#include <httplib.h>

#include <cstdio>
#include <string>

namespace {
std::string Base64(const std::string& in) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
    }
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && !(argc == 6 && std::string(argv[4]) == "ask")) {
        std::fprintf(stderr, "usage: rank_seed BASE_URL GAME_CODE BOARD COUNT | ask USERID\n");
        return 2;
    }
    httplib::Client client(argv[1]);  // http://127.0.0.1:PORT
    if (argc == 6) {
        auto reply =
            client.Post("/getmyrank",
                        httplib::Params{{"gameCode", argv[2]}, {"boardName", argv[3]}, {"userID", argv[5]}});
        if (!reply) return 1;
        std::printf("%s\n", reply->body.c_str());
        return 0;
    }
    int count = std::stoi(argv[4]);
    const char* countries[] = {"KR", "US", "JP", "DE", "BR", "FR"};
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Rival%02d", i);
        // Ten characters of the game's key alphabet, then the country.
        std::string key = std::string("SEEDKEY") + "ABCDEFGHJK"[i % 10] + "LMNPQRSTUV"[i / 10 % 10] + "Q" +
                          countries[i % 6];
        httplib::Params form{{"gameCode", argv[2]},
                             {"boardName", argv[3]},
                             {"userID", key + Base64(name)},
                             {"score", std::to_string(10000 - i * 100)}};
        auto reply = client.Post("/sendscore", form);
        if (!reply || reply->body.rfind("1&", 0) != 0) {
            std::fprintf(stderr, "rank_seed: %s was not taken: %s\n", name,
                         reply ? reply->body.c_str() : "no reply");
            return 1;
        }
    }
    return 0;
}
