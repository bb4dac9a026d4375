// Downloaded banner videos of any content: opening, playing, looping and stopping one must never
// crash, and a frame on show always has exactly width x height RGBA pixels.
//
// A mutated header easily claims frames of thousands of pixels a side. Clearing and converting big
// frames takes milliseconds and reaches no code that small frames do not, so the player is told to
// refuse frames above 256 x 256 (its size limit is then what refuses them); should one still be on
// show, the video is played no further and refused for the corpus (libFuzzer 15 and later honour
// the -1; older ones ignore it).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/video/VideoPlayer.h"

namespace {
void Require(bool condition) {
    if (!condition) std::abort();
}

constexpr long kLargeFramePixels = 256 * 256;

bool Large(const engine::VideoPlayer& player) {
    return static_cast<long>(player.width()) * player.height() > kLargeFramePixels;
}

void RequireWholeFrame(const engine::VideoPlayer& player) {
    const auto& pixels = player.framePixels();
    if (pixels.empty()) return;
    Require(player.width() > 0 && player.height() > 0);
    Require(pixels.size() == static_cast<size_t>(player.width()) * static_cast<size_t>(player.height()) * 4);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("arena-banner-fuzz-" + std::to_string(::getpid()) + ".mp4"))
                                        .string();
    static bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    engine::World::Reset();
    auto* player = engine::Node::Create("Banner")->AddComponent<engine::VideoPlayer>();
    player->url = path;
    player->loop = true;
    // Big frames are refused by the decoder before they are converted, which keeps the target fast.
    player->maxFramePixels = kLargeFramePixels;
    if (player->Play()) {
        Require(!player->hasError());
        RequireWholeFrame(*player);
        for (int i = 0; i < 12 && !Large(*player); ++i) {
            player->Advance(0.2);
            RequireWholeFrame(*player);
        }
        if (Large(*player)) {
            engine::World::Reset();
            return -1;
        }
        player->Stop();
        RequireWholeFrame(*player);
        player->Play();
        RequireWholeFrame(*player);
    } else {
        Require(player->hasError());
        Require(player->framePixels().empty() || player->width() > 0);
    }
    engine::World::Reset();
    return 0;
}
