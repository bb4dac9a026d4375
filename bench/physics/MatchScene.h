#pragma once
// One full match as the collision world sees it, described once and built on each world: the
// arena's walls, fighters walking and sliding, weapons in flight, gems, trigger volumes, and the
// fighters' wall probes.
#include <random>
#include <vector>

#include <glm/glm.hpp>

namespace bench {

struct WallBox {
    glm::vec3 center, size;
    float yaw;  // degrees
};
struct Fighter {
    glm::vec3 start;
};
struct Volume {
    glm::vec3 center, size;  // size.x is the radius for spheres
};

struct MatchScene {
    static constexpr int kFighters = 30, kWeapons = 100, kGems = 50, kWalls = 40, kTriggers = 14;
    static constexpr int kRaysPerFighter = 2;
    static constexpr float kDt = 1.0f / 60, kWalkSpeed = 5, kWeaponSpeed = 20, kWeaponLife = 1.2f;
    static constexpr float kFighterRadius = 0.5f, kFighterHeight = 2, kWeaponRadius = 0.2f, kProbe = 2;

    std::vector<WallBox> walls;
    std::vector<Fighter> fighters;
    std::vector<Volume> gems, triggers;

    MatchScene();
    // Where fighter I heads during FRAME (a new heading every two seconds).
    glm::vec3 Heading(int fighter, int frame) const;
    // Weapon W's launch at FRAME: the thrower's index and the flight direction.
    int Thrower(int weapon, int frame) const;
    glm::vec3 WeaponDir(int weapon, int frame) const;

private:
    // The script's directions only change when a heading or a flight period ends: each is worked
    // out once per period, so that the frame loop measures the worlds rather than sines and hashes.
    struct Cached {
        int period = -1;
        glm::vec3 dir{0};
    };
    mutable std::vector<Cached> headings, flights;
};

}  // namespace bench
