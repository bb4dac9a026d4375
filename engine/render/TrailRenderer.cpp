/*
 * Registers the trail's template fields and keeps its list of recorded points. Each LateUpdate
 * calls Sample, which first drops expired points and then, while emitting, either moves the newest
 * point to the node or appends another.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/RenderRegistration.h"

namespace engine {
namespace {
const RenderRegistration<TrailRenderer> reg("TrailRenderer", [](auto& f) {
    f.Field("time", &TrailRenderer::time);
    f.Field("width", &TrailRenderer::width);
    f.Field("endWidth", &TrailRenderer::endWidth);
    f.Field("color", &TrailRenderer::color);
    f.Field("endColor", &TrailRenderer::endColor);
    f.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    f.Field("emitting", &TrailRenderer::emitting);
    f.Field("useUnscaledTime", &TrailRenderer::useUnscaledTime);
});
}  // namespace

double TrailRenderer::Now() const {
    return useUnscaledTime ? Time::realtimeSinceStartup() : Time::time();
}

void TrailRenderer::LateUpdate() {
    Sample();
}

void TrailRenderer::Sample() {
    double now = Now();
    // Points are stored oldest first, so counting stops at the first live one and a single erase
    // removes the whole run.
    size_t expired = 0;
    while (expired < points.size() && now - points[expired].time >= time) ++expired;
    if (expired) points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(expired));
    // Expiry has already run, so a trail that stops emitting still fades away.
    if (!emitting) return;
    Vec3 p = node().position();
    // The head follows the node; a new point is left behind once it has moved far enough.
    if (points.size() >= 2 && glm::distance(points[points.size() - 2].position, p) < minVertexDistance) {
        points.back() = {p, now};
        return;
    }
    if (!points.empty() && glm::distance(points.back().position, p) < minVertexDistance) {
        // A lone point keeps its place and time as the anchor from which the first segment is
        // measured.
        if (points.size() == 1) return;
        points.back() = {p, now};
        return;
    }
    // Clear keeps the capacity, so a reused trail does not reserve again.
    if (points.capacity() == 0) points.reserve(64);  // room for a typical trail at once
    points.push_back({p, now});
}

}  // namespace engine
