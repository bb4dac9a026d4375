// Downloaded banner videos of any content: opening, playing, looping and stopping one must never
// crash, and a frame on show always has exactly width x height RGBA pixels.
//
// A mutated header easily claims frames of thousands of pixels a side. Clearing and converting big
// frames takes milliseconds and reaches no code that small frames do not, so the player is told to
// refuse frames above 256 x 256 (its size limit is then what refuses them); should one still be on
// show, the video is played no further and refused for the corpus (libFuzzer 15 and later honour
// the -1; older ones ignore it).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/video/VideoPlayer.h"
#include "game/online/BannerInfo.h"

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
    // The input lives in memory, not on disk: rewriting a file on disk for every input makes the
    // file system flush it each time, which costs more than everything the target does.
    static const int fd = ::memfd_create("arena-banner-fuzz", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    static bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    Require(fd >= 0 && ::ftruncate(fd, 0) == 0);
    for (size_t written = 0; written < size;) {
        const ssize_t n = ::pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        Require(n > 0);
        written += static_cast<size_t>(n);
    }

    engine::World::Reset();
    auto* player = engine::Node::Create("Banner")->AddComponent<engine::VideoPlayer>();
    player->url = path;
    player->loop = true;
    // Big frames are refused by the decoder before they are converted, which keeps the target fast.
    player->maxFramePixels = kLargeFramePixels;
    // As the banner manager plays them: read as one of the containers a banner may be.
    player->containers = kBannerVideoContainers;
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
