/*
 * Plays a two-frame clip, red then blue, from a temporary file and checks that syncing a texture
 * to the player reports an upload only when the shown frame has changed.
 */
#include "engine/video/VideoTexture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "TestVideo.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace engine {
namespace {

TEST(VideoTextureTest, FollowsTheFramesAndUploadsOnlyChanges) {
    World::Reset();
    std::random_device rd;
    // The random suffix keeps test processes running at once from overwriting each other's clip.
    auto file = std::filesystem::temp_directory_path() / ("arena-vt-" + std::to_string(rd()) + ".avi");
    ASSERT_EQ(WriteTestVideo(file.string(), 32, 16, 10, {{255, 0, 0}, {0, 0, 255}}), "");
    auto* player = Node::Create("Video")->AddComponent<VideoPlayer>();
    player->url = file.string();
    VideoTexture screen;
    // Before Play there is no frame, so no texture is created either.
    EXPECT_FALSE(screen.Sync(*player));
    EXPECT_EQ(screen.texture(), nullptr);
    ASSERT_TRUE(player->Play());
    EXPECT_TRUE(screen.Sync(*player));
    ASSERT_NE(screen.texture(), nullptr);
    EXPECT_EQ(screen.texture()->width(), 32);
    EXPECT_EQ(screen.texture()->height(), 16);
    EXPECT_GT(screen.texture()->GetPixel(16, 8).r, 0.7f);
    EXPECT_FALSE(screen.Sync(*player)) << "the same frame is not uploaded twice";
    // At 10 frames a second, 0.1 s moves exactly one frame on, from red to blue.
    player->Advance(0.1);
    EXPECT_TRUE(screen.Sync(*player));
    EXPECT_GT(screen.texture()->GetPixel(16, 8).b, 0.7f);
    std::filesystem::remove(file);
    World::Reset();
}

}  // namespace
}  // namespace engine
