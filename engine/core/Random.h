#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The one shared random generator. Integer ranges exclude the upper bound, float ranges
// include both bounds. Same seed, same game.
class Random {
public:
    static void Seed(uint64_t seed) { Engine().seed(seed); }
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value() { return Range(0.0f, 1.0f); }
    static std::mt19937_64& Engine();
};

}  // namespace engine
