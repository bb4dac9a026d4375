/*
 * Builds the arena from a seeded generator and answers, for a given frame, where each fighter
 * heads, who throws each weapon and where it flies. Directions come from hashing an index with a
 * period number, so they depend on no earlier call. The two direction queries share per-index
 * caches sized in the constructor.
 */
#include "MatchScene.h"

#include <cmath>

namespace bench {
namespace {
uint32_t Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
glm::vec3 Dir(uint32_t h) {
    // Tenths of a degree, measured from +z towards +x: 900 gives 90 degrees, so (1, 0, 0). The
    // result has unit length and no height.
    const float a = static_cast<float>(h % 3600) * 0.1f * 3.14159265f / 180;
    return {std::sin(a), 0, std::cos(a)};
}
}  // namespace

MatchScene::MatchScene() {
    // A fixed seed repeats the layout, and braces evaluate left to right, so adding or moving a
    // draw shifts everything placed after it.
    std::mt19937 rng(7);
    auto u = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // The 60 x 60 arena: four boundary walls and 36 blocks inside.
    walls.push_back({{0, 1, 30.5f}, {62, 2, 1}, 0});
    walls.push_back({{0, 1, -30.5f}, {62, 2, 1}, 0});
    walls.push_back({{30.5f, 1, 0}, {1, 2, 60}, 0});
    walls.push_back({{-30.5f, 1, 0}, {1, 2, 60}, 0});
    while (static_cast<int>(walls.size()) < kWalls)
        walls.push_back({{u(-26, 26), 1, u(-26, 26)}, {u(1, 5), 2, u(0.5f, 1.5f)}, u(0, 180)});
    for (int i = 0; i < kFighters; ++i) fighters.push_back({{u(-27, 27), 0, u(-27, 27)}});
    for (int i = 0; i < kGems; ++i) gems.push_back({{u(-28, 28), 0.5f, u(-28, 28)}, {0.6f, 0, 0}});
    for (int i = 0; i < kTriggers; ++i) triggers.push_back({{u(-25, 25), 1, u(-25, 25)}, {3, 2, 3}});
    headings.resize(kFighters);
    flights.resize(kWeapons);
}

glm::vec3 MatchScene::Heading(int fighter, int frame) const {
    const int period = frame / 120;
    Cached& c = headings[static_cast<size_t>(fighter)];
    if (c.period != period)
        c = {period, Dir(Hash(static_cast<uint32_t>(fighter), static_cast<uint32_t>(period)))};
    return c.dir;
}

int MatchScene::Thrower(int weapon, int frame) const {
    // 1.2 s at 60 frames a second is 72 frames. Adding the weapon's index staggers the launches:
    // weapon 10 starts a new period at frame 62.
    const int life = static_cast<int>(kWeaponLife / kDt);
    return static_cast<int>(
        Hash(static_cast<uint32_t>(weapon) + 1000, static_cast<uint32_t>((frame + weapon) / life)) %
        kFighters);
}

glm::vec3 MatchScene::WeaponDir(int weapon, int frame) const {
    const int life = static_cast<int>(kWeaponLife / kDt);
    const int period = (frame + weapon) / life;
    Cached& c = flights[static_cast<size_t>(weapon)];
    if (c.period != period)
        c = {period, Dir(Hash(static_cast<uint32_t>(weapon) + 5000, static_cast<uint32_t>(period)))};
    return c.dir;
}

}  // namespace bench
