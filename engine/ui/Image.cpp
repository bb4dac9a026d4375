/*
 * Turns an image's rectangle, sprite and colour into quads or triangles for the draw list.
 * Populate reads the rectangle, optionally fits it to the sprite's proportions, then hands it to
 * one of three builders: simple, sliced or filled. The builders work in the node's local space and
 * pass its world matrix along or apply it themselves. Texture coordinates are found as fractions
 * of the sprite, so a part of the rectangle shows the matching part of the picture.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"

namespace engine::ui {

const Registration<Image> imageReg("Image", [](auto& f) {
    RegisterGraphicFields(f);
    f.Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
});

void Image::SetFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

// Does nothing when the sprite is not in the atlas or the node has no RectTransform. Axis 0 is the
// width, 1 the height.
void Image::SetNativeSize() {
    if (const Sprite* sp = SpriteAtlas::Find(sprite))
        if (auto* rt = rectTransform()) {
            rt->SetSizeWithCurrentAnchors(0, static_cast<float>(sp->width));
            rt->SetSizeWithCurrentAnchors(1, static_cast<float>(sp->height));
        }
}

namespace {
UITexture TextureOf(const Sprite* sp) {
    return sp ? UITexture::Sprites : UITexture::White;
}
// Stored as left, bottom, right, top. Without a sprite v runs from 1 at the bottom to 0 at the
// top, so fraction (0.25, 0.25) maps to (0.25, 0.75).
Vec4 UvOf(const Sprite* sp) {
    return sp ? sp->uv : Vec4(0, 1, 1, 0);
}
// The UV at fraction F (0..1 across, 0..1 up) of the sprite.
Vec2 UvAt(const Vec4& uv, Vec2 f) {
    return {uv.x + (uv.z - uv.x) * f.x, uv.y + (uv.w - uv.y) * f.y};
}
}  // namespace

void Image::Populate(UIDrawList& list, const UIDrawContext&) {
    auto* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    const Sprite* sp = sprite.empty() ? nullptr : SpriteAtlas::Find(sprite);
    // Fits the drawn copy of the rectangle, centred, and leaves the RectTransform alone. A square
    // sprite in 200 x 100 is drawn 100 wide, moved right by 50. Sliced images are left out because
    // they stretch their middle instead.
    if (preserveAspect && sp && sp->width > 0 && sp->height > 0 && type != ImageType::Sliced) {
        float aspect = static_cast<float>(sp->width) / static_cast<float>(sp->height);
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    Color c = DrawColor();
    switch (type) {
        case ImageType::Simple:
            AddSimple(list, sp, r, c);
            break;
        case ImageType::Sliced:
            AddSliced(list, sp, r, c);
            break;
        case ImageType::Filled:
            AddFilled(list, sp, r, c);
            break;
    }
}

void Image::AddSimple(UIDrawList& list, const Sprite* sp, const Rect& r, const Color& c) {
    list.AddRect(TextureOf(sp), 0, material == UIMaterial::GrayScale, node().localToWorldMatrix(), r,
                 UvOf(sp), c);
}

// Builds a 3 x 3 grid whose corners keep their size while the edges and middle stretch. Without a
// sprite or borders there is nothing to slice, so it falls back to one quad.
void Image::AddSliced(UIDrawList& list, const Sprite* sp, const Rect& r, const Color& c) {
    if (!sp || sp->border == Vec4(0)) return AddSimple(list, sp, r, c);
    float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
    // Borders in canvas units, shrunk together when the rectangle is smaller than they are.
    float l = sp->border.x / ppu, b = sp->border.y / ppu, rr = sp->border.z / ppu, t = sp->border.w / ppu;
    // Left and right borders of 30 in a width of 40 are scaled by 40 / 60 to 20 each, so they meet
    // instead of overlapping.
    if (l + rr > r.width && l + rr > 0) {
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (b + t > r.height && b + t > 0) {
        float k = r.height / (b + t);
        b *= k;
        t *= k;
    }
    float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
    // Texture cuts use the unscaled borders, so a shrunk corner still shows its whole part of the
    // sprite. A 16-pixel border on a 64-pixel sprite cuts at 0.25 and 0.75.
    float fx[4] = {0, sp->border.x / sp->width, 1 - sp->border.z / sp->width, 1};
    float fy[4] = {0, sp->border.y / sp->height, 1 - sp->border.w / sp->height, 1};
    const Mat4& m = node().localToWorldMatrix();
    bool grey = material == UIMaterial::GrayScale;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            Vec2 a = UvAt(sp->uv, {fx[i], fy[j]}), z = UvAt(sp->uv, {fx[i + 1], fy[j + 1]});
            list.AddRect(UITexture::Sprites, 0, grey, m, cell, Vec4(a.x, a.y, z.x, z.y), c);
        }
}

Vec2 Image::WorldToLocal(const Vec3& world) const {
    return Vec2(node().InverseTransformPoint(world));
}

void Image::AddFilled(UIDrawList& list, const Sprite* sp, const Rect& r, const Color& c) {
    // Clamped again because fillAmount is a public field and can be set without SetFillAmount.
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    const Mat4& m = node().localToWorldMatrix();
    bool grey = material == UIMaterial::GrayScale;
    Vec4 uv = UvOf(sp);
    if (fillMethod != FillMethod::Radial360) {
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        Vec2 f0(0, 0), f1(1, 1);
        // Origin 0 fills from the left or bottom, any other value from the right or top. With f
        // 0.3 and origin 1 the range is 0.7 to 1: in a width of 200, the last 60 units.
        if (fillOrigin == 0)
            f1[axis] = f;
        else
            f0[axis] = 1 - f;
        Rect part{r.x + r.width * f0.x, r.y + r.height * f0.y, r.width * (f1.x - f0.x),
                  r.height * (f1.y - f0.y)};
        if (sp && sp->border != Vec4(0)) {
            // A bordered sprite keeps its rounded ends: slice the full rectangle, then cut the
            // slices at the fill's edge.
            UIDrawList sliced;
            AddSliced(sliced, sp, r, c);
            const auto& v = sliced.vertices();
            // Relies on AddRect writing six vertices per quad in this order: q is the lower left
            // corner and q + 2 the upper right.
            for (size_t q = 0; q + 5 < v.size(); q += 6) {
                // Quads come as (ll, ul, ur, ll, ur, lr) in world space; cut them in local space.
                Vec2 lo = WorldToLocal(v[q].position), hi = WorldToLocal(v[q + 2].position);
                Vec2 uvLo = v[q].uv, uvHi = v[q + 2].uv;
                Vec2 cutLo = glm::max(lo, part.min()), cutHi = glm::min(hi, part.max());
                // This slice lies wholly outside the filled part.
                if (cutHi.x <= cutLo.x || cutHi.y <= cutLo.y) continue;
                // Maps a cut point to the slice's own texture range: a cut at 5 in a slice from 0
                // to 20 lands a quarter of the way along.
                auto uvAt = [&](Vec2 p) {
                    Vec2 t = (p - lo) / glm::max(hi - lo, Vec2(1e-6f));
                    return uvLo + (uvHi - uvLo) * t;
                };
                Vec2 a = uvAt(cutLo), z = uvAt(cutHi);
                list.AddRect(UITexture::Sprites, 0, grey, m,
                             {cutLo.x, cutLo.y, cutHi.x - cutLo.x, cutHi.y - cutLo.y},
                             Vec4(a.x, a.y, z.x, z.y), c);
            }
            return;
        }
        Vec2 a = UvAt(uv, f0), z = UvAt(uv, f1);
        list.AddRect(TextureOf(sp), 0, grey, m, part, Vec4(a.x, a.y, z.x, z.y), c);
        return;
    }
    // Radial: a fan from the centre, starting at the origin's edge midpoint, sweeping F of a turn.
    const float startAngles[4] = {-90, 0, 90, 180};  // bottom, right, top, left (degrees, ccw from +x)
    float start = startAngles[std::clamp(fillOrigin, 0, 3)];
    // Angles grow counter-clockwise, so a clockwise fill sweeps negative.
    float sweep = 360.0f * f * (fillClockwise ? -1.0f : 1.0f);
    // A full turn takes 64 steps of 5.625 degrees, which puts each corner exactly on a step. Small
    // fills still get at least 4.
    int steps = std::max(4, static_cast<int>(std::ceil(64 * f)));
    auto pointAt = [&](float deg) {
        // The point where a ray from the centre at DEG leaves the unit square (-1..1).
        float rad = glm::radians(deg);
        Vec2 d(std::cos(rad), std::sin(rad));
        // Dividing by the larger component pushes the point out to the square's edge: 45 degrees
        // gives (1, 1), a corner, and -90 gives (0, -1), the bottom midpoint.
        float k = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
        Vec2 q = d * k;                                     // on the square's edge
        return Vec2(0.5f + q.x * 0.5f, 0.5f + q.y * 0.5f);  // fraction of the rectangle
    };
    auto vertex = [&](Vec2 frac) {
        Vec3 p(m * Vec4(r.x + r.width * frac.x, r.y + r.height * frac.y, 0, 1));
        return UIVertex{p, UvAt(uv, frac), c};
    };
    UIVertex centre = vertex({0.5f, 0.5f});
    Vec2 prev = pointAt(start);
    for (int i = 1; i <= steps; ++i) {
        // Computed from the start each time, so rounding does not build up and the last point
        // lands on the end of the sweep.
        Vec2 next = pointAt(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
        list.AddTriangle(TextureOf(sp), 0, grey, centre, vertex(prev), vertex(next));
        prev = next;
    }
}

}  // namespace engine::ui
