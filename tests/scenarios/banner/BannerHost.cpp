// A banner host on loopback for the banner scenarios: it serves banner lists that name the game's
// own files, pictures that broke the old image reader, a file that never finishes, and a list of
// thousands of entries.
//   banner_host PORT_FILE REPRODUCER_JPEG
// It binds 127.0.0.1 on a free port, writes the port to PORT_FILE and serves until it is killed
// (or for ten minutes at most, so a scenario that dies never leaves it behind).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/PictureFixtures.h"

namespace {
std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Entry(const std::string& base, int type, const std::string& file, const std::string& app) {
    return std::to_string(type) + "\n" + base + "/files/" + file + "\n" + app + "\n";
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: banner_host PORT_FILE REPRODUCER_JPEG\n");
        return 2;
    }
    const std::string reproducer = ReadAll(argv[2]);
    if (reproducer.empty()) {
        std::fprintf(stderr, "banner_host: cannot read %s\n", argv[2]);
        return 2;
    }
    httplib::Server server;
    std::atomic<bool> stopping{false};
    int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "banner_host: cannot bind 127.0.0.1\n");
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    // Lists. Each names files by the address a hostile or careless list writer would use.
    server.Get("/hostile/list.txt", [&](const httplib::Request&, httplib::Response& res) {
        std::string list = "1\n";
        for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm",
                                 "prefs.sqlite-journal", "bannerinfo3.txt", "analytics.jsonl"})
            list += Entry(base, 1, name, "com.example.hostile");
        list += Entry(base, 1, "good.png", "com.example.good");
        res.set_content(list, "text/plain");
    });
    // One picture each: /deep16.png/list.txt, /fill.jpg/list.txt, /huffman.jpg/list.txt.
    server.Get(R"(/(deep16\.png|fill\.jpg|huffman\.jpg)/list\.txt)", [&](const httplib::Request& req,
                                                                         httplib::Response& res) {
        res.set_content("1\n" + Entry(base, 1, req.matches[1], "com.example.picture"), "text/plain");
    });
    server.Get("/slow/list.txt", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("1\n" + Entry(base, 1, "hang.png", "com.example.hang"), "text/plain");
    });
    server.Get("/many/list.txt", [&](const httplib::Request&, httplib::Response& res) {
        std::string list = "1\n";
        for (int i = 0; i < 3000; ++i)
            list += Entry(base, 1, "n" + std::to_string(i) + ".png", "com.example.many");
        res.set_content(list, "text/plain");
    });

    // Files.
    server.Get(R"(/files/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        if (name == "good.png" || (name.starts_with("n") && name.ends_with(".png"))) {
            res.set_content(fixtures::RgbaPng(16, 8), "image/png");
        } else if (name == "deep16.png") {
            res.set_content(fixtures::Png16WithOversizedDataLength(), "image/png");
        } else if (name == "fill.jpg") {
            res.set_content(fixtures::WithLeadingFillByte(reproducer), "image/jpeg");
        } else if (name == "huffman.jpg") {
            res.set_content(reproducer, "image/jpeg");
        } else if (name == "hang.png") {
            // Never finishes while the scenario runs: the game must not wait for it.
            for (int i = 0; i < 600 && !stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            res.set_content(fixtures::RgbaPng(16, 8), "image/png");
        } else {
            res.set_content("hostile bytes: " + name + "\n", "application/octet-stream");
        }
    });

    std::thread watchdog([&] {
        for (int i = 0; i < 6000 && !stopping; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stopping = true;
        server.stop();
    });
    {
        std::ofstream out(argv[1], std::ios::trunc);
        out << port << "\n";
    }
    server.listen_after_bind();
    stopping = true;
    watchdog.join();
    return 0;
}
