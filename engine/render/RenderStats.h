#pragma once

namespace engine {

// What the renderer sent to the GPU. Frame() holds the figures of the frame being rendered (after
// Present: of the frame just shown, UI included); Renderer::RenderFrame moves them to LastFrame()
// and starts from zero.
struct RenderStats {
    int drawCalls = 0;  // glDraw* calls of every pass (shadow, sky, meshes, batches, UI)
    int instances = 0;  // mesh instances drawn (one draw call may carry many)
    int triangles = 0;
    int shadowDrawCalls = 0;  // the part of drawCalls spent on the shadow map

    static RenderStats& Frame() {
        static RenderStats s;
        return s;
    }
    static RenderStats& LastFrame() {
        static RenderStats s;
        return s;
    }
    // Closes the frame's figures and starts counting a new frame.
    static void BeginFrame() {
        LastFrame() = Frame();
        Frame() = RenderStats{};
    }
};

}  // namespace engine
