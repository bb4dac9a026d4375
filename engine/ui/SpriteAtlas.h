#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine::ui {

// One named picture in the generated sprite atlas.
struct Sprite {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // pixels from the atlas's top-left
    Vec4 border{0};                           // 9-slice borders in pixels: left, bottom, right, top
    // UV rectangle (u0, vBottom, u1, vTop) with v = 0 at the atlas's top row.
    Vec4 uv{0, 1, 1, 0};
};

// The game's sprites: a PNG atlas and its JSON index, generated at build time. The index is
// read headless too, so widgets can check sprite names without a window.
class SpriteAtlas {
public:
    // The folder holding sprites.json and sprites.png: $ARENA_SPRITES, else generated/sprites
    // next to the executable, else the build tree's.
    static std::string Folder();
    static void SetFolder(const std::string& folder);
    // Reads the index on first use; false (with one error line) when it cannot.
    static bool Load();
    static bool loaded();
    // The sprite NAME, or none (an unknown name logs one error line per name).
    static const Sprite* Find(const std::string& name);
    // Whether the atlas has a sprite NAME; logs nothing (for names made from outside data).
    static bool Contains(const std::string& name);
    static std::vector<std::string> Names();
    static std::string TexturePath();
    static int width();
    static int height();
    static void ResetForTests();
};

}  // namespace engine::ui
