/*
 * Turns sound names into shared, decoded clips. Load answers from a process-wide cache first, then
 * checks the name and walks the folders of SearchPath; the first matching WAV goes through FromWav
 * and Create before it is cached. Template fields take the same route, so a sound named in several
 * templates is decoded once.
 */
#include "engine/audio/AudioClip.h"

#include <cstdlib>
#include <unordered_map>

#include "engine/core/Content.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

struct ClipCache {
    std::vector<fs::path> added;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips;
};
ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

// generated/sounds beside the executable or in a folder above it (tests live deeper in the tree).
fs::path GeneratedSoundsDir() {
    // The link under /proc exists on Linux; where it cannot be read the result is an empty path,
    // which SearchPath leaves out.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // For /a/build/tests/run this tries /a/build/tests, /a/build and /a, and stops before the
    // root.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::is_directory(dir / "generated" / "sounds", ec)) return dir / "generated" / "sounds";
    return {};
}

// Keeps names relative to the search folders: a leading slash would make the path join drop the
// folder. Only whole ".." parts are refused, so "ui/click" and "a..b" both pass.
bool SafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    for (const auto& part : fs::path(name))
        if (part == "..") return false;
    return true;
}
}  // namespace

AudioClip::AudioClip(std::string name, PcmData pcm) : clipName(std::move(name)), pcmData(std::move(pcm)) {}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, PcmData pcm) {
    // Samples are interleaved, so 5 samples cannot fill 2 channels. Testing the channel count
    // first keeps the modulo from dividing by zero.
    if (pcm.channels < 1 || pcm.sampleRate <= 0 ||
        pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0)
        return nullptr;
    return std::make_shared<const AudioClip>(std::move(name), std::move(pcm));
}

std::shared_ptr<const AudioClip> AudioClip::FromWav(const std::string& name, std::string_view bytes,
                                                    std::string& error) {
    PcmData pcm;
    if (!DecodeWav(bytes, pcm, error)) return nullptr;
    return Create(name, std::move(pcm));
}

void AudioClip::AddSearchPath(const fs::path& dir) {
    Cache().added.push_back(dir);
}

std::vector<fs::path> AudioClip::SearchPath() {
    std::vector<fs::path> dirs = Cache().added;
    if (const char* env = std::getenv("ARENA_SOUNDS"); env && *env) dirs.emplace_back(env);
    if (fs::path generated = GeneratedSoundsDir(); !generated.empty()) dirs.push_back(generated);
    dirs.push_back(Content::Path("sounds"));
    return dirs;
}

void AudioClip::ResetCache() {
    Cache() = ClipCache{};
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& name, std::string& error) {
    error.clear();
    auto& clips = Cache().clips;
    // A cached clip wins even if a folder added later holds the same name. Failures are not
    // cached, so a missing sound is searched for again on the next call.
    if (auto it = clips.find(name); it != clips.end()) return it->second;
    if (!SafeName(name)) {
        error = "sound '" + name + "': not a sound name";
        return nullptr;
    }
    std::string searched;
    for (const fs::path& dir : SearchPath()) {
        fs::path file = dir / (name + ".wav");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            searched += (searched.empty() ? "" : ", ") + dir.string();
            continue;
        }
        auto bytes = ReadFile(file);
        // A file that is found but cannot be read or decoded ends the search, so a broken file is
        // reported rather than hidden by one in a later folder.
        if (!bytes) {
            error = file.string() + ": cannot be read";
            return nullptr;
        }
        auto clip = FromWav(name, *bytes, error);
        if (!clip) {
            error = file.string() + ": " + error;
            return nullptr;
        }
        clips[name] = clip;
        return clip;
    }
    error = "sound '" + name + "' not found in " + searched;
    return nullptr;
}

bool FieldTraits<std::shared_ptr<const AudioClip>>::Load(const Json& j, std::shared_ptr<const AudioClip>& out,
                                                         LoadContext& ctx, const std::string& m) {
    out.reset();
    if (j.is_null()) return true;
    if (!j.is_string()) return ctx.Fail(m, "expected a sound name"), false;
    std::string error;
    out = AudioClip::Load(j.get<std::string>(), error);
    if (!out) return ctx.Fail(m, error), false;
    return true;
}

}  // namespace engine
