/*
 * Collects a canvas's drawing as one vertex array plus an ordered command list whose triangle
 * commands name ranges of that array. Run() extends the last command while texture, page and
 * grayscale stay the same, and opens a new one otherwise. Models and clip changes are commands
 * too, so they end the current run and keep their place between the triangles around them.
 */
#include "engine/ui/UIDrawList.h"

#include "engine/core/Node.h"

namespace engine::ui {

void UIDrawList::Clear() {
    verts.clear();
    cmds.clear();
}

UIDrawCommand& UIDrawList::Run(UITexture texture, int page, bool grayscale) {
    if (cmds.empty() || cmds.back().kind != UIDrawCommand::Kind::Triangles ||
        cmds.back().texture != texture || cmds.back().page != page || cmds.back().grayscale != grayscale) {
        UIDrawCommand c;
        c.texture = texture;
        c.page = page;
        c.grayscale = grayscale;
        // The range starts at the current end of verts, so callers must call Run() before
        // inserting their vertices.
        c.first = static_cast<int>(verts.size());
        cmds.push_back(c);
    }
    return cmds.back();
}

void UIDrawList::AddQuad(UITexture texture, int page, bool grayscale, const Vec3 p[4], const Vec4& uv,
                         const Color& color) {
    // Returning before Run() means an invisible quad does not split the current batch.
    if (color.a <= 0) return;
    UIVertex v0{p[0], {uv.x, uv.y}, color}, v1{p[1], {uv.x, uv.w}, color}, v2{p[2], {uv.z, uv.w}, color},
        v3{p[3], {uv.z, uv.y}, color};
    // The reference points into cmds and is valid only until the next command is pushed.
    UIDrawCommand& run = Run(texture, page, grayscale);
    // Two triangles share the diagonal from lower-left to upper-right, hence six vertices for four
    // corners.
    verts.insert(verts.end(), {v0, v1, v2, v0, v2, v3});
    run.count += 6;
}

void UIDrawList::AddRect(UITexture texture, int page, bool grayscale, const Mat4& m, const Rect& r,
                         const Vec4& uv, const Color& color) {
    if (r.width <= 0 || r.height <= 0) return;
    // The w of 1 makes the matrix's translation apply to the corners.
    Vec3 p[4] = {Vec3(m * Vec4(r.xMin(), r.yMin(), 0, 1)), Vec3(m * Vec4(r.xMin(), r.yMax(), 0, 1)),
                 Vec3(m * Vec4(r.xMax(), r.yMax(), 0, 1)), Vec3(m * Vec4(r.xMax(), r.yMin(), 0, 1))};
    AddQuad(texture, page, grayscale, p, uv, color);
}

void UIDrawList::AddTriangle(UITexture texture, int page, bool grayscale, const UIVertex& a,
                             const UIVertex& b, const UIVertex& c) {
    UIDrawCommand& run = Run(texture, page, grayscale);
    verts.insert(verts.end(), {a, b, c});
    run.count += 3;
}

void UIDrawList::AddModel(Node& node) {
    UIDrawCommand c;
    c.kind = UIDrawCommand::Kind::Model;
    c.model = &node;
    cmds.push_back(c);
}

void UIDrawList::SetClip(const Vec3& worldMin, const Vec3& worldMax) {
    UIDrawCommand c;
    c.kind = UIDrawCommand::Kind::SetClip;
    c.clipMin = worldMin;
    c.clipMax = worldMax;
    cmds.push_back(c);
}

void UIDrawList::ClearClip() {
    UIDrawCommand c;
    c.kind = UIDrawCommand::Kind::ClearClip;
    cmds.push_back(c);
}

}  // namespace engine::ui
