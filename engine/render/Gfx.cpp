/*
 * Keeps textures in CPU memory with uploads delayed until they are bound, gathers quads into
 * shared draw calls, and offers viewport, depth and readback helpers. Texture lookups go through a
 * cache, then built-in generators or a folder search. Pixel edits only record what changed, and
 * Bind sends it to the GPU. QuadBatch collects vertices after Begin and draws them when the
 * texture or other draw state changes, or at End. Without a device the CPU side still works and
 * the GL work is skipped.
 */
#include "engine/render/Gfx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/GLDevice.h"
#include "engine/render/Image.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

struct TextureCache {
    // Holds a shared reference, so a texture stays loaded until ClearCache even when nobody else
    // uses it.
    std::unordered_map<std::string, std::shared_ptr<Texture2D>> byName;
    std::vector<std::string> extraFolders;
};
TextureCache& Cache() {
    static TextureCache c;
    return c;
}

// Adding 0.5 turns the truncating cast into rounding: 0.5 gives 128, and 1.0 gives 255 without
// overflowing.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Procedural textures that need no file.
std::shared_ptr<Texture2D> Builtin(const std::string& kind) {
    if (kind == "white") {
        const uint8_t px[4] = {255, 255, 255, 255};
        return Texture2D::Create(1, 1, px);
    }
    if (kind == "checker") {
        const int n = 64;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Cells of 32 pixels form a 2x2 pattern that tiles without a seam. Pixel (40, 10)
                // lies in cell (1, 0), an odd sum, so it is the darker 200.
                bool light = ((x / 32) + (y / 32)) % 2 == 0;
                uint8_t v = light ? 255 : 200;
                uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        return Texture2D::Create(n, n, px.data(), TextureFilter::Linear, TextureWrap::Repeat);
    }
    if (kind == "particle" || kind == "soft") {
        // A round blob: "particle" has a bright core, "soft" falls off evenly (blob shadows).
        const int n = 64;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Samples at pixel centres so the blob is symmetric: columns 0 and 63 map to about
                // -0.984 and 0.984.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                // At r = 0.5 "particle" has alpha of about 0.33 and "soft" 0.8; "soft" is fully
                // opaque out to r = 0.375. In the corners r exceeds 1, and the max keeps pow from
                // a negative base, which would yield NaN.
                float a = kind == "particle" ? std::pow(std::max(0.0f, 1 - r), 1.6f)
                                             : std::clamp((1 - r) * 1.6f, 0.0f, 1.0f);
                uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
                p[0] = p[1] = p[2] = 255;
                p[3] = ToByte(a);
            }
        return Texture2D::Create(n, n, px.data());
    }
    return nullptr;
}

// Art generated at build time lives in generated/ beside the executable or in a folder above it
// (tests and benchmarks run from deeper in the build tree).
fs::path GeneratedDir() {
    // Runs once and keeps its answer for the life of the process. The walk stops before the
    // filesystem root, and an empty path tells Find that there is no such folder.
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return fs::path();
        for (fs::path d = exe.parent_path(); !d.empty() && d != d.root_path(); d = d.parent_path())
            if (fs::is_directory(d / "generated", ec)) return d / "generated";
        return fs::path();
    }();
    return dir;
}

// The upper limit also bounds memory: 16384 x 16384 pixels of four bytes come to 1 GiB.
bool ValidRgba(int w, int h) {
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}
}  // namespace

// Makes no GL calls, so textures can be created before the device exists or without one. A null
// rgba gives transparent black pixels.
std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, const uint8_t* rgba, TextureFilter filter,
                                             TextureWrap wrap) {
    if (!ValidRgba(width, height)) {
        Log::Error("texture: bad size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    std::shared_ptr<Texture2D> t(new Texture2D());
    t->w = width;
    t->h = height;
    t->texFilter = filter;
    t->texWrap = wrap;
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    t->data.assign(bytes, 0);
    if (rgba) std::memcpy(t->data.data(), rgba, bytes);
    return t;
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::string& path, std::string& error) {
    Image img;
    if (!LoadImage(path, img, error)) return nullptr;
    auto t = Create(img.width, img.height, img.rgba.data(), TextureFilter::Linear, TextureWrap::Repeat);
    // Names the texture after the file without folder or extension, "art/crate.png" becoming
    // "crate"; Find replaces this with the name it was asked for.
    if (t) t->textureName = fs::path(path).stem().string();
    return t;
}

// Keeps the order of addition, and Find tries these folders last. Names already cached are not
// searched again.
void Texture2D::AddSearchFolder(const std::string& folder) {
    auto& c = Cache();
    if (std::find(c.extraFolders.begin(), c.extraFolders.end(), folder) == c.extraFolders.end())
        c.extraFolders.push_back(folder);
}

// Drops only the cache's own references. Textures held elsewhere live on, and the next Find for
// the same name loads a separate copy.
void Texture2D::ClearCache() {
    Cache().byName.clear();
}

std::shared_ptr<Texture2D> Texture2D::Find(const std::string& name) {
    auto& c = Cache();
    if (auto it = c.byName.find(name); it != c.byName.end()) return it->second;
    std::shared_ptr<Texture2D> t;
    // Finding the prefix at position 0 is a starts-with test, and 8 is its length, so
    // "builtin:checker" asks for "checker".
    if (name.rfind("builtin:", 0) == 0) {
        t = Builtin(name.substr(8));
        if (!t) {
            Log::Error("texture '" + name + "': no such built-in texture");
            return nullptr;
        }
    } else {
        // Two dots are refused anywhere in the name, so "a..b" fails as well as "../a".
        if (name.empty() || name.find("..") != std::string::npos) {
            Log::Error("texture '" + name + "': not a texture name");
            return nullptr;
        }
        // The order sets precedence, because the first match ends the search: content folders,
        // then the environment's folder, then the build's generated art, then added folders.
        std::vector<fs::path> folders = {Content::Path("textures"), Content::Path("sprites"),
                                         Content::Path("generated"), Content::Path("generated/textures"),
                                         Content::Path("generated/sprites")};
        if (const char* env = std::getenv("ARENA_GENERATED"); env && *env) folders.emplace_back(env);
        if (fs::path g = GeneratedDir(); !g.empty()) {
            folders.push_back(g / "textures");
            folders.push_back(g / "sprites");
        }
        for (auto& f : c.extraFolders) folders.emplace_back(f);
        std::error_code ec;
        fs::path found;
        for (auto& folder : folders) {
            // The empty extension comes first so that a name may carry its own, as in "crate.png".
            // All four are tried in one folder before the next, so crate.tga in an earlier folder
            // beats crate.png in a later one.
            for (const char* ext : {"", ".png", ".jpg", ".tga"}) {
                fs::path p = folder / (name + ext);
                if (fs::is_regular_file(p, ec)) {
                    found = p;
                    break;
                }
            }
            if (!found.empty()) break;
        }
        if (found.empty()) {
            Log::Error("texture '" + name + "': no file textures/" + name +
                       ".png in the content or generated folders");
            return nullptr;
        }
        std::string error;
        t = LoadFile(found.string(), error);
        if (!t) {
            Log::Error("texture '" + name + "': " + error);
            return nullptr;
        }
    }
    t->textureName = name;
    // Only successes are stored, so a missing texture is searched for and logged again on each
    // request, and is found once its file appears.
    c.byName[name] = t;
    return t;
}

// A name from an older context may now belong to another object, so it is deleted only if the
// generation still matches. This can run during static destruction, when the cache goes away, and
// relies on the device never being freed.
Texture2D::~Texture2D() {
    auto& d = gl::Get();
    if (glName && d.available && glGeneration == d.generation) glDeleteTextures(1, &glName);
}

bool Texture2D::Update(int x, int y, int bw, int bh, const uint8_t* rgba, int stride) {
    if (!rgba || bw <= 0 || bh <= 0) return false;
    // Stride counts bytes between source rows; zero or less means tightly packed.
    if (stride <= 0) stride = bw * 4;
    // Clips the block to the texture. With x = -2 and bw = 5, columns 0 to 2 are written and the
    // source pointer below skips two pixels, or 8 bytes, in each row.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(w, x + bw), y1 = std::min(h, y + bh);
    if (x0 >= x1 || y0 >= y1) return false;
    for (int row = y0; row < y1; ++row) {
        const uint8_t* src = rgba + static_cast<size_t>(row - y) * static_cast<size_t>(stride) +
                             static_cast<size_t>(x0 - x) * 4;
        std::memcpy(&data[(static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(x0)) * 4],
                    src, static_cast<size_t>(x1 - x0) * 4);
    }
    // An empty dirty area is replaced, not merged, since merging with its zeros would stretch it
    // to the origin. Otherwise the bounding box grows: (2,2)-(4,4) and (10,10)-(12,12) give
    // (2,2)-(12,12).
    if (dirtyX0 >= dirtyX1 || dirtyY0 >= dirtyY1) {
        dirtyX0 = x0, dirtyY0 = y0, dirtyX1 = x1, dirtyY1 = y1;
    } else {
        dirtyX0 = std::min(dirtyX0, x0), dirtyY0 = std::min(dirtyY0, y0);
        dirtyX1 = std::max(dirtyX1, x1), dirtyY1 = std::max(dirtyY1, y1);
    }
    return true;
}

void Texture2D::Replace(int width, int height, const uint8_t* rgba) {
    if (!ValidRgba(width, height)) {
        Log::Error("texture '" + textureName + "': bad size " + std::to_string(width) + "x" +
                   std::to_string(height));
        return;
    }
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Compared before w and h are overwritten. Only a new size needs new GPU storage; otherwise
    // the full dirty area set below refreshes the existing storage.
    if (width != w || height != h) sizeChanged = true;
    w = width;
    h = height;
    data.resize(bytes);
    if (rgba)
        std::memcpy(data.data(), rgba, bytes);
    else
        std::fill(data.begin(), data.end(), 0);
    dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = w, dirtyY1 = h;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0, 0};
    const uint8_t* p = &data[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// Picks the cheapest update: full storage for a new name or size, the dirty rectangle for edits,
// nothing otherwise. It needs a current context and leaves the texture bound to the active unit.
void Texture2D::Upload() const {
    auto& d = gl::Get();
    if (glGeneration != d.generation) {
        glName = 0;
        glGeneration = d.generation;
        sizeChanged = true;
    }
    if (!glName) {
        glGenTextures(1, &glName);
        sizeChanged = true;
    }
    glBindTexture(GL_TEXTURE_2D, glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (sizeChanged) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
        sizeChanged = false;
    } else if (dirtyX0 < dirtyX1 && dirtyY0 < dirtyY1) {
        // The row length lets GL step through the full-width CPU image while copying only the
        // dirty part. It is global state, so it goes back to 0 afterwards.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
        glTexSubImage2D(
            GL_TEXTURE_2D, 0, dirtyX0, dirtyY0, dirtyX1 - dirtyX0, dirtyY1 - dirtyY0, GL_RGBA,
            GL_UNSIGNED_BYTE,
            &data[(static_cast<size_t>(dirtyY0) * static_cast<size_t>(w) + static_cast<size_t>(dirtyX0)) *
                  4]);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
        return;
    }
    // The linear samplers minify through mipmaps, which would keep showing the old pixels
    // otherwise.
    glGenerateMipmap(GL_TEXTURE_2D);
    dirtyX0 = dirtyX1 = dirtyY0 = dirtyY1 = 0;
}

void Texture2D::Bind(int unit) const {
    auto& d = gl::Get();
    if (!d.available) return;
    // The unit is selected first because both branches below bind to whichever unit is active.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    bool pending =
        glGeneration != d.generation || !glName || sizeChanged || (dirtyX0 < dirtyX1 && dirtyY0 < dirtyY1);
    if (pending)
        Upload();
    else
        glBindTexture(GL_TEXTURE_2D, glName);
}

// ---- QuadBatch ----

void QuadBatch::Begin(const Mat4& viewProjection) {
    // Quads left from an unfinished batch are drawn while the old matrix and state are still in
    // place.
    if (begun) Flush();
    viewProj = viewProjection;
    begun = true;
    currentTexture = nullptr;
    clip.reset();
    blend = BlendMode::Alpha;
    depthTest = false;
    vertices.clear();
}

void QuadBatch::End() {
    Flush();
    begun = false;
    // A scissor left on would also cut later draws and clears.
    if (gl::Get().available) glDisable(GL_SCISSOR_TEST);
}

// Compares pointers, with null standing for plain white. The batch does not own the texture, so it
// must outlive the next flush; edits made before then also show in quads already queued, because
// Bind uploads at flush time.
void QuadBatch::Use(const Texture2D* texture) {
    if (texture != currentTexture) {
        Flush();
        currentTexture = texture;
    }
}

// Transforms the corners on the CPU, so quads with different transforms can share a draw call. The
// two Vec4s are laid out differently: rect is x, y, width, height, while uv holds two opposite
// corners.
void QuadBatch::Draw(const Texture2D* texture, const Mat4& transform, const Vec4& rect, const Vec4& uv,
                     const Color& color, bool grayscale) {
    Use(texture);
    float g = grayscale ? 1.0f : 0.0f;
    Vec3 p0 = Vec3(transform * Vec4(rect.x, rect.y, 0, 1));
    Vec3 p1 = Vec3(transform * Vec4(rect.x + rect.z, rect.y, 0, 1));
    Vec3 p2 = Vec3(transform * Vec4(rect.x + rect.z, rect.y + rect.w, 0, 1));
    Vec3 p3 = Vec3(transform * Vec4(rect.x, rect.y + rect.w, 0, 1));
    QuadVertex a{p0, {uv.x, uv.y}, color, g}, b{p1, {uv.z, uv.y}, color, g};
    QuadVertex c{p2, {uv.z, uv.w}, color, g}, d{p3, {uv.x, uv.w}, color, g};
    vertices.insert(vertices.end(), {a, b, c, a, c, d});
}

void QuadBatch::DrawTriangles(const Texture2D* texture, const QuadVertex* v, int count) {
    if (!v || count <= 0) return;
    Use(texture);
    // Incomplete triangles are dropped: a count of 7 adds 6 vertices.
    vertices.insert(vertices.end(), v, v + (count / 3) * 3);
}

void QuadBatch::SetScissor(const PixelRect& rect) {
    if (clip && *clip == rect) return;
    // Queued quads must be drawn under the old clip before it changes; the blend and depth setters
    // follow the same order.
    Flush();
    clip = rect;
}

void QuadBatch::ClearScissor() {
    if (!clip) return;
    Flush();
    clip.reset();
}

void QuadBatch::SetBlend(BlendMode mode) {
    if (mode == blend) return;
    Flush();
    blend = mode;
}

void QuadBatch::SetDepthTest(bool enabled) {
    if (enabled == depthTest) return;
    Flush();
    depthTest = enabled;
}

void QuadBatch::Flush() {
    if (vertices.empty()) return;
    auto& d = gl::Get();
    if (!d.available) {
        // Without a device the vertices are discarded, or the list would keep growing in a
        // headless run.
        vertices.clear();
        return;
    }
    glUseProgram(d.batch.id);
    glUniformMatrix4fv(d.batch.Uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    const Texture2D* tex = currentTexture ? currentTexture : d.white.get();
    tex->Bind(0);
    glBindSampler(0, gl::Sampler(tex->filter(), tex->wrap()));
    glDisable(GL_CULL_FACE);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // Quads may be tested against depth but do not write it. The mask is restored after the draw
    // because it would block depth clears too.
    glDepthMask(GL_FALSE);
    if (blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // Additive mode leaves the target's alpha alone, while alpha mode accumulates coverage:
        // 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        if (blend == BlendMode::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (clip) {
        glEnable(GL_SCISSOR_TEST);
        // GL rejects a negative size and would keep the previous box; clamping to zero makes an
        // inverted clip hide everything.
        glScissor(clip->x, clip->y, std::max(0, clip->width), std::max(0, clip->height));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(d.batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.batchVbo);
    size_t bytes = vertices.size() * sizeof(QuadVertex);
    if (bytes > d.batchCapacity) d.batchCapacity = std::max(bytes, d.batchCapacity * 2);
    // New storage on each flush means the driver need not wait for earlier draws that still read
    // the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.batchCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    vertices.clear();
}

// ---- Gfx ----

bool Gfx::Available() {
    return gl::Get().available;
}

QuadBatch& Gfx::Quads() {
    static QuadBatch batch;
    return batch;
}

int Gfx::DrawableWidth() {
    return Available() ? gl::Get().drawableWidth : Screen::width();
}
int Gfx::DrawableHeight() {
    return Available() ? gl::Get().drawableHeight : Screen::height();
}

void Gfx::ClearDepth() {
    if (!Available()) return;
    // Queued quads must be tested against the depth values that are about to be erased.
    Quads().Flush();
    const PixelRect& r = gl::Get().viewport;
    // glClear ignores the viewport but obeys the scissor and the depth mask, so both are set to
    // clear just this camera's area.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Reads the window's back buffer, so it has to be called before the buffers are swapped. On false,
// rgba is left untouched.
bool Gfx::ReadPixels(const PixelRect& r, std::vector<uint8_t>& rgba) {
    if (!Available() || r.width <= 0 || r.height <= 0) return false;
    Quads().Flush();
    std::vector<uint8_t> px(static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows run bottom-up.
    size_t row = static_cast<size_t>(r.width) * 4;
    rgba.resize(px.size());
    // Reverses the row order so that the result starts with the top row: at height 3, output row 0
    // comes from GL row 2.
    for (int y = 0; y < r.height; ++y)
        std::copy_n(&px[static_cast<size_t>(r.height - 1 - y) * row], row,
                    &rgba[static_cast<size_t>(y) * row]);
    return true;
}

// Waits only for commands already issued to GL; quads still queued in Quads() are not flushed
// here.
void Gfx::Finish() {
    if (Available()) glFinish();
}

PixelRect Gfx::Viewport() {
    if (Available()) return gl::Get().viewport;
    return {0, 0, Screen::width(), Screen::height()};
}

}  // namespace engine
