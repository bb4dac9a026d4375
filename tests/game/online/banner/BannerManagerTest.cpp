#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "engine/platform/Prefs.h"
#include "engine/services/Analytics.h"
#include "game/online/BannerManager.h"
#include "tests/support/FreshGame.h"
#include "tests/support/PictureFixtures.h"

namespace fs = std::filesystem;

namespace {
const std::string kReproducer =
    std::string(ARENA_SOURCE_DIR) + "/tests/fuzz/banner/crashes/jpeg_huffman_counts_over_256.jpg";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A banner host on loopback. Files by name: "deep16.png" is the 16-bit PNG the old image reader
// gave up on without a reason, "fill.jpg" the JPEG with a fill byte before its start, "missing.png"
// is a 404, names starting with "slow" take 300 ms, "held.png" waits until Release(), other
// pictures are a good 16x8 PNG and anything else is a few bytes of text.
class BannerServer {
public:
    BannerServer() {
        server.Get("/list.txt", [this](const httplib::Request&, httplib::Response& res) {
            ++listRequests;
            std::lock_guard lock(mutex);
            res.set_content(list, "text/plain");
        });
        server.Get(R"(/files/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            ++fileRequests;
            int now = ++inFlight;
            for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
            }
            Serve(req.matches[1], res);
            --inFlight;
        });
        server.set_keep_alive_max_count(1);  // no idle connections to wait for at stop
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BannerServer() {
        Release();
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    void SetList(const std::string& text) {
        std::lock_guard lock(mutex);
        list = text;
    }
    // A list of type-1 entries, one per file name.
    void SetPictures(std::initializer_list<std::string> names) {
        std::string text = "1\n";
        for (const auto& name : names) text += "1\n" + Url("/files/" + name) + "\napp." + name + "\n";
        SetList(text);
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        releasedChanged.notify_all();
    }
    std::atomic<int> listRequests{0}, fileRequests{0}, inFlight{0}, mostAtOnce{0};
    std::atomic<int> fileDelayMs{0};

private:
    void Serve(const std::string& name, httplib::Response& res) {
        if (fileDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(fileDelayMs));
        if (name == "missing.png") {
            res.status = 404;
        } else if (name == "deep16.png") {
            res.set_content(fixtures::Png16WithOversizedDataLength(), "image/png");
        } else if (name == "fill.jpg") {
            res.set_content(fixtures::WithLeadingFillByte(ReadAll(kReproducer)), "image/jpeg");
        } else if (name.find(".png") != std::string::npos || name.find(".jpg") != std::string::npos) {
            if (name.starts_with("slow")) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (name == "held.png") {
                std::unique_lock lock(mutex);
                releasedChanged.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
            }
            res.set_content(fixtures::RgbaPng(16, 8), "image/png");
        } else {
            res.set_content("hostile bytes: " + name + "\n", "application/octet-stream");
        }
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable releasedChanged;
    bool released = false;
    std::string list;
};

class BannerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("arena-banner-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Content::SetUserDataDir(dir);
        engine::WallClock::SetLocal(*engine::WallClock::Parse("2026-12-22T10:00:00"), 0);
        auto sink = std::make_unique<engine::MemoryAnalyticsSink>();
        analytics = sink.get();
        engine::Analytics::SetSink(std::move(sink));
    }
    void TearDown() override {
        FreshGame::Reset();  // transfers stop before their folder goes
        fs::remove_all(dir);
    }

    BannerManager* MakeManager() {
        engine::Node* root = engine::Node::Create("BannerManager");
        auto* m = root->AddComponent<BannerManager>();
        m->url_AND = server.Url("/list.txt");
        m->bannerWaitSeconds = 60;  // loopback files always arrive in time unless a test holds them
        for (auto [field, name] : {std::pair{&m->bannerImageFull, "Full"},
                                   {&m->bannerVideoFull, "Video"},
                                   {&m->ButtonClose, "Close"},
                                   {&m->LoadingBar, "Bar"},
                                   {&m->Agreement, "Agreement"},
                                   {&m->logo, "Logo"}}) {
            *field = root->CreateChild(name);
        }
        return m;
    }

    // Loads and steps frames until the callback reports (bounded: the server is on loopback).
    std::optional<bool> Load(BannerManager* m) {
        std::optional<bool> result;
        m->LoadBanner([&](bool ok) { result = ok; });
        for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !result && std::chrono::steady_clock::now() < giveUp;) {
            engine::World::Get().Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    }

    // Steps frames until DONE holds (bounded).
    void StepUntil(const std::function<bool()>& done) {
        for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !done() && std::chrono::steady_clock::now() < giveUp;) {
            engine::World::Get().Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The next start of the game: a fresh world and manager on the same folder and preferences.
    BannerManager* Restart() {
        FreshGame::Restart();
        return MakeManager();
    }

    fs::path Stored(const std::string& url) const { return dir / "banners" / BannerFileNameOf(url); }

    FreshGame fresh;
    fs::path dir;
    BannerServer server;
    engine::MemoryAnalyticsSink* analytics = nullptr;
};
}  // namespace

TEST_F(BannerManagerTest, FourLineListGivesOneFullBannerStoredUnderADerivedName) {
    const std::string url = server.Url("/files/promo.png");
    server.SetList("1\n1\n" + url + "\ncom.example.other\n");
    BannerManager* m = MakeManager();
    EXPECT_EQ(Load(m), true);
    ASSERT_EQ(m->bannerList.size(), 1u);
    EXPECT_EQ(m->bannerList[0].fileName, BannerFileNameOf(url));
    EXPECT_EQ(m->bannerList[0].productID, "com.example.other");
    EXPECT_TRUE(fs::exists(Stored(url)));
    EXPECT_FALSE(fs::exists(dir / "promo.png"));
    EXPECT_EQ(engine::Prefs::Store().GetInt("BannerInfo3"), m->CurrentPeriodIndex());
    EXPECT_EQ(*engine::ReadFile(dir / "bannerinfo3.txt"), "1\n1\n" + url + "\ncom.example.other\n");

    // A second start on the same day reads the cache and asks the network nothing.
    int requests = server.listRequests + server.fileRequests;
    BannerManager* again = Restart();
    EXPECT_EQ(Load(again), true);
    EXPECT_EQ(server.listRequests + server.fileRequests, requests);
    ASSERT_EQ(again->bannerList.size(), 1u);
    EXPECT_EQ(again->bannerList[0].fileName, BannerFileNameOf(url));
}

TEST(BannerFileNameTest, NamesAreDerivedFromTheWholeAddress) {
    const std::string a = BannerFileNameOf("http://host/a/promo.png");
    EXPECT_EQ(a.size(), 20u);
    EXPECT_TRUE(a.ends_with(".png"));
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), 16u);
    EXPECT_EQ(a, BannerFileNameOf("http://host/a/promo.png"));  // the same at every start
    EXPECT_NE(a, BannerFileNameOf("http://host/b/promo.png"));
    struct Case {
        const char* url;
        const char* extension;  // "" when nothing is stored
    };
    const Case cases[] = {
        {"http://h/x.jpg", ".jpg"},
        {"http://h/x.png?v=2", ".png"},
        {"http://h/clip.mp4", ".mp4"},
        {"http://h/clip.avi", ".avi"},
        {"http://h/prefs.sqlite", ""},
        {"http://h/prefs.sqlite-wal", ""},
        {"http://h/bannerinfo3.txt", ""},
        {"http://h/analytics.jsonl", ""},
        {"http://h/page.html", ""},
        {"http://h/x.png/..", ""},
        {"http://h/..", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string name = BannerFileNameOf(c.url);
        if (*c.extension == '\0') {
            EXPECT_EQ(name, "");
            EXPECT_EQ(BannerFileKindOf(c.url), BannerFileKind::None);
        } else {
            EXPECT_TRUE(name.ends_with(c.extension)) << name;
            EXPECT_EQ(name.size(), 16 + std::string(c.extension).size());
        }
    }
    EXPECT_EQ(BannerFileKindOf("http://h/x.jpg"), BannerFileKind::Picture);
    EXPECT_EQ(BannerFileKindOf("http://h/x.avi"), BannerFileKind::Video);
}

TEST_F(BannerManagerTest, AListNamingTheGamesOwnFilesLeavesThemUntouched) {
    // The game's own files, as a player's folder holds them.
    const std::vector<std::string> own = {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm",
                                          "analytics.jsonl"};
    for (const auto& name : own) std::ofstream(dir / name, std::ios::binary) << "the game's own " << name;
    std::string list = "1\n";
    for (const auto& name : own) list += "1\n" + server.Url("/files/" + name) + "\nx.app\n";
    list += "1\n" + server.Url("/files/bannerinfo3.txt") + "\nx.app\n";
    // Names that reach for the data folder through the address.
    list += "1\n" + server.Url("/files/..") + "\nx.app\n1\n" + server.Url("/files/missing.png") + "\ny.app\n";
    const std::string good = server.Url("/files/ok.png");
    list += "1\n" + good + "\nz.app\n1\n" + good + "\nz2.app\n";  // one file, two entries
    server.SetList(list);

    BannerManager* m = MakeManager();
    EXPECT_EQ(Load(m), true);
    for (const auto& name : own) EXPECT_EQ(*engine::ReadFile(dir / name), "the game's own " + name) << name;
    EXPECT_EQ(*engine::ReadFile(dir / "bannerinfo3.txt"), list);
    // Only the picture was fetched, once, into the banner folder under its derived name.
    EXPECT_EQ(server.fileRequests, 2);  // missing.png and ok.png
    std::vector<fs::path> stored;
    for (const auto& e : fs::directory_iterator(dir / "banners")) stored.push_back(e.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], Stored(good));
    ASSERT_EQ(m->bannerList.size(), 9u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(m->bannerList[i].fileName, "") << i;
    EXPECT_EQ(m->bannerList[7].fileName, BannerFileNameOf(good));
    EXPECT_EQ(m->bannerList[8].fileName, BannerFileNameOf(good));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "missing.png"));
}

TEST_F(BannerManagerTest, AnOldCacheThatNamesFilesInTheDataFolderNeitherReadsNorRemovesThem) {
    // A cache written before banner files had a folder of their own: its entries named files in
    // the data folder itself, a broken picture among them.
    std::ofstream(dir / "prefs.sqlite", std::ios::binary) << "the game's own prefs";
    std::ofstream(dir / "promo.png", std::ios::binary) << fixtures::Png16WithOversizedDataLength();
    std::ofstream(dir / "bannerinfo3.txt")
        << "1\n1\nhttp://host/prefs.sqlite\na.app\n1\nhttp://host/promo.png\nb.app\n";
    engine::Prefs::Store().SetInt("BannerInfo3", MakeManager()->CurrentPeriodIndex());
    BannerManager* m = Restart();
    ASSERT_EQ(Load(m), true);
    int closed = 0;
    m->ShowFullBanner([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(*engine::ReadFile(dir / "prefs.sqlite"), "the game's own prefs");
    EXPECT_EQ(*engine::ReadFile(dir / "promo.png"), fixtures::Png16WithOversizedDataLength());
}

TEST_F(BannerManagerTest, UndecodableFilesAreSkippedRemovedAndNotTriedAgain) {
    // The 16-bit PNG crashed the old image reader's caller; the fill-byte JPEG walked around its
    // JPEG guard and wrote past a table; the "video" is a few bytes of text.
    for (const char* bad : {"deep16.png", "fill.jpg", "clip.mp4"}) {
        SCOPED_TRACE(bad);
        engine::Prefs::Use(std::make_unique<engine::MemoryPrefs>());
        fs::remove_all(dir / "banners");
        const std::string url = server.Url(std::string("/files/") + bad);
        server.SetPictures({bad});
        BannerManager* m = Restart();
        ASSERT_EQ(Load(m), true);
        ASSERT_TRUE(fs::exists(Stored(url)));
        engine::LogCapture log;
        int closed = 0;
        m->ShowFullBanner([&] { ++closed; });
        EXPECT_EQ(closed, 1);  // the boot goes on at once
        EXPECT_FALSE(m->ButtonClose->activeSelf());
        EXPECT_FALSE(m->bannerImageFull->activeSelf());
        EXPECT_FALSE(m->bannerVideoFull->activeSelf());
        EXPECT_TRUE(log.Contains("banner " + url + " not shown: ")) << ::testing::PrintToString(log.Lines());
        EXPECT_FALSE(fs::exists(Stored(url)));

        // The next start (same period, from the cache) meets no file and goes on as well.
        BannerManager* next = Restart();
        ASSERT_EQ(Load(next), true);
        next->ShowFullBanner([&] { ++closed; });
        EXPECT_EQ(closed, 2);
    }
}

TEST_F(BannerManagerTest, ABannerThatCannotShowGivesWayToOneThatCan) {
    const std::string good = server.Url("/files/good.png");
    for (uint64_t seed = 0; seed < 6; ++seed) {
        SCOPED_TRACE(seed);
        engine::Prefs::Use(std::make_unique<engine::MemoryPrefs>());
        server.SetPictures({"deep16.png", "missing.png", "good.png", "page.html"});
        BannerManager* m = Restart();
        ASSERT_EQ(Load(m), true);
        engine::Random::Seed(seed);
        int closed = 0;
        m->ShowFullBanner([&] { ++closed; });
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(m->shownBanner.url, good);
        EXPECT_TRUE(m->bannerImageFull->activeSelf());
        EXPECT_TRUE(m->ButtonClose->activeSelf());
    }
}

TEST_F(BannerManagerTest, TheBootWaitsOnlySoLongAndLateFilesShowOnALaterStart) {
    const std::string held = server.Url("/files/held.png"), good = server.Url("/files/good.png");
    server.SetPictures({"held.png", "good.png"});
    BannerManager* m = MakeManager();
    m->bannerWaitSeconds = 0.5f;
    std::optional<bool> result;
    m->LoadBanner([&](bool ok) { result = ok; });
    // Frames that take no time run until the list and the good file are in, however long a busy
    // machine needs for that: only the game's own clock decides when the boot stops waiting.
    const double start = engine::Time::realtimeSinceStartup();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!result && !(fs::exists(Stored(good)) && engine::Http::pendingCount() == 1) &&
           std::chrono::steady_clock::now() < giveUp) {
        engine::World::Get().Step(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 3 && !result; ++i) engine::World::Get().Step(0);  // the file is filed
    ASSERT_FALSE(result) << "the boot reported before its wait was over";
    for (int frames = 0; frames < 3000 && !result; ++frames) engine::World::Get().Step(1.0f / 60);
    EXPECT_EQ(result, true);
    // Half a second of frames, plus the one that reports.
    EXPECT_LE(engine::Time::realtimeSinceStartup() - start, 0.5 + 1.5 / 60);
    ASSERT_EQ(m->bannerList.size(), 2u);
    EXPECT_EQ(m->bannerList[0].fileName, "");  // still on its way: never picked for show
    EXPECT_EQ(m->bannerList[1].fileName, BannerFileNameOf(good));
    EXPECT_FALSE(engine::Prefs::Store().HasKey("BannerInfo3"));  // not every file is here yet
    for (uint64_t seed = 0; seed < 4; ++seed) {
        engine::Random::Seed(seed);
        m->ShowFullBanner([] {});
        EXPECT_EQ(m->shownBanner.url, good);
        m->OnClose();
    }

    // The held file arrives while the game goes on; the period is then fetched.
    server.Release();
    StepUntil([] { return engine::Http::pendingCount() == 0; });
    StepUntil([] { return engine::Prefs::Store().HasKey("BannerInfo3"); });
    EXPECT_TRUE(fs::exists(Stored(held)));
    EXPECT_EQ(m->bannerList[0].fileName, "");  // this start keeps the lists it reported

    BannerManager* next = Restart();
    ASSERT_EQ(Load(next), true);
    ASSERT_EQ(next->bannerList.size(), 2u);
    EXPECT_EQ(next->bannerList[0].fileName, BannerFileNameOf(held));
}

TEST_F(BannerManagerTest, AListThatNeverComesReportsFalseInTime) {
    BannerManager* m = MakeManager();
    m->bannerWaitSeconds = 0.25f;
    m->url_AND = server.Url("/files/held.png");  // answers only when released
    std::optional<bool> result;
    m->LoadBanner([&](bool ok) { result = ok; });
    for (int i = 0; i < 20 && !result; ++i) engine::World::Get().Step(1.0f / 60);
    EXPECT_EQ(result, false);
}

TEST_F(BannerManagerTest, ListsAreCappedAndFilesFetchedAFewAtATime) {
    std::string list = "1\n";
    for (int i = 0; i < 100; ++i)
        list += "1\n" + server.Url("/files/n" + std::to_string(i) + ".png") + "\napp\n";
    server.SetList(list);
    server.fileDelayMs = 20;
    engine::LogCapture log;
    BannerManager* m = MakeManager();
    EXPECT_EQ(Load(m), true);
    EXPECT_EQ(m->bannerList.size(), BannerListText::kMaxEntries);
    EXPECT_EQ(server.fileRequests, static_cast<int>(BannerListText::kMaxEntries));
    EXPECT_LE(server.mostAtOnce, static_cast<int>(BannerManager::kMaxDownloadsAtOnce));
    EXPECT_GE(server.mostAtOnce, 2);
    EXPECT_TRUE(log.Contains("banner list: 100 entries, only the first 32 are used"));
    EXPECT_TRUE(log.Contains("banner files: 32 to fetch, 4 at a time"));
    for (const auto& banner : m->bannerList) EXPECT_FALSE(banner.fileName.empty()) << banner.url;
}

TEST_F(BannerManagerTest, UnfinishedDownloadsAreRemovedAtTheNextStart) {
    // What a run that ended in the middle of its downloads leaves behind.
    fs::create_directories(dir / "banners");
    const std::string kept = BannerFileNameOf("http://host/kept.png");
    std::ofstream(dir / "banners" / (kept + ".part")) << "half";
    std::ofstream(dir / "banners" / kept) << "whole";
    std::ofstream(dir / "notes.part") << "not a banner download";
    std::ofstream(dir / "bannerinfo3.txt") << "1\n1\nhttp://host/kept.png\na.app\n";
    engine::Prefs::Store().SetInt("BannerInfo3", MakeManager()->CurrentPeriodIndex());
    BannerManager* m = Restart();
    engine::LogCapture log;
    EXPECT_EQ(Load(m), true);
    EXPECT_FALSE(fs::exists(dir / "banners" / (kept + ".part")));
    EXPECT_TRUE(fs::exists(dir / "banners" / kept));
    EXPECT_TRUE(fs::exists(dir / "notes.part"));  // outside the banner folder nothing is touched
    EXPECT_TRUE(log.Contains("banner files: removed 1 unfinished downloads"));

    // Downloads still running when the game quits leave nothing behind either.
    engine::Prefs::Use(std::make_unique<engine::MemoryPrefs>());
    server.SetPictures({"held.png"});
    BannerManager* running = Restart();
    running->LoadBanner([](bool) {});
    StepUntil([&] { return server.fileRequests > 0; });
    ASSERT_TRUE(fs::exists(Stored(server.Url("/files/held.png")).string() + ".part"));
    running->OnApplicationQuit();
    EXPECT_FALSE(fs::exists(Stored(server.Url("/files/held.png")).string() + ".part"));
    EXPECT_EQ(engine::Http::pendingCount(), 0);
}

TEST_F(BannerManagerTest, ALaterLoadReplacesOneStillDownloading) {
    std::string first;
    for (const char* name : {"slow1.png", "slow2.png", "slow3.png"})
        first += "1\n" + server.Url("/files/") + name + "\nfirst.app\n";
    server.SetList("1\n" + first);
    BannerManager* m = MakeManager();
    int reports = 0;
    m->LoadBanner([&](bool) { ++reports; });
    StepUntil([&] { return server.fileRequests >= 3; });
    ASSERT_EQ(server.fileRequests, 3);

    // The list changed and shrank while the first load's files are still on their way.
    const std::string second = server.Url("/files/b.png");
    server.SetList("1\n1\n" + second + "\nsecond.app\n");
    std::optional<bool> result;
    m->LoadBanner([&](bool ok) {
        ++reports;
        result = ok;
    });
    StepUntil([&] { return engine::Http::pendingCount() == 0 && result; });
    for (int i = 0; i < 5; ++i) engine::World::Get().Step(1.0f / 60);
    EXPECT_EQ(result, true);
    EXPECT_EQ(reports, 1);  // the replaced load reports nothing
    ASSERT_EQ(m->bannerList.size(), 1u);
    EXPECT_EQ(m->bannerList[0].productID, "second.app");
    EXPECT_EQ(m->bannerList[0].fileName, BannerFileNameOf(second));
    // The replaced load's downloads were stopped, not left to land.
    EXPECT_FALSE(fs::exists(Stored(server.Url("/files/slow1.png"))));
}

TEST_F(BannerManagerTest, EntryWithoutStoreIdIsDownloadedButNotFiled) {
    const std::string picture = server.Url("/files/a.png"), video = server.Url("/files/b.mp4");
    server.SetList("1\n1\n" + picture + "\n\n2\n" + video + "\nvideo.app\n");
    BannerManager* m = MakeManager();
    EXPECT_EQ(Load(m), true);
    EXPECT_TRUE(m->bannerList.empty());
    ASSERT_EQ(m->bannerListCustom.size(), 1u);
    EXPECT_TRUE(fs::exists(Stored(picture)));
    EXPECT_TRUE(fs::exists(Stored(video)));
}

TEST_F(BannerManagerTest, UnusableListMarksThePeriodAndCachedVideoOnlyListReportsFalse) {
    server.SetList("2\n1\nx\ny\n");
    BannerManager* m = MakeManager();
    EXPECT_EQ(Load(m), false);
    EXPECT_EQ(*engine::ReadFile(dir / "bannerinfo3.txt"), "1\n");
    EXPECT_EQ(engine::Prefs::Store().GetInt("BannerInfo3"), m->CurrentPeriodIndex());

    std::ofstream(dir / "bannerinfo3.txt") << "1\n2\nhttp://host/v.mp4\nvideo.app\n";
    EXPECT_EQ(Load(m), false);  // from the cache: no full-screen banner
    EXPECT_EQ(m->bannerListCustom.size(), 1u);
    EXPECT_TRUE(m->ready);
}

TEST_F(BannerManagerTest, NoNetworkReportsFalseAndRetriesNextStart) {
    BannerManager* m = MakeManager();
    m->url_AND = "http://127.0.0.1:1/list.txt";
    engine::LogCapture log;
    EXPECT_EQ(Load(m), false);
    EXPECT_FALSE(engine::Prefs::Store().HasKey("BannerInfo3"));
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(BannerManagerTest, FullBannerShowsThePictureAndATapOpensTheStorePage) {
    server.SetList("1\n1\n" + server.Url("/files/promo.png") + "\ncom.example.other&x=1\n");
    BannerManager* m = MakeManager();
    ASSERT_EQ(Load(m), true);
    std::string opened;
    engine::Application::openUrl = [&](const std::string& url) { opened = url; };
    int closed = 0;
    m->ShowFullBanner([&] { ++closed; });
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(m->ButtonClose->activeSelf());
    EXPECT_TRUE(m->bannerImageFull->activeSelf());
    EXPECT_FALSE(m->LoadingBar->activeSelf());
    m->OnClickBanner();
    EXPECT_EQ(closed, 1);
    // The store address is the shipped "storeUrl" setting.
    EXPECT_EQ(opened, "https://play.google.com/store/apps/details?id=com.example.other%26x%3D1");
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, "clickBanner");
    EXPECT_EQ(analytics->events[0].parameters.at("url"), "com.example.other&x=1");
    EXPECT_FALSE(m->ButtonClose->activeSelf());
    engine::Application::openUrl = nullptr;
}

TEST_F(BannerManagerTest, BannersThatCannotShowCloseAtOnce) {
    BannerManager* m = MakeManager();
    int closed = 0;
    m->ShowFullBanner([&] { ++closed; });  // not ready
    EXPECT_EQ(closed, 1);
    std::ofstream(dir / "bannerinfo3.txt")
        << "1\n1\nhttp://host/gone.png\na.app\n1\nhttp://host/page.html\nb.app\n";
    engine::Prefs::Store().SetInt("BannerInfo3", m->CurrentPeriodIndex());
    // gone.png is not in the folder; page.html is neither a picture nor a video. Neither leaves a
    // bare close button on screen: the close callback runs at once.
    for (size_t which : {0u, 1u}) {
        ASSERT_EQ(Load(m), true);
        m->bannerList = {m->bannerList[which]};
        m->ShowFullBanner([&] { ++closed; });
        EXPECT_EQ(closed, 2 + static_cast<int>(which));
        EXPECT_FALSE(m->ButtonClose->activeSelf());
    }
}

TEST_F(BannerManagerTest, AgreeingIsRememberedAndRunsTheCallback) {
    BannerManager* m = MakeManager();
    engine::World::Get().Step(1.0f / 60);  // Start hides the panel
    EXPECT_FALSE(m->Agreement->activeSelf());
    bool agreed = false;
    m->ShowAgreement([&] { agreed = true; });
    EXPECT_TRUE(m->Agreement->activeSelf());
    m->OnAgree();
    EXPECT_TRUE(agreed);
    EXPECT_EQ(engine::Prefs::Store().GetInt("AgreementCheck"), 1);
    EXPECT_FALSE(m->Agreement->activeSelf());
}

TEST(BannerListTextTest, ParsingRules) {
    auto list = BannerListText::Parse("1\r\n1\r\nhttp://a/x.png\r\nid1\r\nbad\r\nhttp://a/y.png\r\nid2\r\n");
    EXPECT_TRUE(list.usable);
    EXPECT_FALSE(list.complete);  // the second type line is not a number
    ASSERT_EQ(list.OfType(1).size(), 1u);
    EXPECT_EQ(list.OfType(1)[0].fileName, BannerFileNameOf("http://a/x.png"));
    EXPECT_FALSE(BannerListText::Parse("").usable);
    EXPECT_FALSE(BannerListText::Parse("one\n").usable);
    auto trailing = BannerListText::Parse("1\n1\nhttp://a/z.png");  // an entry cut short is not filed
    EXPECT_TRUE(trailing.OfType(1).empty());
    EXPECT_EQ(trailing.entries.size(), 1u);
}

TEST(BannerListTextTest, EntriesPastTheCapAreCountedNotKept) {
    auto entries = [](int n, const char* end) {
        std::string text = "1";
        for (int i = 0; i < n; ++i) text += "\n1\nhttp://a/" + std::to_string(i) + ".png\nid";
        return BannerListText::Parse(text + end);
    };
    const int cap = static_cast<int>(BannerListText::kMaxEntries);
    for (const char* end : {"", "\n", "\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(end));
        EXPECT_EQ(entries(cap, end).entries.size(), BannerListText::kMaxEntries);
        EXPECT_EQ(entries(cap, end).dropped, 0u);
        auto over = entries(3000, end);
        EXPECT_EQ(over.entries.size(), BannerListText::kMaxEntries);
        EXPECT_EQ(over.dropped, 3000u - BannerListText::kMaxEntries);
        EXPECT_TRUE(over.complete);
        EXPECT_EQ(over.entries.back().info.url, "http://a/" + std::to_string(cap - 1) + ".png");
    }
}

TEST(BannerListTextTest, TypeLinesMustBeWholeNumbers) {
    struct Case {
        const char* line;
        bool number;
        int type;
    };
    const Case cases[] = {
        {"2", true, 2},    {" +1\t", true, 1},       {"-7", true, -7},
        {"+-1", false, 0}, {"++1", false, 0},        {"--1", false, 0},
        {"+", false, 0},   {"1.0", false, 0},        {"0x1", false, 0},
        {"1 2", false, 0}, {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto list = BannerListText::Parse(std::string("1\n") + c.line + "\nhttp://a/p.png\nid\n");
        EXPECT_TRUE(list.usable);
        EXPECT_EQ(list.complete, c.number);
        ASSERT_EQ(list.entries.size(), c.number ? 1u : 0u);
        if (c.number) {
            EXPECT_EQ(list.entries[0].info.bannerType, c.type);
        }
        // The version line follows the same rule.
        EXPECT_EQ(BannerListText::Parse(std::string(c.line) + "\n").usable, c.number && c.type == 1);
    }
}
