/*
 * Turns a canvas into a draw list: Build lays the tree out first, then a Walker goes through the
 * nodes depth first and appends in draw order. The walker keeps a stack of clip boxes, so a nested
 * mask narrows the one around it and the outer one comes back afterwards.
 */
#include "engine/ui/CanvasRenderer.h"

#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {
struct Clip {
    Vec3 min, max;
};

struct Walker {
    UIDrawList& list;
    const UIDrawContext& context;
    std::vector<Clip> clips;

    void Visit(Node& node) {
        if (!node.IsAlive() || !node.activeInHierarchy()) return;
        auto* rt = node.GetComponent<RectTransform>();
        if (!rt) {
            list.AddModel(node);
            return;
        }
        // One group at zero alpha drops the node with everything below it, models included.
        for (auto* g : node.GetComponents<CanvasGroup>())
            if (g->enabled() && g->alpha <= 0) return;
        bool masked = node.GetComponent<RectMask>() != nullptr;
        if (masked) {
            Vec3 c[4];
            rt->GetWorldCorners(c);
            Clip clip{glm::min(c[0], c[2]), glm::max(c[0], c[2])};
            // Intersect with the enclosing mask: x from 0 to 100 inside 50 to 200 leaves 50 to
            // 100.
            if (!clips.empty()) {
                clip.min = glm::max(clip.min, clips.back().min);
                clip.max = glm::min(clip.max, clips.back().max);
            }
            clips.push_back(clip);
            list.SetClip(clip.min, clip.max);
        }
        for (auto* g : node.GetComponents<Graphic>())
            if (g->isActiveAndEnabled()) g->Populate(list, context);
        for (int i = 0; i < node.childCount(); ++i) Visit(*node.child(i));
        // The caret is added after the children, so it draws over them, yet before the clip is
        // popped, so a mask on this node still cuts it.
        if (auto* field = node.GetComponent<InputField>(); field && field->isActiveAndEnabled()) {
            Vec3 caret[4];
            if (field->CaretQuad(context.realtime, caret))
                list.AddQuad(UITexture::White, 0, false, caret, Vec4(0, 1, 1, 0), field->caretColor);
        }
        if (masked) {
            clips.pop_back();
            if (clips.empty())
                list.ClearClip();
            else
                list.SetClip(clips.back().min, clips.back().max);
        }
    }
};
}  // namespace

void CanvasRenderer::Build(Canvas& canvas, UIDrawList& list, const UIDrawContext& context) {
    canvas.Layout();
    Walker w{list, context, {}};
    w.Visit(canvas.node());
}

}  // namespace engine::ui
