#pragma once
// The low-level drawing interface for code that draws its own geometry: the UI toolkit (widgets,
// text), video frames, debug overlays. It hides OpenGL: nothing here needs a GL header.
//
// Everything works headless too: textures keep their pixels in memory and upload them once a
// window exists; drawing calls do nothing without a window (Gfx::Available() is false), so UI and
// video code runs unchanged in tests.
//
// Typical UI pass (from a Renderer::AddCameraPassHook callback):
//     engine::QuadBatch& batch = engine::Gfx::Quads();
//     batch.Begin(viewProjection);
//     batch.SetScissor({x, y, w, h});                 // optional, window pixels, origin bottom-left
//     batch.Draw(texture.get(), worldMatrix, {left, bottom, width, height}, uvRect, colour);
//     batch.ClearScissor();
//     engine::Renderer::DrawMeshRenderer(model, viewProjection);  // a 3D model between widgets
//     batch.End();
// DrawMeshRenderer flushes pending quads itself, so the order of calls is the draw order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat };

// An RGBA8 texture. Pixels are kept in memory (row 0 is the top row of the image) and uploaded
// to the GPU when first drawn after a change, so textures can be made and updated at any time,
// with or without a window.
class Texture2D {
public:
    // A WIDTHxHEIGHT texture from RGBA (width*height*4 bytes, top row first); transparent black
    // when RGBA is null.
    static std::shared_ptr<Texture2D> Create(int width, int height, const uint8_t* rgba = nullptr,
                                             TextureFilter filter = TextureFilter::Linear,
                                             TextureWrap wrap = TextureWrap::Clamp);
    // A texture by resource name, cached: "builtin:white", "builtin:checker", "builtin:particle",
    // "builtin:soft" (a soft round blob, for shadows and glows), or NAME / NAME.png looked up in the
    // texture folders: content/textures, content/sprites, content/generated, $ARENA_GENERATED, the
    // build's generated/textures and generated/sprites (beside the executable or above it), then
    // the folders given to AddSearchFolder.
    // nullptr with an error line naming the file when it is missing or not an image.
    static std::shared_ptr<Texture2D> Find(const std::string& name);
    // Reads a PNG/JPEG/TGA file; nullptr with ERROR set when it cannot.
    static std::shared_ptr<Texture2D> LoadFile(const std::string& path, std::string& error);
    // Adds a folder searched by Find after the content folders (tools that generate art at build
    // time register their output folder here).
    static void AddSearchFolder(const std::string& folder);
    // Forgets cached named textures (tests; content reloads).
    static void ClearCache();

    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    int width() const { return w; }
    int height() const { return h; }
    const std::string& name() const { return textureName; }
    // Copies a W x H block of RGBA pixels (top row first) to (X, Y) from the top-left corner.
    // STRIDE is the byte distance between rows of RGBA (0: w * 4). The block is clipped to the
    // texture; returns false when nothing of it lies inside.
    bool Update(int x, int y, int w, int h, const uint8_t* rgba, int stride = 0);
    // Replaces the whole image, possibly with a new size (video frames of another resolution).
    void Replace(int width, int height, const uint8_t* rgba);
    const std::vector<uint8_t>& pixels() const { return data; }
    // RGBA of the pixel at (X, Y) from the top-left; transparent black outside.
    Color GetPixel(int x, int y) const;
    TextureFilter filter() const { return texFilter; }
    TextureWrap wrap() const { return texWrap; }

    // Renderer internals: binds the texture to texture unit UNIT, uploading pending pixels.
    void Bind(int unit) const;

private:
    Texture2D() = default;
    void Upload() const;

    int w = 0, h = 0;
    std::string textureName;
    std::vector<uint8_t> data;
    TextureFilter texFilter = TextureFilter::Linear;
    TextureWrap texWrap = TextureWrap::Clamp;
    mutable uint32_t glName = 0;
    mutable uint32_t glGeneration = 0;  // context the name belongs to
    mutable bool sizeChanged = true;
    mutable int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;  // pending region, empty when x0 >= x1
};

// How a batch blends onto what is already drawn.
enum class BlendMode { Alpha, Additive, Opaque };

// A rectangle in window pixels, origin at the bottom-left (the screen coordinates of Camera).
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// One textured, coloured quad: RECT (left, bottom, width, height) in the local space of TRANSFORM,
// with UV (u0, v0, u1, v1), v0 at the bottom of the rect; v = 0 is the image's top row, so the
// default UV (0, 1, 1, 0) shows an image upright.
struct QuadVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
    float grayscale;
};

// Collects quads and triangles sharing a texture, blend mode and scissor, and draws each run in
// one call. Begin sets the view-projection matrix; End (or any state change) flushes.
class QuadBatch {
public:
    void Begin(const Mat4& viewProjection);
    void End();
    bool active() const { return begun; }

    // Draws TEXTURE (nullptr: plain white) over RECT of TRANSFORM's local space. GRAYSCALE draws
    // the texel's luminance (locked or unavailable items).
    void Draw(const Texture2D* texture, const Mat4& transform, const Vec4& rect,
              const Vec4& uv = Vec4(0, 1, 1, 0), const Color& color = {}, bool grayscale = false);
    // Draws triangles given in world space (three vertices each), e.g. glyph runs or ribbons.
    void DrawTriangles(const Texture2D* texture, const QuadVertex* vertices, int count);

    // Clips everything drawn until ClearScissor to RECT (window pixels, bottom-left origin).
    void SetScissor(const PixelRect& rect);
    void ClearScissor();
    std::optional<PixelRect> scissor() const { return clip; }
    void SetBlend(BlendMode mode);
    // Depth-tested drawing (3D sprites, particles); off by default for UI.
    void SetDepthTest(bool enabled);
    // Draws what is pending now (done automatically on state changes and End).
    void Flush();
    int pendingVertexCount() const { return static_cast<int>(vertices.size()); }

private:
    void Use(const Texture2D* texture);

    Mat4 viewProj{1.0f};
    bool begun = false;
    const Texture2D* currentTexture = nullptr;
    std::optional<PixelRect> clip;
    BlendMode blend = BlendMode::Alpha;
    bool depthTest = false;
    std::vector<QuadVertex> vertices;
};

// Process-wide drawing state.
class Gfx {
public:
    // True while a window with a GL context exists.
    static bool Available();
    // The shared batch for UI and overlay drawing.
    static QuadBatch& Quads();
    // The drawable size in pixels (the window's, or the Screen size headless).
    static int DrawableWidth();
    static int DrawableHeight();
    // Clears the depth buffer inside the current viewport, e.g. before drawing 3D models in a UI.
    static void ClearDepth();
    // The current viewport in window pixels (bottom-left origin); a camera pass sets it.
    static PixelRect Viewport();
    // Waits until the GPU has finished every command so far (benchmarks, screenshots).
    static void Finish();
    // Reads RECT of the frame being drawn (window pixels, bottom-left origin) as RGBA, top row
    // first; false without a window.
    static bool ReadPixels(const PixelRect& rect, std::vector<uint8_t>& rgba);
};

}  // namespace engine
