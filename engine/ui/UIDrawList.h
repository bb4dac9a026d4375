#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/UITypes.h"

namespace engine {
class Node;
}

namespace engine::ui {

// Which texture a run of triangles samples.
enum class UITexture { White, Sprites, Glyphs };

struct UIVertex {
    Vec3 position;  // UI world space
    Vec2 uv;        // v = 0 is the texture's top row
    Color color;
};

// One step of drawing a canvas: triangles with one texture, a 3D model placed between widgets,
// or a change of the clipping rectangle (scroll views).
struct UIDrawCommand {
    enum class Kind { Triangles, Model, SetClip, ClearClip };
    Kind kind = Kind::Triangles;
    UITexture texture = UITexture::White;
    int page = 0;  // glyph atlas page
    bool grayscale = false;
    int first = 0, count = 0;     // vertices
    Ref<Node> model;              // Kind::Model: a node whose renderers draw here
    Vec3 clipMin{0}, clipMax{0};  // Kind::SetClip: world-space corners of the clip rectangle
};

// What a canvas draws this frame, in order. Widgets add to it; the renderer plays it back.
class UIDrawList {
public:
    void Clear();
    // A quad from four world corners (lower-left, upper-left, upper-right, lower-right) with
    // the UV rectangle (u0, vBottom, u1, vTop).
    void AddQuad(UITexture texture, int page, bool grayscale, const Vec3 corners[4], const Vec4& uv,
                 const Color& color);
    // A quad over RECT in the local space of MATRIX.
    void AddRect(UITexture texture, int page, bool grayscale, const Mat4& matrix, const Rect& rect,
                 const Vec4& uv, const Color& color);
    void AddTriangle(UITexture texture, int page, bool grayscale, const UIVertex& a, const UIVertex& b,
                     const UIVertex& c);
    void AddModel(Node& node);
    void SetClip(const Vec3& worldMin, const Vec3& worldMax);
    void ClearClip();

    const std::vector<UIVertex>& vertices() const { return verts; }
    const std::vector<UIDrawCommand>& commands() const { return cmds; }

private:
    UIDrawCommand& Run(UITexture texture, int page, bool grayscale);
    std::vector<UIVertex> verts;
    std::vector<UIDrawCommand> cmds;
};

// Shared state while a canvas fills its draw list.
struct UIDrawContext {
    float pixelsPerUnit = 1;  // screen pixels per canvas unit (for crisp glyphs)
    double realtime = 0;      // for the caret's blink
};

}  // namespace engine::ui
