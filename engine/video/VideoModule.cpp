/*
 * Finds the video module, checks it and hands out decoders made by its factory function. The first
 * CreateDecoder call runs Load, which leaves either the factory or an error text in the shared
 * ModuleState; later calls reuse that outcome. A candidate path with no file moves the search on,
 * but a file that is found and refused ends it.
 */
#include "engine/video/VideoModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace engine {
namespace {
namespace fs = std::filesystem;

using VersionFn = int (*)();
using CreateFn = VideoDecoder* (*)();

struct ModuleState {
    bool tried = false;
    void* handle = nullptr;  // kept until the process ends: decoders may live as long
    CreateFn create = nullptr;
    std::string error;
};
ModuleState& State() {
    static ModuleState s;
    return s;
}

std::vector<fs::path> Candidates() {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link the executable's folder is unknown, so only the build folder is
    // searched.
    if (!ec) out.push_back(exe.parent_path() / VideoModule::FileName());
    out.push_back(fs::path(ARENA_VIDEO_MODULE_DIR) / VideoModule::FileName());
    return out;
}

void Load(ModuleState& s) {
    s.tried = true;
    std::string looked;
    for (const fs::path& path : Candidates()) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            looked += (looked.empty() ? "" : ", ") + path.parent_path().string();
            continue;
        }
        // RTLD_NOW makes an unresolved symbol fail here, with a message, and not in the middle of
        // playback; RTLD_LOCAL keeps the module's symbols from resolving those of libraries loaded
        // later.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            s.error = "cannot load the video module " + path.string() + ": " + (why ? why : "unknown error");
            return;
        }
        auto version = reinterpret_cast<VersionFn>(dlsym(handle, "ArenaVideoInterfaceVersion"));
        auto create = reinterpret_cast<CreateFn>(dlsym(handle, "ArenaVideoCreateDecoder"));
        // The version is compared before any decoder exists, since calling virtual methods across
        // differing interfaces would be undefined.
        if (!version || !create || version() != VideoDecoder::kInterfaceVersion) {
            s.error = "the video module " + path.string() + " was built for another version of the game";
            dlclose(handle);
            return;
        }
        s.handle = handle;
        s.create = create;
        return;
    }
    s.error =
        std::string("the video module ") + VideoModule::FileName() + " is missing (looked in " + looked + ")";
}
}  // namespace

std::unique_ptr<VideoDecoder> VideoModule::CreateDecoder(std::string& error) {
    ModuleState& s = State();
    if (!s.tried) Load(s);
    if (!s.create) {
        error = s.error;
        return nullptr;
    }
    return std::unique_ptr<VideoDecoder>(s.create());
}

bool VideoModule::IsLoaded() {
    return State().handle != nullptr;
}

const char* VideoModule::FileName() {
    return ARENA_VIDEO_MODULE_FILE;
}

}  // namespace engine
