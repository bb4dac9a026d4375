#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "engine/platform/Prefs.h"
#include "engine/services/Analytics.h"
#include "game/online/BannerManager.h"
#include "tests/support/FreshGame.h"

namespace fs = std::filesystem;

namespace {
// A 1x1 PNG.
const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                              0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                              0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

class BannerServer {
public:
    BannerServer() {
        server.Get("/list.txt", [this](const httplib::Request&, httplib::Response& res) {
            ++listRequests;
            res.set_content(list, "text/plain");
        });
        server.Get(R"(/files/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            ++fileRequests;
            if (req.matches[1] == "missing.png") {
                res.status = 404;
                return;
            }
            if (std::string(req.matches[1]).starts_with("slow")) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content(std::string(reinterpret_cast<const char*>(kPng), sizeof kPng), "image/png");
        });
        server.set_keep_alive_max_count(1);  // no idle connections to wait for at stop
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BannerServer() {
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    std::string list;
    std::atomic<int> listRequests{0}, fileRequests{0};

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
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
        for (auto [field, name] : {std::pair{&m->bannerImageFull, "Full"}, {&m->ButtonClose, "Close"},
                                   {&m->LoadingBar, "Bar"}, {&m->Agreement, "Agreement"}, {&m->logo, "Logo"}}) {
            *field = root->CreateChild(name);
        }
        return m;
    }

    // Loads and steps frames until the callback reports (bounded: the server is on loopback).
    std::optional<bool> Load(BannerManager* m) {
        std::optional<bool> result;
        m->LoadBanner([&](bool ok) { result = ok; });
        for (int i = 0; i < 3000 && !result; ++i) {
            engine::World::Get().Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    }

    FreshGame fresh;
    fs::path dir;
    BannerServer server;
    engine::MemoryAnalyticsSink* analytics = nullptr;
};
}  // namespace

TEST_F(BannerManagerTest, FourLineListGivesOneFullBannerStoredUnderItsFileName) {
    server.list = "1\n1\n" + server.Url("/files/promo.png") + "\ncom.example.other\n";
    BannerManager* m = MakeManager();
    EXPECT_EQ(Load(m), true);
    ASSERT_EQ(m->bannerList.size(), 1u);
    EXPECT_EQ(m->bannerList[0].fileName, "promo.png");
    EXPECT_EQ(m->bannerList[0].productID, "com.example.other");
    EXPECT_TRUE(fs::exists(dir / "promo.png"));
    EXPECT_EQ(engine::Prefs::Store().GetInt("BannerInfo3"), m->CurrentPeriodIndex());
    EXPECT_EQ(*engine::ReadFile(dir / "bannerinfo3.txt"), server.list);

    // A second start on the same day reads the cache and asks the network nothing.
    FreshGame::Restart();
    int requests = server.listRequests + server.fileRequests;
    BannerManager* again = MakeManager();
    EXPECT_EQ(Load(again), true);
    EXPECT_EQ(server.listRequests + server.fileRequests, requests);
    ASSERT_EQ(again->bannerList.size(), 1u);
    EXPECT_EQ(again->bannerList[0].fileName, "promo.png");
}

TEST_F(BannerManagerTest, ALaterLoadReplacesOneStillDownloading) {
    std::string first;
    for (const char* name : {"slow1.png", "slow2.png", "slow3.png"})
        first += "1\n" + server.Url("/files/") + name + "\nfirst.app\n";
    server.list = "1\n" + first;
    BannerManager* m = MakeManager();
    int reports = 0;
    m->LoadBanner([&](bool) { ++reports; });
    for (int i = 0; i < 3000 && server.fileRequests < 3; ++i) {
        engine::World::Get().Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(server.fileRequests, 3);

    // The list changed and shrank while the first load's files are still on their way.
    server.list = "1\n1\n" + server.Url("/files/b.png") + "\nsecond.app\n";
    std::optional<bool> result;
    m->LoadBanner([&](bool ok) {
        ++reports;
        result = ok;
    });
    for (int i = 0; i < 3000 && (engine::Http::pendingCount() > 0 || !result); ++i) {
        engine::World::Get().Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 5; ++i) engine::World::Get().Step(1.0f / 60);
    EXPECT_EQ(result, true);
    EXPECT_EQ(reports, 1);  // the replaced load reports nothing
    ASSERT_EQ(m->bannerList.size(), 1u);
    EXPECT_EQ(m->bannerList[0].productID, "second.app");
    EXPECT_EQ(m->bannerList[0].fileName, "b.png");
}

TEST_F(BannerManagerTest, EntryWithoutStoreIdIsDownloadedButNotFiled) {
    server.list = "1\n1\n" + server.Url("/files/a.png") + "\n\n2\n" + server.Url("/files/b.mp4") + "\nvideo.app\n";
    BannerManager* m = MakeManager();
    EXPECT_EQ(Load(m), true);
    EXPECT_TRUE(m->bannerList.empty());
    ASSERT_EQ(m->bannerListCustom.size(), 1u);
    EXPECT_TRUE(fs::exists(dir / "a.png"));
    EXPECT_TRUE(fs::exists(dir / "b.mp4"));
}

TEST_F(BannerManagerTest, UnusableListMarksThePeriodAndCachedVideoOnlyListReportsFalse) {
    server.list = "2\n1\nx\ny\n";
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

TEST_F(BannerManagerTest, HostileFileNamesAreNeverStoredAndFailedDownloadsStillFinish) {
    server.list = "1\n1\n" + server.Url("/files/..") + "\nx.app\n1\n" + server.Url("/files/missing.png") +
                  "\ny.app\n1\n" + server.Url("/files/ok.png") + "\nz.app\n";
    BannerManager* m = MakeManager();
    EXPECT_EQ(Load(m), true);
    ASSERT_EQ(m->bannerList.size(), 3u);
    EXPECT_EQ(m->bannerList[0].fileName, "");
    EXPECT_EQ(m->bannerList[1].fileName, "");
    EXPECT_EQ(m->bannerList[2].fileName, "ok.png");
    EXPECT_FALSE(fs::exists(dir.parent_path() / "missing.png"));
    for (const char* bad : {"..", ".", "", "a\\b", "a\nb"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    EXPECT_TRUE(IsPlainFileName("promo_01.png"));
}

TEST_F(BannerManagerTest, FullBannerShowsThePictureAndATapOpensTheStorePage) {
    server.list = "1\n1\n" + server.Url("/files/promo.png") + "\ncom.example.other&x=1\n";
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
    EXPECT_EQ(opened, m->storeUrl + "/store/apps/details?id=com.example.other%26x%3D1");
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
    std::ofstream(dir / "bannerinfo3.txt") << "1\n1\nhttp://host/gone.png\na.app\n1\nhttp://host/page.html\nb.app\n";
    engine::Prefs::Store().SetInt("BannerInfo3", m->CurrentPeriodIndex());
    ASSERT_EQ(Load(m), true);
    // gone.png is not in the folder: the close callback runs. page.html: only the close button.
    m->bannerList = {m->bannerList[0]};
    m->ShowFullBanner([&] { ++closed; });
    EXPECT_EQ(closed, 2);
    ASSERT_EQ(Load(m), true);
    m->bannerList = {m->bannerList[1]};
    m->ShowFullBanner([&] { ++closed; });
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(m->ButtonClose->activeSelf());
    m->OnClose();
    EXPECT_EQ(closed, 3);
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
    EXPECT_EQ(list.OfType(1)[0].fileName, "x.png");
    EXPECT_FALSE(BannerListText::Parse("").usable);
    EXPECT_FALSE(BannerListText::Parse("one\n").usable);
    auto trailing = BannerListText::Parse("1\n1\nhttp://a/z.png");  // an entry cut short is not filed
    EXPECT_TRUE(trailing.OfType(1).empty());
    EXPECT_EQ(trailing.entries.size(), 1u);
}

TEST(BannerListTextTest, TypeLinesMustBeWholeNumbers) {
    struct Case {
        const char* line;
        bool number;
        int type;
    };
    const Case cases[] = {
        {"2", true, 2},           {" +1\t", true, 1},  {"-7", true, -7},        {"+-1", false, 0}, {"++1", false, 0},
        {"--1", false, 0},        {"+", false, 0},     {"1.0", false, 0},       {"0x1", false, 0}, {"1 2", false, 0},
        {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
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
