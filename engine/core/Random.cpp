/*
 * Draws integers and floats from one Mersenne Twister, created on first use with a fixed seed.
 */
#include "engine/core/Random.h"

namespace engine {

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine{20190101};
    return engine;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns the lower bound without advancing the generator.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one: Range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Engine());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
    // 24 random bits map onto [0, 1] with both ends reachable.
    uint32_t bits = static_cast<uint32_t>(Engine()() >> 40);
    float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return minInclusive + (maxInclusive - minInclusive) * t;
}

}  // namespace engine
