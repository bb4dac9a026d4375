/*
 * Draws the canvases a camera shows, from a hook the renderer runs for a camera pass.
 * EnsureUIRenderPass registers OnCameraPass, which picks the canvases and hands them to
 * DrawCanvas; there a canvas is built into a draw list whose commands are replayed in order
 * through the shared quad batch. Sprite and glyph textures are created when a command first needs
 * them. One PassState keeps them, along with the list and vertex buffer that canvases reuse in
 * turn, so the contents of those two last only until the next canvas.
 */
#include "engine/ui/UIRenderPass.h"

#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Gfx.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/SpriteAtlas.h"

namespace engine::ui {

namespace {

struct PassState {
    bool installed = false;
    bool spritesTried = false;
    std::shared_ptr<Texture2D> sprites;
    std::vector<std::shared_ptr<Texture2D>> glyphPages;
    std::vector<int> glyphVersions;
    UIDrawList list;
    std::vector<QuadVertex> scratch;
};
PassState& P() {
    static PassState p;
    return p;
}

// Tries the load once: the flag is set before the attempt, so after a failure this returns nullptr
// without going back to the disk or logging again for later sprite commands.
const Texture2D* SpriteTexture() {
    PassState& p = P();
    if (!p.spritesTried) {
        p.spritesTried = true;
        if (SpriteAtlas::Load()) {
            std::string error;
            p.sprites = Texture2D::LoadFile(SpriteAtlas::TexturePath(), error);
            if (!p.sprites) Log::Error("sprite atlas: " + error);
        }
    }
    return p.sprites.get();
}

const Texture2D* GlyphTexture(int page) {
    Font* font = Font::Default();
    if (!font || page < 0 || page >= static_cast<int>(font->pages().size())) return nullptr;
    PassState& p = P();
    const Font::Page& src = font->pages()[static_cast<size_t>(page)];
    // Fills the gap up to the requested page, so asking for page 2 first creates 0, 1 and 2. Only
    // the page asked for gets its pixels below; the others keep version -1 until a command names
    // them.
    while (static_cast<int>(p.glyphPages.size()) <= page) {
        p.glyphPages.push_back(Texture2D::Create(Font::kPageSize, Font::kPageSize, nullptr));
        p.glyphVersions.push_back(-1);
    }
    if (p.glyphVersions[static_cast<size_t>(page)] != src.version) {
        p.glyphPages[static_cast<size_t>(page)]->Update(0, 0, Font::kPageSize, Font::kPageSize,
                                                        src.rgba.data());
        p.glyphVersions[static_cast<size_t>(page)] = src.version;
    }
    return p.glyphPages[static_cast<size_t>(page)].get();
}

void DrawCanvas(Canvas& canvas, const Mat4& viewProj) {
    PassState& p = P();
    p.list.Clear();
    CanvasRenderer::Build(canvas, p.list, {canvas.scaleFactor(), Time::realtimeSinceStartup()});
    QuadBatch& batch = Gfx::Quads();
    batch.Begin(viewProj);
    batch.SetBlend(BlendMode::Alpha);
    PixelRect viewport = Gfx::Viewport();
    const auto& verts = p.list.vertices();
    for (const UIDrawCommand& cmd : p.list.commands()) {
        switch (cmd.kind) {
            case UIDrawCommand::Kind::Triangles: {
                // Glyph pages are filled as text is laid out, so look the texture up after Build.
                const Texture2D* tex = cmd.texture == UITexture::Sprites  ? SpriteTexture()
                                       : cmd.texture == UITexture::Glyphs ? GlyphTexture(cmd.page)
                                                                          : nullptr;
                // White triangles need no texture, so nullptr is a proper argument for them. A
                // sprite or glyph command without its texture is dropped, and the loop goes on
                // with the next command.
                if (cmd.texture != UITexture::White && !tex) break;
                p.scratch.resize(static_cast<size_t>(cmd.count));
                for (int i = 0; i < cmd.count; ++i) {
                    const UIVertex& v = verts[static_cast<size_t>(cmd.first + i)];
                    p.scratch[static_cast<size_t>(i)] = {v.position, v.uv, v.color,
                                                         cmd.grayscale ? 1.0f : 0.0f};
                }
                batch.DrawTriangles(tex, p.scratch.data(), cmd.count);
                break;
            }
            case UIDrawCommand::Kind::Model: {
                Node* model = cmd.model.get();
                if (!model) break;
                // Quads queued so far must be drawn before the model, or they would land on top of
                // it. Clearing depth then keeps earlier 3D drawing from hiding the model.
                batch.Flush();
                Gfx::ClearDepth();
                for (MeshRenderer* mr : model->GetComponentsInChildren<MeshRenderer>(false)) {
                    mr->manualDraw = true;
                    if (mr->isActiveAndEnabled()) Renderer::DrawMeshRenderer(*mr, viewProj);
                }
                break;
            }
            case UIDrawCommand::Kind::SetClip: {
                Vec2 a = canvas.WorldToScreen(cmd.clipMin), b = canvas.WorldToScreen(cmd.clipMax);
                // The mapping may flip an axis, so the corners are sorted again; otherwise a width
                // or height could come out negative.
                Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
                PixelRect r{viewport.x + static_cast<int>(std::floor(lo.x)),
                            viewport.y + static_cast<int>(std::floor(lo.y)),
                            static_cast<int>(std::ceil(hi.x - lo.x)),
                            static_cast<int>(std::ceil(hi.y - lo.y))};
                batch.SetScissor(r);
                break;
            }
            case UIDrawCommand::Kind::ClearClip:
                batch.ClearScissor();
                break;
        }
    }
    batch.ClearScissor();
    batch.End();
}

void OnCameraPass(Camera& camera, const Mat4& viewProj) {
    static std::vector<Canvas*> scratch;  // borrowed for the pass and handed back
    // Moving the vector out keeps its capacity between passes. It still holds the last pass's
    // entries, so ActiveCanvases has to replace them.
    std::vector<Canvas*> canvases = std::move(scratch);
    Canvas::ActiveCanvases(canvases);
    int uiLayer = Layers::NameToLayer("UI");
    // Bottom-most first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas& c = **it;
        Camera* own = c.worldCamera.get();
        // A canvas with its own camera is drawn by that one alone. Otherwise the camera must draw
        // the UI layer, or the canvas node's own layer when the lookup gives a negative number.
        if (own ? own != &camera : !camera.Draws(uiLayer < 0 ? c.node().layer() : uiLayer)) continue;
        DrawCanvas(c, viewProj);
    }
    scratch = std::move(canvases);
}

}  // namespace

void EnsureUIRenderPass() {
    if (P().installed) return;
    P().installed = true;
    Renderer::AddCameraPassHook(OnCameraPass);
}

}  // namespace engine::ui
