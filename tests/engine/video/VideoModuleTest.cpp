#include "engine/video/VideoModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "TestVideo.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/video/VideoPlayer.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Whether the module's file is mapped into this process, as the loader sees it.
bool ModuleMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(VideoModule::FileName()) != std::string::npos) return true;
    return false;
}

// In a process of its own, so that no earlier test has opened a video yet.
TEST(VideoModuleTest, TheDecoderModuleLoadsWithTheFirstVideoOpened) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            World::Reset();
            auto* player = Node::Create("Banner")->AddComponent<VideoPlayer>();
            if (VideoModule::IsLoaded() || ModuleMapped()) std::exit(2);
            const fs::path file = fs::temp_directory_path() /
                                  ("arena-module-" + std::to_string(std::random_device()()) + ".avi");
            if (!WriteTestVideo(file.string(), 32, 32, 10, {{255, 0, 0}}).empty()) std::exit(3);
            player->url = file.string();
            const bool prepared = player->Prepare();
            fs::remove(file);
            if (!prepared) std::exit(4);
            std::exit(VideoModule::IsLoaded() && ModuleMapped() ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine
