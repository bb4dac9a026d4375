/*
 * Finds the atlas index on disk, parses it once and answers lookups by sprite name from memory.
 * The data lives in one process-wide State behind S(): Find, Contains, Names and TexturePath load
 * it on demand, while width, height and loaded only report what is already there. The first Load
 * settles the outcome, good or bad, until SetFolder or ResetForTests replaces the State. That
 * replacement also destroys the sprites that pointers returned by Find refer to.
 */
#include "engine/ui/SpriteAtlas.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/core/Content.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine::ui {

namespace {
namespace fs = std::filesystem;
struct State {
    std::string folder;
    bool tried = false;
    bool ok = false;
    int w = 0, h = 0;
    std::string texture;
    std::unordered_map<std::string, Sprite> sprites;
    std::vector<std::string> order;
    // Names Find has already logged, so repeated lookups of a missing sprite give one error line.
    std::set<std::string> reportedMissing;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

std::string SpriteAtlas::Folder() {
    if (!S().folder.empty()) return S().folder;
    if (const char* env = std::getenv("ARENA_SPRITES"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the executable's directory towards the root, testing each level but not the
        // root itself: /a/b/game tries /a/b, then /a. With the error_code overload, a directory
        // that cannot be examined counts as absent instead of throwing.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path())
            if (fs::exists(dir / "generated" / "sprites" / "sprites.json", ec))
                return (dir / "generated" / "sprites").string();
    }
#ifdef ARENA_BUILD_SPRITE_DIR
    return ARENA_BUILD_SPRITE_DIR;
#else
    return "generated/sprites";
#endif
}

void SpriteAtlas::SetFolder(const std::string& folder) {
    // The reset has to come first, because it wipes the folder too.
    ResetForTests();
    S().folder = folder;
}

bool SpriteAtlas::Load() {
    State& s = S();
    if (s.tried) return s.ok;
    // Marked before reading, so a failure is remembered as well and later calls neither reread the
    // file nor log again.
    s.tried = true;
    std::string index = (fs::path(Folder()) / "sprites.json").string();
    auto text = ReadFile(index);
    if (!text) {
        Log::Error("sprite atlas: cannot read " + index + " (build the 'sprites' target)");
        return false;
    }
    try {
        Json j = Json::parse(*text);
        s.w = j.at("width").get<int>();
        s.h = j.at("height").get<int>();
        s.texture = (fs::path(Folder()) / j.at("texture").get<std::string>()).string();
        for (auto& [name, e] : j.at("sprites").items()) {
            Sprite sp;
            sp.name = name;
            sp.x = e.at("x").get<int>();
            sp.y = e.at("y").get<int>();
            sp.width = e.at("w").get<int>();
            sp.height = e.at("h").get<int>();
            if (e.contains("border")) {
                auto& b = e["border"];
                sp.border = Vec4(b.at(0).get<float>(), b.at(1).get<float>(), b.at(2).get<float>(),
                                 b.at(3).get<float>());
            }
            // Pixel rows count downwards, so the bottom edge has the larger v. In a 200x100 atlas,
            // a sprite at (50, 20) sized 100x40 gets (0.25, 0.6, 0.75, 0.2).
            sp.uv = Vec4(static_cast<float>(sp.x) / s.w, static_cast<float>(sp.y + sp.height) / s.h,
                         static_cast<float>(sp.x + sp.width) / s.w, static_cast<float>(sp.y) / s.h);
            s.order.push_back(name);
            s.sprites[name] = sp;
        }
    } catch (const std::exception& e) {
        Log::Error("sprite atlas: " + index + ": " + e.what());
        // Drops entries read before the exception, so Names() is empty rather than partial after a
        // failure.
        s.sprites.clear();
        s.order.clear();
        return false;
    }
    s.ok = true;
    return true;
}

bool SpriteAtlas::loaded() {
    return S().ok;
}

bool SpriteAtlas::Contains(const std::string& name) {
    return !name.empty() && Load() && S().sprites.count(name) > 0;
}

const Sprite* SpriteAtlas::Find(const std::string& name) {
    if (name.empty() || !Load()) return nullptr;
    State& s = S();
    auto it = s.sprites.find(name);
    if (it != s.sprites.end()) return &it->second;
    if (s.reportedMissing.insert(name).second) Log::Error("sprite atlas: no sprite named '" + name + "'");
    return nullptr;
}

std::vector<std::string> SpriteAtlas::Names() {
    Load();
    return S().order;
}

std::string SpriteAtlas::TexturePath() {
    Load();
    return S().texture;
}
int SpriteAtlas::width() {
    return S().w;
}
int SpriteAtlas::height() {
    return S().h;
}

void SpriteAtlas::ResetForTests() {
    S() = State{};
}

}  // namespace engine::ui
