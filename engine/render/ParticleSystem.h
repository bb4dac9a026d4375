#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/RenderComponent.h"

namespace engine {

// A value drawn between two bounds for each particle; designers write 2 or [1, 3].
struct FloatRange {
    float min = 0, max = 0;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float Largest() const { return max > min ? max : min; }
};
template <>
struct FieldTraits<FloatRange> {
    static bool Load(const Json& j, FloatRange& out, LoadContext& ctx, const std::string& m);
};

// CPU particles, simulated in Update on game time (frozen by time scale 0 unless useUnscaledTime)
// and drawn as camera-facing quads with the material (default: soft additive "particle").
// A cycle lasts `duration`: particles are emitted at `rateOverTime` per second plus each burst at
// its time; looping systems start a new cycle, others stop emitting and end when the last
// particle dies. Stop ends emission and lets live particles finish.
//   {"ParticleSystem": {"duration": 0.5, "looping": false, "startLifetime": [0.3, 0.6],
//     "startSpeed": 4, "startSize": 0.3, "rateOverTime": 0, "bursts": [{"time": 0, "count": 20}],
//     "colorOverLifetime": ["#FFD040", "#FF400000"], "sizeOverLifetime": [1, 0.2]}}
class ParticleSystem : public RenderComponent {
public:
    enum class Shape { Sphere, Hemisphere, Cone, Circle, Point };
    struct Burst {
        float time = 0;
        int count = 0;
    };
    struct Particle {
        Vec3 position;  // world space, or the node's space when !worldSpace
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color;
        float rotation = 0;  // degrees, about the view axis
    };

    // Designer settings.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    FloatRange startLifetime{5.0f};
    FloatRange startSpeed{5.0f};
    FloatRange startSize{1.0f};
    FloatRange startRotation{0.0f};
    Color startColor;
    float gravityModifier = 0;  // times 9.81 units/s² downwards
    float drag = 0;             // fraction of speed lost per second
    float rateOverTime = 10;
    std::vector<Burst> bursts;
    int maxParticles = 1000;
    Shape shape = Shape::Cone;
    float shapeRadius = 0.1f;
    float shapeAngle = 25.0f;  // cone half-angle, degrees
    bool worldSpace = false;   // particles stay where emitted when the node moves
    bool useUnscaledTime = false;
    std::vector<float> sizeOverLifetime;   // multipliers spread evenly over life; empty: 1
    std::vector<Color> colorOverLifetime;  // multipliers spread evenly over life; empty: white
    uint32_t randomSeed = 0;               // 0: seeded from the instance id

    // Starts a cycle (from the start delay) unless already playing.
    void Play();
    // Stops emitting; with CLEAR the live particles go too.
    void Stop(bool clear = false);
    void Clear() { live.clear(); }
    // Emits COUNT particles now, playing or not.
    void Emit(int count);
    // Advances the simulation by SECONDS (Update does this each frame).
    void Simulate(float seconds);

    bool isPlaying() const { return playing; }
    bool isEmitting() const { return playing && !delaying(); }
    // Playing, or stopped with particles still alive.
    bool IsAlive() const { return playing || !live.empty(); }
    int particleCount() const { return static_cast<int>(live.size()); }
    const std::vector<Particle>& particles() const { return live; }
    float time() const { return cycleTime; }  // seconds into the current cycle
    // World-space position of particle P.
    Vec3 WorldPosition(const Particle& p) const;
    // The particle's colour and size multipliers at life fraction T (0..1).
    Color ColorAt(float t) const;
    float SizeAt(float t) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    bool delaying() const { return delayLeft > 0; }
    void Spawn(float age);
    float Draw(const FloatRange& r);

    std::vector<Particle> live;
    bool playing = false;
    float delayLeft = 0;
    float cycleTime = 0;
    float emitCarry = 0;
    size_t nextBurst = 0;
    std::minstd_rand rng;
    bool seeded = false;
};

}  // namespace engine
