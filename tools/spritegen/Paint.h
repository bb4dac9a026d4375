/*
 * Builds shapes as functions that give the signed distance from a point to an outline, and
 * combines them by wrapping one function in another. Nothing is computed until Image::Fill calls
 * the finished shape for each pixel and turns the distance into coverage. Gradient and Badge go
 * through Fill too, so a later call paints over an earlier one.
 */
#pragma once
// A tiny vector painter for generated sprites: shapes are signed distance functions, drawn with
// one pixel of anti-aliasing and composed "over" into a straight-alpha RGBA image.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace spritegen {

struct RGBA {
    float r = 0, g = 0, b = 0, a = 0;
};
inline RGBA Hex(unsigned v, float a = 1) {
    return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, a};
}
inline RGBA Mix(RGBA x, RGBA y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline RGBA Shade(RGBA c, float k) {  // k < 1 darker, k > 1 lighter
    // Below 1 a channel is scaled towards black, above 1 it moves towards white: 0.6 becomes 0.33
    // at k = 0.55 and 0.66 at k = 1.15.
    auto f = [&](float v) { return k < 1 ? v * k : v + (1 - v) * (k - 1); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

struct P {
    float x, y;
};
inline P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
inline P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
inline P operator*(P a, float k) {
    return {a.x * k, a.y * k};
}
inline float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
inline float Len(P a) {
    return std::sqrt(Dot(a, a));
}

// Distance functions; negative inside. Coordinates are pixels, y down.
using Sdf = std::function<float(P)>;
inline Sdf Circle(P c, float r) {
    return [=](P p) { return Len(p - c) - r; };
}
inline Sdf RoundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](P p) {
        P c{(x0 + x1) / 2, (y0 + y1) / 2};
        // The half size shrinks by R and the final distance drops by R again, which rounds the
        // corners. R must not exceed half the shorter side, or h turns negative.
        P h{(x1 - x0) / 2 - r, (y1 - y0) / 2 - r};
        P q{std::abs(p.x - c.x) - h.x, std::abs(p.y - c.y) - h.y};
        P m{std::max(q.x, 0.f), std::max(q.y, 0.f)};
        return Len(m) + std::min(std::max(q.x, q.y), 0.f) - r;
    };
}
inline Sdf Rect(float x0, float y0, float x1, float y1) {
    return RoundRect(x0, y0, x1, y1, 0);
}
inline Sdf Segment(P a, P b, float r) {
    return [=](P p) {
        P pa = p - a, ba = b - a;
        // Clamping to the end points gives round caps, and the 1e-6 floor turns a zero-length
        // segment into a circle instead of dividing by zero.
        float h = std::clamp(Dot(pa, ba) / std::max(1e-6f, Dot(ba, ba)), 0.f, 1.f);
        return Len(pa - ba * h) - r;
    };
}
// V needs at least one point, since v[0] is read unchecked. The smallest squared distance to an
// edge is kept and rooted once at the end; each edge crossing flips the sign, so concave outlines
// work in either winding.
inline Sdf Polygon(std::vector<P> v) {
    return [v](P p) {
        float d = Dot(p - v[0], p - v[0]);
        float s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            P e = v[j] - v[i], w = p - v[i];
            P b = w - e * std::clamp(Dot(w, e) / std::max(1e-6f, Dot(e, e)), 0.f, 1.f);
            d = std::min(d, Dot(b, b));
            bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
inline Sdf Union(Sdf a, Sdf b) {
    return [=](P p) { return std::min(a(p), b(p)); };
}
inline Sdf Subtract(Sdf a, Sdf b) {
    return [=](P p) { return std::max(a(p), -b(p)); };
}
inline Sdf Intersect(Sdf a, Sdf b) {
    return [=](P p) { return std::max(a(p), b(p)); };
}
inline Sdf Grow(Sdf a, float by) {
    return [=](P p) { return a(p) - by; };
}
// A star with N points.
inline std::vector<P> StarPoints(P c, float outer, float inner, int n, float rotation = -90) {
    std::vector<P> pts;
    for (int i = 0; i < 2 * n; ++i) {
        // Tips and notches alternate every 180/N degrees; with y down, -90 puts the first tip at
        // the top.
        float a = (rotation + 180.f * i / n) * 3.14159265f / 180.f;
        float r = i % 2 ? inner : outer;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return pts;
}

class Image {
public:
    Image(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h) {}
    int width, height;
    std::vector<RGBA> px;

    // Paints SHAPE with COLOR(x, y).
    void Fill(const Sdf& shape, const std::function<RGBA(P)>& color) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                P p{x + 0.5f, y + 0.5f};
                // A pixel centre 0.5 or more inside is fully covered, one on the outline half, one
                // 0.5 outside not at all.
                float cover = std::clamp(0.5f - shape(p), 0.f, 1.f);
                if (cover <= 0) continue;
                RGBA c = color(p);
                Over(px[static_cast<size_t>(y) * width + x], c, c.a * cover);
            }
    }
    void Fill(const Sdf& shape, RGBA c) {
        Fill(shape, [c](P) { return c; });
    }
    // A vertical gradient from TOP to BOTTOM across Y0..Y1.
    void Gradient(const Sdf& shape, RGBA top, RGBA bottom, float y0, float y1) {
        Fill(shape, [=](P p) {
            return Mix(top, bottom, std::clamp((p.y - y0) / std::max(1.f, y1 - y0), 0.f, 1.f));
        });
    }
    // The shape with a dark outline and a soft drop shadow, in the mobile-game look.
    void Badge(const Sdf& shape, RGBA top, RGBA bottom, float y0, float y1, float outline = 3) {
        // Painted back to front: shadow, outline, face. The shadow reaches OUTLINE + 3 pixels
        // below the shape, 6 by default, so leave that margin in the image.
        Fill(Grow([shape](P p) { return shape(p - P{0, 3}); }, outline), RGBA{0, 0, 0, 0.25f});
        Fill(Grow(shape, outline), Shade(bottom, 0.55f));
        Gradient(shape, top, bottom, y0, y1);
    }

private:
    static void Over(RGBA& dst, RGBA src, float a) {
        // Dividing by the combined alpha keeps colours straight: white at 0.5 over an empty pixel
        // gives alpha 0.5 and colour 0.5 / 0.5 = 1, not grey.
        float outA = a + dst.a * (1 - a);
        if (outA <= 0) return;
        dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
        dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
        dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
        dst.a = outA;
    }
};

}  // namespace spritegen
