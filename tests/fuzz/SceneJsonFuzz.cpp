// Scene files of any content, loaded the way the game loads a scene by name: read, checked,
// built with every component type the game registers (the whole game is linked) and made the
// active scene, so the components wake as they would in the game. A scene that does not load
// leaves the one before it in place.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace {
namespace fs = std::filesystem;

// A content folder of our own that shares the shipped one's files: only scenes/ is ours. It is
// removed when the run ends.
struct ContentFolder {
    ContentFolder() {
        fs::path shipped = ARENA_SOURCE_DIR "/content";
        // In memory where there is such a folder: each input is a file written anew.
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("arena-fuzz-scene-" + std::to_string(getpid()));
        fs::create_directories(dir / "scenes");
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "scenes")
                fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
        engine::Log::SetEcho(false);
        engine::Content::SetRoot(dir);
        engine::Layers::LoadFile("config/layers.json");
    }
    ~ContentFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ContentFolder content;
    const fs::path file = content.dir / "scenes" / "fuzz.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::SceneManager::LoadSceneFile("fuzz", 99);
    // Each input starts from an empty world, so what one scene's components left behind
    // cannot make the next input behave differently.
    engine::World::Reset();
    return 0;
}
