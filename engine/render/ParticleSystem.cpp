/*
 * Simulates particles on the CPU and loads their settings from templates. Update feeds frame time
 * to Simulate, which moves the live particles, then walks the frame through start delay, steady
 * emission, bursts and cycle ends, and last removes the dead. Spawn creates every particle,
 * whether from Simulate or Emit, and takes an age so that one born in mid-frame has already flown
 * its share. Play resets the cycle state that Simulate advances, and all random values come from
 * one generator seeded once.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/RenderRegistration.h"

namespace engine {

bool FieldTraits<FloatRange>::Load(const Json& j, FloatRange& out, LoadContext& ctx, const std::string& m) {
    if (j.is_number()) {
        out = FloatRange(j.get<float>());
        return true;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        // The order of the bounds is not checked here; Draw sorts them, so [3, 1] works like [1,
        // 3].
        out = FloatRange(j[0].get<float>(), j[1].get<float>());
        return true;
    }
    return ctx.Fail(m, "expected a number or [min, max]"), false;
}

template <>
struct FieldTraits<ParticleSystem::Burst> {
    static bool Load(const Json& j, ParticleSystem::Burst& out, LoadContext& ctx, const std::string& m) {
        // The size test turns away unknown keys: {"count": 5, "tme": 1} has no "time", so only one
        // key is allowed and it fails.
        if (!j.is_object() || !j.contains("count") || !j["count"].is_number_integer() ||
            (j.contains("time") && !j["time"].is_number()) || j.size() > (j.contains("time") ? 2u : 1u))
            return ctx.Fail(m, "expected {\"time\": seconds, \"count\": particles}"), false;
        out.time = j.value("time", 0.0f);
        out.count = std::max(0, j["count"].get<int>());
        return true;
    }
};

template <>
struct FieldTraits<ParticleSystem::Shape> {
    static bool Load(const Json& j, ParticleSystem::Shape& out, LoadContext& ctx, const std::string& m) {
        // Anything but a string becomes "", which matches no shape and ends in the same error.
        std::string s = j.is_string() ? j.get<std::string>() : "";
        using S = ParticleSystem::Shape;
        if (s == "sphere")
            out = S::Sphere;
        else if (s == "hemisphere")
            out = S::Hemisphere;
        else if (s == "cone")
            out = S::Cone;
        else if (s == "circle")
            out = S::Circle;
        else if (s == "point")
            out = S::Point;
        else
            return ctx.Fail(m, "expected \"sphere\", \"hemisphere\", \"cone\", \"circle\" or \"point\""),
                   false;
        return true;
    }
};

namespace {
// The strings are the keys that templates use, so renaming one breaks the templates that set it.
const RenderRegistration<ParticleSystem> reg("ParticleSystem", [](auto& f) {
    f.Field("duration", &ParticleSystem::duration);
    f.Field("looping", &ParticleSystem::looping);
    f.Field("playOnAwake", &ParticleSystem::playOnAwake);
    f.Field("startDelay", &ParticleSystem::startDelay);
    f.Field("startLifetime", &ParticleSystem::startLifetime);
    f.Field("startSpeed", &ParticleSystem::startSpeed);
    f.Field("startSize", &ParticleSystem::startSize);
    f.Field("startRotation", &ParticleSystem::startRotation);
    f.Field("startColor", &ParticleSystem::startColor);
    f.Field("gravityModifier", &ParticleSystem::gravityModifier);
    f.Field("drag", &ParticleSystem::drag);
    f.Field("rateOverTime", &ParticleSystem::rateOverTime);
    f.Field("bursts", &ParticleSystem::bursts);
    f.Field("maxParticles", &ParticleSystem::maxParticles);
    f.Field("shape", &ParticleSystem::shape);
    f.Field("shapeRadius", &ParticleSystem::shapeRadius);
    f.Field("shapeAngle", &ParticleSystem::shapeAngle);
    f.Field("worldSpace", &ParticleSystem::worldSpace);
    f.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    f.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    f.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    f.Field("randomSeed", &ParticleSystem::randomSeed);
});

constexpr float kPi = std::numbers::pi_v<float>;

// Three keys 1, 2, 0 at t = 0.75 give x = 1.5, so i = 1, f = 0.5 and the result is 1. At t = 1 the
// cap on i keeps i + 1 inside the list, and f = 1 returns the last key.
template <class T>
T SampleEven(const std::vector<T>& keys, float t, T fallback) {
    if (keys.empty()) return fallback;
    if (keys.size() == 1) return keys[0];
    float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
    size_t i = std::min(static_cast<size_t>(x), keys.size() - 2);
    float f = x - static_cast<float>(i);
    if constexpr (std::is_same_v<T, Color>) {
        const Color &a = keys[i], &b = keys[i + 1];
        return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
    } else {
        return keys[i] + (keys[i + 1] - keys[i]) * f;
    }
}
}  // namespace

// Play and Emit call this themselves when no seed is set yet. The flag keeps a later call from
// restarting the sequence, so a replayed effect goes on with new numbers even under a fixed
// randomSeed.
void ParticleSystem::Awake() {
    if (!seeded) {
        rng.seed(randomSeed ? randomSeed : static_cast<uint32_t>(GetInstanceID()) * 2654435761u + 1u);
        seeded = true;
    }
}

void ParticleSystem::OnEnable() {
    RenderComponent::OnEnable();
    if (playOnAwake) {
        // Play does nothing while playing is set, so a system that was disabled in mid-cycle must
        // be stopped first to start afresh.
        Stop(true);
        Play();
    }
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// Particles still alive from an earlier run are kept; only the cycle state starts over.
void ParticleSystem::Play() {
    if (playing) return;
    if (!seeded) Awake();
    playing = true;
    delayLeft = std::max(0.0f, startDelay);
    cycleTime = 0;
    emitCarry = 0;
    nextBurst = 0;
    // Bursts are authored in time order almost always; sorting only otherwise keeps a replayed
    // effect from allocating the sort's scratch buffer.
    auto earlier = [](const Burst& a, const Burst& b) { return a.time < b.time; };
    // Simulate moves nextBurst forwards only, so in an unsorted list an early burst would wait
    // behind a late one. Bursts added while playing must keep the order themselves.
    if (!std::is_sorted(bursts.begin(), bursts.end(), earlier))
        std::stable_sort(bursts.begin(), bursts.end(), earlier);
}

void ParticleSystem::Stop(bool clear) {
    playing = false;
    if (clear) live.clear();
}

// Equal bounds use up no random number, so turning a range into a constant shifts every later draw
// of a seeded effect. The distribution needs its lower bound first, hence the min and max.
float ParticleSystem::Draw(const FloatRange& r) {
    if (r.min == r.max) return r.min;
    std::uniform_real_distribution<float> d(std::min(r.min, r.max), std::max(r.min, r.max));
    return d(rng);
}

void ParticleSystem::Emit(int count) {
    if (!seeded) Awake();
    // Particles beyond maxParticles are dropped, not queued for later.
    for (int i = 0; i < count && static_cast<int>(live.size()) < maxParticles; ++i) Spawn(0);
}

void ParticleSystem::Spawn(float age) {
    // One allocation for a typical effect's whole life instead of a doubling at every new peak;
    // pooled effects then play again and again without allocating.
    if (live.capacity() == 0) live.reserve(static_cast<size_t>(std::clamp(maxParticles, 1, 128)));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Particle p;
    Vec3 dir(0, 1, 0), offset(0);
    float angle = unit(rng) * 2 * kPi;
    switch (shape) {
        case Shape::Sphere:
        case Shape::Hemisphere: {
            // Drawing the height evenly spreads directions evenly over the sphere; drawing a
            // latitude would crowd them at the poles.
            float y = shape == Shape::Sphere ? unit(rng) * 2 - 1 : unit(rng);
            float r = std::sqrt(std::max(0.0f, 1 - y * y));
            dir = Vec3(r * std::cos(angle), y, r * std::sin(angle));
            // The cube root fills the volume evenly: half the radius encloses an eighth of the
            // volume and gets an eighth of the particles.
            offset = dir * (shapeRadius * std::cbrt(unit(rng)));
            break;
        }
        case Shape::Cone: {
            // Directions within shapeAngle of the node's up axis, from a disc of shapeRadius.
            float spread = glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f));
            float tilt = spread * std::sqrt(unit(rng));
            dir = Vec3(std::sin(tilt) * std::cos(angle), std::cos(tilt), std::sin(tilt) * std::sin(angle));
            // The square root fills the disc evenly by area. The same angle serves offset and
            // direction, so particles lean away from the axis on the side where they start.
            float r = shapeRadius * std::sqrt(unit(rng));
            offset = Vec3(r * std::cos(angle), 0, r * std::sin(angle));
            break;
        }
        case Shape::Circle: {
            dir = Vec3(std::cos(angle), 0, std::sin(angle));
            offset = dir * (shapeRadius * std::sqrt(unit(rng)));
            break;
        }
        case Shape::Point:
            break;
    }
    float speed = Draw(startSpeed);
    if (worldSpace) {
        // Place and direction are fixed in world space here, with the node's transform at the
        // moment of the call, so later moves of the node do not carry the particle along.
        const Node& n = node();
        p.position = n.TransformPoint(offset);
        p.velocity = n.TransformDirection(dir) * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    // The floor keeps age divided by lifetime finite.
    p.lifetime = std::max(1e-3f, Draw(startLifetime));
    p.size = Draw(startSize);
    p.rotation = Draw(startRotation);
    p.color = startColor;
    p.age = age;
    // The head start is a straight line, without gravity or drag: at speed 4 and age 0.05 it is
    // 0.2 units.
    p.position += p.velocity * age;
    live.push_back(p);
}

// Live particles move before emission because Spawn already gives newborns their full age; the
// other order would age them twice.
void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move the live particles; the dead ones go.
    Vec3 gravity(0, -9.81f * gravityModifier, 0);
    // Local particles turn with the node, so gravity is turned the opposite way to keep pointing
    // down in the world.
    if (!worldSpace && gravityModifier != 0) gravity = glm::inverse(node().rotation()) * gravity;
    // Drag 2 over 0.1 s keeps 0.8 of the velocity. The floor at 0 makes a long frame stop
    // particles instead of throwing them backwards.
    float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
    for (auto& p : live) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    // Emission over the cycle; time past the delay and past cycle ends is carried over.
    float left = dt;
    while (playing && left > 0) {
        if (delayLeft > 0) {
            // A delay of 0.03 in a frame of 0.05 leaves 0.02 for emission in the same frame.
            float used = std::min(delayLeft, left);
            delayLeft -= used;
            left -= used;
            continue;
        }
        // With a length of zero each step would be zero too, and a looping system would never use
        // up the frame.
        float length = std::max(1e-3f, duration);
        float step = std::min(left, length - cycleTime);
        float end = cycleTime + step;
        float after = left - step;  // time of this frame still to come after the sub-step
        // Particles born during the step are aged by the time since their birth, so a long frame
        // spreads them out instead of bunching them at its end.
        float before = emitCarry;
        // Rate 10 over 0.25 s from a carry of 0 gives 2.5: two particles, born at 0.1 and 0.2 and
        // so aged 0.15 and 0.05, with 0.5 carried. The next one is then born 0.05 into the next
        // step, keeping the spacing of 0.1.
        emitCarry += rateOverTime * step;
        int count = static_cast<int>(emitCarry);
        emitCarry -= static_cast<float>(count);
        for (int k = 0; k < count && static_cast<int>(live.size()) < maxParticles; ++k) {
            float born = rateOverTime > 0 ? (static_cast<float>(k + 1) - before) / rateOverTime : step;
            Spawn(std::max(0.0f, step - born) + after);
        }
        // The small tolerance lets a burst set exactly at the cycle's end fire despite rounding. A
        // burst set later than the duration does not fire.
        while (nextBurst < bursts.size() && bursts[nextBurst].time <= end + 1e-6f) {
            float age = std::max(0.0f, end - bursts[nextBurst].time) + after;
            for (int k = 0; k < bursts[nextBurst].count && static_cast<int>(live.size()) < maxParticles; ++k)
                Spawn(age);
            ++nextBurst;
        }
        cycleTime = end;
        left -= step;
        // With duration 1, cycle time 0.9 and a frame of 0.25, the first step takes 0.1 and a
        // looping system spends the other 0.15 in its new cycle. The emission carry survives the
        // wrap, so the rate stays even.
        if (cycleTime >= length - 1e-6f) {
            if (looping) {
                cycleTime = 0;
                nextBurst = 0;
            } else {
                playing = false;
            }
        }
    }
    // Runs last so that newborns whose head start exceeds their lifetime go too. Until here the
    // dead still count towards maxParticles.
    std::erase_if(live, [](const Particle& p) { return p.age >= p.lifetime; });
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return worldSpace ? p.position : node().TransformPoint(p.position);
}

Color ParticleSystem::ColorAt(float t) const {
    return SampleEven(colorOverLifetime, t, Color{});
}
float ParticleSystem::SizeAt(float t) const {
    return SampleEven(sizeOverLifetime, t, 1.0f);
}

}  // namespace engine
