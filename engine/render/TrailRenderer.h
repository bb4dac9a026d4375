#pragma once
#include <vector>

#include "engine/render/RenderComponent.h"

namespace engine {

// A ribbon behind a moving node: a point is added each frame the node has moved at least
// minVertexDistance, and points older than `time` seconds fade out. Drawn facing the camera,
// transparent. Pooled objects call Clear after a jump so no streak joins the old place.
//   {"TrailRenderer": {"time": 0.3, "width": 0.15, "color": "#FFFFFFC0"}}
class TrailRenderer : public RenderComponent {
public:
    struct Point {
        Vec3 position;
        double time;  // game time when recorded
    };

    float time = 5.0f;           // seconds a point lives
    float width = 1.0f;          // at the head
    float endWidth = -1.0f;      // at the tail; negative: same as width
    Color color;                 // at the head
    Color endColor{1, 1, 1, 0};  // at the tail
    float minVertexDistance = 0.1f;
    bool emitting = true;
    bool useUnscaledTime = false;

    // Forgets every point; the trail starts again from where the node is.
    void Clear() { points.clear(); }
    const std::vector<Point>& positions() const { return points; }
    int positionCount() const { return static_cast<int>(points.size()); }
    // Records the node's position and drops expired points (LateUpdate does this each frame).
    void Sample();

protected:
    void LateUpdate() override;

private:
    double Now() const;
    std::vector<Point> points;  // oldest first; a vector keeps its storage as points come and go
};

}  // namespace engine
