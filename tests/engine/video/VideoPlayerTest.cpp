/*
 * Tests VideoPlayer on small files made on the spot, mostly by WriteTestVideo(). Time is moved by
 * hand, through Advance() or World::Step(), so which frame is due follows from the frame rate and
 * not from the clock. The parameterized tests run once for each container and recognise a frame by
 * its centre colour. The others cover files that fail to open, the packing of rows, and a stream
 * whose frame size changes midway, where the pixel buffer and the reported size must keep
 * agreeing.
 */
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "TestVideo.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// The place of a colour in this list is the number CentreColour() returns for it, so a test can
// compare with a frame index. At 10 fps the five frames last 0.5 s.
const std::vector<std::array<int, 3>> kColours = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};

// The dominant colour of the centre pixel: 0 red, 1 green, 2 blue, 3 white, 4 black.
int CentreColour(const VideoPlayer& v) {
    const auto& p = v.framePixels();
    // Rows follow each other without padding, four bytes to a pixel. For 64x48 the centre is (24 *
    // 64 + 32) * 4 = byte 6272.
    size_t i = (static_cast<size_t>(v.height() / 2) * static_cast<size_t>(v.width()) +
                static_cast<size_t>(v.width() / 2)) *
               4;
    int r = p[i], g = p[i + 1], b = p[i + 2];
    EXPECT_EQ(p[i + 3], 255);
    // The limits are loose because lossy coding and the trip through YUV shift the values a
    // little. A colour between the ranges fails the test and returns -1, which matches no frame.
    if (r > 200 && g > 200 && b > 200) return 3;
    if (r < 50 && g < 50 && b < 50) return 4;
    if (r > 150 && g < 100 && b < 100) return 0;
    if (g > 150 && r < 100 && b < 100) return 1;
    if (b > 150 && r < 100 && g < 100) return 2;
    ADD_FAILURE() << "unexpected colour " << r << "," << g << "," << b;
    return -1;
}

// The parameter is a file extension, which decides the container WriteTestVideo() produces.
class VideoPlayerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        World::Reset();
        // A random directory name keeps test processes that run at the same time from sharing
        // files.
        std::random_device rd;
        dir = fs::temp_directory_path() / ("arena-video-" + std::to_string(rd()));
        fs::create_directories(dir);
        file = (dir / (std::string("five") + GetParam())).string();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with a
        // null player.
        ASSERT_EQ(WriteTestVideo(file, 64, 48, 10, kColours), "");
        player = Node::Create("Banner")->AddComponent<VideoPlayer>();
        player->url = file;
    }
    void TearDown() override {
        World::Reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string file;
    VideoPlayer* player = nullptr;
};

TEST_P(VideoPlayerTest, ShowsEachFrameAtItsTime) {
    ASSERT_TRUE(player->Play()) << player->error();
    EXPECT_EQ(player->width(), 64);
    EXPECT_EQ(player->height(), 48);
    ASSERT_EQ(player->framePixels().size(), 64u * 48u * 4u);
    EXPECT_EQ(CentreColour(*player), 0) << "the first frame is there at once";
    uint64_t v0 = player->frameVersion();
    // A frame lasts 0.1 s, so 0.05 s still belongs to the first one; the next 0.05 s reaches the
    // second.
    player->Advance(0.05);
    EXPECT_EQ(player->frameVersion(), v0) << "not yet time for the second frame";
    player->Advance(0.05);
    EXPECT_EQ(CentreColour(*player), 1);
    // One long step skips a frame but converts only the one that is due.
    uint64_t v1 = player->frameVersion();
    // From 0.1 s to 0.3 s: blue, due at 0.2 s, is passed over and white is shown. The version goes
    // up by one because it counts the frames put in the buffer and not those skipped.
    player->Advance(0.2);
    EXPECT_EQ(CentreColour(*player), 3);
    EXPECT_EQ(player->frameVersion(), v1 + 1);
    EXPECT_TRUE(player->isPlaying());
}

TEST_P(VideoPlayerTest, FinishesAfterTheLastFrameAndCanPlayAgain) {
    int finished = 0;
    player->finished = [&](VideoPlayer&) { ++finished; };
    ASSERT_TRUE(player->Play());
    // World::Step() drives the player here, with no call to Advance(), so this also covers the
    // per-frame update of the component.
    for (int i = 0; i < 29; ++i) World::Get().Step(1.0f / 60);  // 0.48 s: the last frame shows
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(CentreColour(*player), 4);
    // 32 steps make 0.53 s, just past the 0.5 s end. The callback must come once, even if steps
    // follow the one that crossed it.
    for (int i = 0; i < 3; ++i) World::Get().Step(1.0f / 60);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(CentreColour(*player), 4) << "the last frame stays";
    ASSERT_TRUE(player->Play());
    EXPECT_EQ(CentreColour(*player), 0) << "a new play starts from the beginning";
    EXPECT_TRUE(player->isPlaying());
}

TEST_P(VideoPlayerTest, LoopingRestartsAndReportsEveryEnd) {
    int finished = 0;
    player->loop = true;
    player->finished = [&](VideoPlayer&) { ++finished; };
    ASSERT_TRUE(player->Play());
    // The step ends 0.02 s past the end of the file, less than a frame, so the loop is back on
    // red.
    player->Advance(0.52);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(CentreColour(*player), 0);
    player->Advance(0.5);
    EXPECT_EQ(finished, 2);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    // A whole second would cross two more ends if the loop were still running, so the count shows
    // that Stop() holds.
    player->Advance(1.0);
    EXPECT_EQ(finished, 2);
}

TEST_P(VideoPlayerTest, CutShortFileEndsOrFailsButNeverHangs) {
    std::vector<std::array<int, 3>> many;
    // Forty frames at 10 fps make 4 s, and the file replaces the short one from SetUp().
    for (int i = 0; i < 40; ++i) many.push_back(kColours[static_cast<size_t>(i) % kColours.size()]);
    ASSERT_EQ(WriteTestVideo(file, 64, 48, 10, many), "");
    // Cutting the tail also removes what the muxer writes last. An MP4 then lacks its index and
    // may not open at all, while an AVI can still play the frames that are left, so the test
    // accepts either result.
    fs::resize_file(file, fs::file_size(file) * 7 / 10);
    LogCapture log;
    bool ended = false;
    player->finished = [&](VideoPlayer&) { ended = true; };
    player->Play();
    // 600 steps are 10 s, well over the full 4 s, so a player that never stops fails the check
    // below and does not hang the test.
    for (int i = 0; i < 600 && player->isPlaying(); ++i) player->Advance(1.0 / 60);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(ended || player->hasError());
    if (ended) {
        EXPECT_GT(player->time(), 1.0) << "the frames that are there were played";
        EXPECT_LT(player->time(), 4.0);
    }
}

TEST_P(VideoPlayerTest, OnlyTheAllowedContainersMayReadTheFile) {
    LogCapture log;
    const bool isMp4 = std::string(GetParam()) == ".mp4";
    // Names the container that the file is not, so a refusal has to come from the list and not
    // from a damaged file.
    player->containers = isMp4 ? "avi" : "mov,mp4";
    EXPECT_FALSE(player->Play());
    EXPECT_TRUE(player->hasError());
    EXPECT_TRUE(player->framePixels().empty());

    World::Reset();
    // A new player in a reset world, so that the refusal above cannot affect this result; the file
    // is the same and only the list differs.
    player = Node::Create("Banner")->AddComponent<VideoPlayer>();
    player->url = file;
    player->containers = "mov,mp4,avi";
    ASSERT_TRUE(player->Play()) << player->error();
    EXPECT_EQ(CentreColour(*player), 0);

    World::Reset();
    player = Node::Create("Banner")->AddComponent<VideoPlayer>();
    player->url = file;
    // A name that matches no reader has its own message, so a misspelt list can be told from a bad
    // file.
    player->containers = "nosuchformat";
    EXPECT_FALSE(player->Play());
    EXPECT_NE(player->error().find("no reader for the containers nosuchformat"), std::string::npos)
        << player->error();
}

// Adding 1 skips the dot, since GoogleTest allows only letters, digits and underscores in these
// names: ".avi" becomes "avi".
INSTANTIATE_TEST_SUITE_P(Containers, VideoPlayerTest, ::testing::Values(".avi", ".mp4"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(VideoPlayerErrorTest, MissingOrUndecodableFilesGiveAClearError) {
    World::Reset();
    auto dir = fs::temp_directory_path() / "arena-video-bad";
    fs::create_directories(dir);
    std::ofstream(dir / "noise.mp4", std::ios::binary) << std::string(4096, '\x5a');
    // The temporary stream creates the file and closes it at the end of the statement, leaving it
    // with zero bytes.
    std::ofstream(dir / "empty.avi", std::ios::binary);
    struct Case {
        std::string url;
        const char* expected;
    };
    const Case cases[] = {
        {(dir / "absent.mp4").string(), "file not found"},
        {(dir / "noise.mp4").string(), ""},
        {(dir / "empty.avi").string(), ""},
        {"", "no video file is set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        LogCapture log;
        auto* player = Node::Create("Bad")->AddComponent<VideoPlayer>();
        std::string reported;
        player->errorReceived = [&](VideoPlayer&, const std::string& m) { reported = m; };
        player->url = c.url;
        EXPECT_FALSE(player->Play());
        EXPECT_FALSE(player->isPlaying());
        EXPECT_TRUE(player->hasError());
        // One failure is reported three ways: through the callback, through error() and as a
        // single log line. The first two must carry the same text.
        EXPECT_EQ(reported, player->error());
        EXPECT_NE(player->error().find(c.expected), std::string::npos) << player->error();
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("VideoPlayer"), std::string::npos);
        EXPECT_TRUE(player->framePixels().empty());
        player->Advance(1.0);  // an errored player stays quiet
    }
    fs::remove_all(dir);
    World::Reset();
}

TEST(VideoPlayerSizeTest, FramesOfWidthsOffTheConverterBlocksArePackedRowByRow) {
    World::Reset();
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("arena-video-" + std::to_string(rd()));
    fs::create_directories(dir);
    // None of these widths is a multiple of 4, let alone 16, so a converter that works in blocks
    // may need wider rows than the frame has. The result must still hold exactly width * 4 bytes a
    // row, such as 248 for 62.
    for (int width : {62, 18, 130}) {
        SCOPED_TRACE(width);
        std::string file = (dir / ("odd" + std::to_string(width) + ".avi")).string();
        ASSERT_EQ(WriteTestVideo(file, width, 6, 10, {{0, 0, 255}, {255, 255, 255}}), "");
        auto* player = Node::Create("Banner")->AddComponent<VideoPlayer>();
        player->url = file;
        ASSERT_TRUE(player->Play()) << player->error();
        ASSERT_EQ(player->width(), width);
        ASSERT_EQ(player->framePixels().size(), static_cast<size_t>(width) * 6 * 4);
        // Every pixel of every row is the frame's blue: no row starts inside another.
        const auto& p = player->framePixels();
        // Looks at all pixels, because padding left in the buffer would shift later rows and could
        // miss the centre.
        for (size_t i = 0; i < p.size(); i += 4) {
            ASSERT_TRUE(p[i + 2] > 150 && p[i] < 100 && p[i + 1] < 100 && p[i + 3] == 255)
                << "pixel " << i / 4;
        }
        player->Advance(0.1);
        // p was taken before Advance(), so this relies on framePixels() returning a reference to
        // the player's own buffer, which the new frame updates.
        EXPECT_GT(p[0], 200);  // the white frame
    }
    fs::remove_all(dir);
    World::Reset();
}

TEST(VideoPlayerErrorTest, SizeDescribesTheFrameHeldAfterAFailedFileIsPlayedAgain) {
    // A raw MPEG-4 stream that declares 320x16, then switches to 581x1280 for its only frame; it
    // cannot be rewound, so playing it again reopens it while the large frame is still held.
    const unsigned char kSwitchingStream[] = {
        0x00, 0x00, 0x01, 0x20, 0x00, 0xc4, 0x8d, 0x88, 0x00, 0x25, 0x0a, 0x04, 0x02, 0x1f, 0x00,
        0x00, 0x01, 0xb6, 0x17, 0x63, 0x00, 0x00, 0x01, 0xb6, 0x1f, 0x02, 0x00, 0x00, 0x01, 0x20,
        0x00, 0xc4, 0x00, 0xff, 0x00, 0x01, 0x22, 0xca, 0x01, 0x00, 0x07, 0x00, 0x00, 0x01, 0xb6,
        0x17, 0x02, 0x10, 0x2a, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00};
    World::Reset();
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("arena-video-" + std::to_string(rd()));
    fs::create_directories(dir);
    fs::path file = dir / "switch.mp4";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(kSwitchingStream), sizeof kSwitchingStream);

    LogCapture log;
    auto* player = Node::Create("Banner")->AddComponent<VideoPlayer>();
    player->url = file.string();
    // The rule under test: the buffer is empty or holds exactly width * height * 4 bytes. If the
    // size went back to 320x16 (20480 bytes) while the 581x1280 frame (2974720 bytes) was still
    // held, code that walks the pixels by width and height would misread them.
    auto whole = [&] {
        return player->framePixels().empty() ||
               player->framePixels().size() ==
                   static_cast<size_t>(player->width()) * static_cast<size_t>(player->height()) * 4;
    };
    ASSERT_TRUE(player->Play()) << player->error();
    // Checked after each step, since the size changes in the middle of the stream; an error ends
    // the loop early.
    for (int i = 0; i < 10 && !player->hasError(); ++i) {
        player->Advance(0.2);
        EXPECT_TRUE(whole());
    }
    player->Stop();
    ASSERT_FALSE(player->framePixels().empty());  // the fixture's frame was shown
    // The result is not asserted, because the replay may fail; the size and the buffer have to
    // agree either way.
    player->Play();
    EXPECT_TRUE(whole()) << player->width() << "x" << player->height() << " for "
                         << player->framePixels().size();
    for (int i = 0; i < 10; ++i) {
        player->Advance(0.2);
        EXPECT_TRUE(whole());
    }
    fs::remove_all(dir);
    World::Reset();
}

TEST(VideoPlayerErrorTest, AFrameAboveThePixelLimitIsRefused) {
    // The same stream as above: it declares 320x16, then delivers 581x1280.
    const unsigned char kSwitchingStream[] = {
        0x00, 0x00, 0x01, 0x20, 0x00, 0xc4, 0x8d, 0x88, 0x00, 0x25, 0x0a, 0x04, 0x02, 0x1f, 0x00,
        0x00, 0x01, 0xb6, 0x17, 0x63, 0x00, 0x00, 0x01, 0xb6, 0x1f, 0x02, 0x00, 0x00, 0x01, 0x20,
        0x00, 0xc4, 0x00, 0xff, 0x00, 0x01, 0x22, 0xca, 0x01, 0x00, 0x07, 0x00, 0x00, 0x01, 0xb6,
        0x17, 0x02, 0x10, 0x2a, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00};
    World::Reset();
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("arena-video-" + std::to_string(rd()));
    fs::create_directories(dir);
    fs::path file = dir / "switch.mp4";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(kSwitchingStream), sizeof kSwitchingStream);
    LogCapture log;
    auto* player = Node::Create("Banner")->AddComponent<VideoPlayer>();
    player->url = file.string();
    // The limit is 20480 pixels: 320 * 16 = 5120 fits, while 581 * 1280 = 743680 does not. The
    // refusal therefore has to come from a check on the decoded frame, not only on the size
    // declared at opening.
    player->maxFramePixels = 320 * 16 * 4;  // the declared size passes, the large frame does not
    player->Play();
    // The error may come from Play() or from a later step, so the loop runs until one appears, for
    // at most ten steps.
    for (int i = 0; i < 10 && !player->hasError(); ++i) player->Advance(0.2);
    EXPECT_TRUE(player->hasError());
    EXPECT_NE(player->error().find("unsupported frame size 581x1280"), std::string::npos) << player->error();
    // A refused frame must not leave its size behind with the pixels of an earlier one.
    EXPECT_TRUE(player->framePixels().empty() ||
                player->framePixels().size() == static_cast<size_t>(player->width()) * player->height() * 4);
    World::Reset();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
