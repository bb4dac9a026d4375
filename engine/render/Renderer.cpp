/*
 * Draws a frame with OpenGL, camera by camera. RenderFrame reads the light, fills the shadow map
 * around the first camera that sees a caster, then lets each camera clear its area, draw opaque
 * meshes in instanced groups, draw blended renderers in sorted order and run the registered hooks.
 * The passes share one FrameRenderer whose light, shadow flag and scratch lists are filled by one
 * step and read by the next, so the order of steps matters. DrawMeshRenderer draws a single mesh
 * outside that path.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/GLDevice.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderStats.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

struct HookEntry {
    int id;
    Renderer::CameraPassHook fn;
};
// Built on first use, so a hook can be added from another file's static initialiser.
std::vector<HookEntry>& Hooks() {
    static std::vector<HookEntry> hooks;
    return hooks;
}
// Ids count up and are not handed out again, so removing with a stale id leaves later hooks alone.
int nextHookId = 1;

// The scene's light as the shaders see it.
struct LightState {
    // These defaults light the scene when there is no main light: a slanted light from above,
    // without shadows.
    Vec3 direction = glm::normalize(Vec3(0.3f, -0.8f, 0.5f));
    Vec3 color{0.8f};
    Vec3 ambient{0.45f};
    int shadows = 0;  // 0 none, 1 hard, 2 soft
    float strength = 0;
    float distance = 40;
    Mat4 viewProj{1.0f};
};

LightState CurrentLight() {
    LightState s;
    if (Light* l = Light::Main()) {
        s.direction = l->direction();
        s.color = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        s.ambient = Vec3(l->ambientColor.r, l->ambientColor.g, l->ambientColor.b);
        s.shadows = l->shadows == Light::Shadows::None ? 0 : (l->shadows == Light::Shadows::Hard ? 1 : 2);
        s.strength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
        // RenderShadowMap uses this as the width of an orthographic box, so a zero would lead to a
        // division by zero.
        s.distance = std::max(1.0f, l->shadowDistance);
    }
    return s;
}

// The six planes of a view-projection matrix (OpenGL clip space), for sphere culling.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Vec4 rows[4];
        // glm stores columns first, so m[column][i] gathers row i. A point is inside when -w <= x
        // <= w, which turns into row 3 plus or minus row 0 giving a value of at least zero; y and
        // z work alike.
        for (int i = 0; i < 4; ++i) rows[i] = Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
        planes[0] = rows[3] + rows[0];
        planes[1] = rows[3] - rows[0];
        planes[2] = rows[3] + rows[1];
        planes[3] = rows[3] - rows[1];
        planes[4] = rows[3] + rows[2];
        planes[5] = rows[3] - rows[2];
        // Scaling by the length of the normal makes the plane equation yield a distance in world
        // units, which Sees can compare with a radius.
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    // The normals point inwards, so a sphere is dropped once it lies wholly behind one plane: with
    // radius 3, a centre at -2 is kept and one at -4 is not. A sphere near a corner may pass
    // although it is outside, which costs a draw but loses nothing visible.
    bool Sees(const Vec3& centre, float radius) const {
        for (const auto& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

// The columns are the scaled axes. Taking the longest keeps the bounding sphere around an unevenly
// scaled mesh: scale (1, 3, 2) gives 3, so a radius of 2 becomes 6.
float MaxScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

bool MeshVisible(const MeshRenderer& r, const Mat4& model, const Frustum& f) {
    Vec3 c = Vec3(model * Vec4(r.mesh->boundsCenter(), 1));
    return f.Sees(c, r.mesh->boundsRadius() * MaxScale(model));
}

const Material& MaterialOf(const RenderComponent& r, const char* fallback) {
    if (r.sharedMaterial) return *r.sharedMaterial;
    // The three fallbacks are looked up together on the first call for a renderer without a
    // material, then held until exit. They must be registered by then, as the lookup is not
    // repeated.
    static const std::shared_ptr<Material> mesh = Material::Find("default");
    static const std::shared_ptr<Material> sprite = Material::Find("sprite");
    static const std::shared_ptr<Material> particle = Material::Find("particle");
    std::string_view f = fallback;
    return f == "particle" ? *particle : f == "sprite" ? *sprite : *mesh;
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Whether camera CAM draws renderer R this frame (layer, activity, enabled).
bool Draws(const Camera& cam, const RenderComponent& r) {
    return !r.manualDraw && r.isActiveAndEnabled() && cam.Draws(r.node().layer());
}

// Leaves the mesh program in use. The uViewProj upload and SetMaterialUniforms write to the
// current program, so they have to come after this call.
void SetMeshUniforms(const LightState& light, bool shadowMapBound) {
    auto& d = gl::Get();
    glUseProgram(d.mesh.id);
    glUniform3fv(d.mesh.Uniform("uLightDir"), 1, &light.direction.x);
    glUniform3fv(d.mesh.Uniform("uLightColor"), 1, &light.color.x);
    glUniform3fv(d.mesh.Uniform("uAmbient"), 1, &light.ambient.x);
    glUniform1i(d.mesh.Uniform("uShadows"), shadowMapBound ? light.shadows : 0);
    glUniform1f(d.mesh.Uniform("uShadowStrength"), light.strength);
    glUniform1f(d.mesh.Uniform("uShadowTexel"), 1.0f / static_cast<float>(d.shadowSize));
    glUniformMatrix4fv(d.mesh.Uniform("uLightViewProj"), 1, GL_FALSE, &light.viewProj[0][0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.shadowTexture);
    // A sampler object would override the texture's own settings, so unit 1 gets none and the
    // shadow texture is read with its own parameters.
    glBindSampler(1, 0);
}

void SetMaterialUniforms(const Material& m, bool receiveShadows) {
    auto& d = gl::Get();
    glUniform1i(d.mesh.Uniform("uLit"), m.shader == Material::Shader::Lit ? 1 : 0);
    glUniform1i(d.mesh.Uniform("uReceive"), receiveShadows ? 1 : 0);
    glUniform2fv(d.mesh.Uniform("uTiling"), 1, &m.tiling.x);
    glUniform1f(d.mesh.Uniform("uGray"), m.grayscale ? 1.0f : 0.0f);
    // A material without a texture still binds one, otherwise the shader would sample whatever the
    // previous draw left on unit 0.
    const Texture2D* tex = m.texture ? m.texture.get() : d.white.get();
    tex->Bind(0);
    // Wrapping is forced to repeat here, since a tiling above 1 takes coordinates past the edge of
    // the texture.
    glBindSampler(0, gl::Sampler(tex->filter(), TextureWrap::Repeat));
}

void SetBlend(Material::Shader shader) {
    if (shader == Material::Shader::Transparent) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that blending over an opaque target keeps it opaque: source
        // 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (shader == Material::Shader::Additive) {
        glEnable(GL_BLEND);
        // Additive drawing brightens the colour and leaves the target's alpha as it was.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
}

// Sets the state outright instead of relying on what the sky, the batch or a hook left behind. It
// turns blending off and depth writes on, so callers wanting otherwise must change them
// afterwards.
void Set3DState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // our meshes wind so that front faces are clockwise on screen
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// One instanced draw: every opaque renderer with the same mesh and look.
struct OpaqueItem {
    const Mesh* mesh;
    const Material* material;
    bool receive;
    gl::InstanceData instance;
    // Items with equal keys share one draw that takes its uniforms from the first of them.
    // Whatever SetMaterialUniforms reads from a material must therefore be part of the key; the
    // colour may differ, because it travels with the instance.
    auto Key() const {
        const Material& m = *material;
        return std::make_tuple(static_cast<int>(m.shader), mesh, m.texture.get(), receive, m.grayscale,
                               m.tiling.x, m.tiling.y);
    }
};

class FrameRenderer {
public:
    void Render() {
        auto& d = gl::Get();
        RenderStats::BeginFrame();
        light = CurrentLight();
        std::vector<Camera*> cameras = Camera::allCameras();
        // Without this reset a frame that draws no shadow map would sample the one from an earlier
        // frame.
        shadowReady = false;
        if (light.shadows > 0 && d.shadowFbo) {
            // Around the view of the first camera that draws anything casting a shadow (UI cameras
            // draw none).
            for (Camera* cam : cameras)
                if (RenderShadowMap(*cam)) break;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (cameras.empty()) {
            // Nothing looks at the scene: show black rather than the last frame's leftovers.
            gl::SetViewport({0, 0, d.drawableWidth, d.drawableHeight});
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (Camera* cam : cameras) RenderCamera(*cam);
        glUseProgram(0);
        glBindVertexArray(0);
    }

private:
    // Renders the shadow map for CAM's view; false (and nothing drawn) when CAM sees no caster.
    bool RenderShadowMap(Camera& cam) {
        auto& d = gl::Get();
        // Centre the map where the camera looks at the ground, or ahead of it.
        Vec3 pos = cam.node().position(), fwd = cam.node().forward();
        Vec3 focus = pos + fwd * (light.distance * 0.5f);
        // Intersects the view ray with the plane y = 0. From height 10 with fwd.y = -0.5, t is 20,
        // which is accepted at distance 40 because it is below 60. Nearly level views, and cameras
        // below the plane looking down, keep the point half the shadow distance ahead.
        if (fwd.y < -0.05f) {
            float t = -pos.y / fwd.y;
            if (t > 0 && t < light.distance * 1.5f) focus = pos + fwd * t;
        }
        // lookAt needs an up vector that is not parallel to the view direction, so a light shining
        // almost straight up or down uses the z axis.
        Vec3 up = std::abs(light.direction.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        float half = light.distance * 0.5f;
        // For a unit light direction the eye sits 150 units before the focus, and the depth range
        // of 1 to 300 puts the focus about in the middle. Casters outside that range are culled
        // below.
        Mat4 view = glm::lookAtLH(focus - light.direction * 150.0f, focus, up);
        Mat4 proj = glm::orthoLH_NO(-half, half, -half, half, 1.0f, 300.0f);
        // Snap to whole texels so shadow edges do not crawl as the camera moves.
        Mat4 vp = proj * view;
        // Finds where the world origin falls in texels and how far that is from a whole one. In a
        // 2048 map, 100.3 rounds to 100, so the offset is -0.3 * 2 / 2048 in clip units.
        Vec4 origin = vp * Vec4(0, 0, 0, 1) * (static_cast<float>(d.shadowSize) * 0.5f);
        Vec2 offset = (glm::round(Vec2(origin)) - Vec2(origin)) * (2.0f / static_cast<float>(d.shadowSize));
        // An orthographic projection keeps w at 1, so changing the translation column shifts the
        // whole map evenly.
        proj[3][0] += offset.x;
        proj[3][1] += offset.y;
        light.viewProj = proj * view;
        // Casters are tested against the light's box and not the camera's view, so a mesh just off
        // screen still throws its shadow into the picture.
        Frustum frustum(light.viewProj);

        casters.clear();
        for (RenderComponent* rc : RenderComponent::All()) {
            auto* r = dynamic_cast<MeshRenderer*>(rc);
            if (!r || !r->mesh || !r->castShadows || !Draws(cam, *r)) continue;
            const Material& m = MaterialOf(*r, "mesh");
            if (m.transparent()) continue;
            const Mat4& model = r->node().localToWorldMatrix();
            if (!MeshVisible(*r, model, frustum)) continue;
            casters.push_back({r->mesh.get(), &m, false, {model, {}}});
        }
        // No GL state has been touched yet, so Render can simply try the next camera, which
        // overwrites light.viewProj.
        if (casters.empty()) return false;
        // Brings equal meshes together for the loop below. Materials are not applied in this pass,
        // so they need not split a run.
        std::sort(casters.begin(), casters.end(),
                  [](const OpaqueItem& a, const OpaqueItem& b) { return a.mesh < b.mesh; });

        glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
        gl::SetViewport({0, 0, d.shadowSize, d.shadowSize});
        // glClear obeys the scissor test and the depth mask. Both are set first, or parts of the
        // map could keep old depths.
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Faces turned away from the light are drawn too, so thin or open meshes cast from both
        // sides. The polygon offset then pushes the stored depths back a little, to keep lit
        // surfaces from shadowing themselves.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(d.shadow.id);
        glUniformMatrix4fv(d.shadow.Uniform("uLightViewProj"), 1, GL_FALSE, &light.viewProj[0][0]);
        instances.clear();
        for (auto& c : casters) instances.push_back(c.instance);
        if (!instances.empty()) gl::UploadInstances(instances.data(), instances.size());
        // Draws one run of equal meshes at a time from the list uploaded above. For meshes A, A, B
        // the first draw takes two instances from index 0 and the second takes one from index 2.
        for (size_t i = 0; i < casters.size();) {
            size_t j = i;
            while (j < casters.size() && casters[j].mesh == casters[i].mesh) ++j;
            gl::BindMesh(*casters[i].mesh);
            gl::PointInstances(i);
            gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(casters[i].mesh->indices().size()),
                             static_cast<GLsizei>(j - i), true);
            i = j;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shadowReady = true;
        return true;
    }

    void RenderCamera(Camera& cam) {
        auto& d = gl::Get();
        const Vec4& r = cam.rect;
        float w = static_cast<float>(d.drawableWidth), h = static_cast<float>(d.drawableHeight);
        // The edges are rounded, not the size, so that neighbouring cameras meet without a gap: at
        // width 1001, halves become 0 to 501 and 501 to 1001. A rectangle that ends up empty skips
        // the camera, hooks included.
        int x0 = static_cast<int>(std::round(std::clamp(r.x, 0.0f, 1.0f) * w));
        int y0 = static_cast<int>(std::round(std::clamp(r.y, 0.0f, 1.0f) * h));
        int x1 = static_cast<int>(std::round(std::clamp(r.x + r.z, 0.0f, 1.0f) * w));
        int y1 = static_cast<int>(std::round(std::clamp(r.y + r.w, 0.0f, 1.0f) * h));
        if (x1 <= x0 || y1 <= y0) return;
        PixelRect vp{x0, y0, x1 - x0, y1 - y0};
        gl::SetViewport(vp);
        Set3DState();

        Mat4 viewProj = cam.viewProjectionMatrix();
        Clear(cam, vp, viewProj);
        Frustum frustum(viewProj);
        Vec3 camPos = cam.node().position();
        Vec3 camFwd = cam.node().forward();

        // Opaque meshes, grouped into instanced draws.
        opaque.clear();
        transparent.clear();
        for (RenderComponent* rc : RenderComponent::All()) {
            if (!Draws(cam, *rc)) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(rc)) {
                if (!mr->mesh) continue;
                const Mat4& model = mr->node().localToWorldMatrix();
                if (!MeshVisible(*mr, model, frustum)) continue;
                const Material& m = MaterialOf(*mr, "mesh");
                if (m.transparent()) {
                    // Sorting uses the node's origin, the translation column of the matrix, not
                    // the centre of the mesh bounds.
                    transparent.push_back({rc, mr->sortingOrder, Depth(camPos, camFwd, Vec3(model[3]))});
                } else {
                    opaque.push_back({mr->mesh.get(), &m, mr->receiveShadows, {model, m.color}});
                }
            } else {
                // Sprites, particles and trails join the blended list whatever their material's
                // shader is, and without a frustum test.
                transparent.push_back({rc, rc->sortingOrder, Depth(camPos, camFwd, rc->node().position())});
            }
        }
        // Opaque meshes go first, so that their depths can hide the blended renderers behind them.
        DrawOpaque(viewProj);

        // Transparent renderers by sorting order, then back to front.
        std::stable_sort(transparent.begin(), transparent.end(),
                         [](const Transparent& a, const Transparent& b) {
                             // Sorting order outranks distance: (order 0, depth 5), (0, 9), (1,
                             // 20) are drawn as 9, 5, 20. Full ties keep the order of the renderer
                             // list.
                             if (a.order != b.order) return a.order < b.order;
                             return a.depth > b.depth;
                         });
        QuadBatch& batch = Gfx::Quads();
        batch.Begin(viewProj);
        batch.SetDepthTest(true);
        Quat camRot = cam.node().rotation();
        Vec3 camRight = camRot * Vec3(1, 0, 0), camUp = camRot * Vec3(0, 1, 0);
        for (size_t i = 0; i < transparent.size(); ++i) {
            const Transparent& t = transparent[i];
            if (auto* mr = dynamic_cast<MeshRenderer*>(t.renderer)) {
                // Neighbours in draw order with the same mesh and material go in one draw.
                batch.Flush();
                const Material* m = &MaterialOf(*mr, "mesh");
                size_t j = i + 1;
                while (j < transparent.size()) {
                    auto* next = dynamic_cast<MeshRenderer*>(transparent[j].renderer);
                    // Materials are compared by identity, not by look, because the run takes its
                    // uniforms and its colour from one material.
                    if (!next || next->mesh != mr->mesh || &MaterialOf(*next, "mesh") != m) break;
                    ++j;
                }
                DrawTransparentRun(i, j, *m, viewProj);
                // The loop adds one itself: a run over 2, 3 and 4 ends with j = 5, sets i to 4 and
                // goes on at 5.
                i = j - 1;
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(t.renderer)) {
                DrawSprite(*sr, batch, camRight, camUp);
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(t.renderer)) {
                DrawParticles(*ps, batch, camPos, camFwd, camRight, camUp);
            } else if (auto* tr = dynamic_cast<TrailRenderer*>(t.renderer)) {
                DrawTrail(*tr, batch, camPos);
            }
        }
        batch.End();

        // Overlays of this camera (the UI canvas).
        for (size_t i = 0; i < Hooks().size(); ++i) {
            // The state is set again for each hook, since the one before may have changed it. The
            // hook count is also read anew, so a hook added by another runs in this same pass.
            gl::SetViewport(vp);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            auto fn = Hooks()[i].fn;  // a copy: the hook may add or remove hooks
            fn(cam, viewProj);
            Gfx::Quads().End();
        }
    }

    // Draws entries first up to but not including last. The caller guarantees that they are mesh
    // renderers sharing one mesh and material, which the static_cast relies on; null meshes were
    // left out when the list was built.
    void DrawTransparentRun(size_t first, size_t last, const Material& m, const Mat4& viewProj) {
        auto& d = gl::Get();
        const Mesh& mesh = *static_cast<MeshRenderer*>(transparent[first].renderer)->mesh;
        instances.clear();
        for (size_t k = first; k < last; ++k)
            instances.push_back({transparent[k].renderer->node().localToWorldMatrix(), m.color});
        Set3DState();
        SetBlend(m.shader);
        // Blended surfaces are tested against depth but do not write it, or they would cut out
        // others drawn later behind them. Writing is turned on again at the end because a later
        // glClear depends on it.
        glDepthMask(GL_FALSE);
        SetMeshUniforms(light, false);
        glUniformMatrix4fv(d.mesh.Uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        SetMaterialUniforms(m, false);
        gl::BindMesh(mesh);
        gl::UploadInstances(instances.data(), instances.size());
        gl::PointInstances(0);
        gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices().size()),
                         static_cast<GLsizei>(instances.size()), false);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Signed distance along the view direction, not the straight-line distance: an offset of (3,
    // 0, 4) with forward (0, 0, 1) gives 4, not 5. Points behind the camera come out negative.
    static float Depth(const Vec3& camPos, const Vec3& camFwd, const Vec3& p) {
        return glm::dot(p - camPos, camFwd);
    }

    void Clear(Camera& cam, const PixelRect& vp, const Mat4& viewProj) {
        auto& d = gl::Get();
        // glClear ignores the viewport, so the scissor box keeps a camera with a partial rectangle
        // from wiping the areas of others.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.width, vp.height);
        glDepthMask(GL_TRUE);
        switch (cam.clearFlags) {
            case Camera::ClearFlags::SolidColor:
                glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case Camera::ClearFlags::Skybox: {
                // The colour needs no clear, as the sky triangle paints over it. That triangle
                // neither tests nor writes depth, so the scene is drawn in front of it.
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_CULL_FACE);
                glDepthMask(GL_FALSE);
                glUseProgram(d.sky.id);
                Mat4 inv = glm::inverse(viewProj);
                glUniformMatrix4fv(d.sky.Uniform("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
                glUniform3f(d.sky.Uniform("uHorizon"), cam.backgroundColor.r, cam.backgroundColor.g,
                            cam.backgroundColor.b);
                glUniform3f(d.sky.Uniform("uZenith"), cam.skyColor.r, cam.skyColor.g, cam.skyColor.b);
                // Core profile OpenGL requires a bound vertex array even for a draw that reads no
                // vertex attributes.
                glBindVertexArray(d.emptyVao);
                gl::DrawArrays(GL_TRIANGLES, 0, 3);
                glEnable(GL_CULL_FACE);
                glEnable(GL_DEPTH_TEST);
                glDepthMask(GL_TRUE);
                break;
            }
            // Keeps the colours already there, so this camera draws on top of earlier ones. With
            // Nothing, the earlier depths stay as well and can hide what it draws.
            case Camera::ClearFlags::Depth:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case Camera::ClearFlags::Nothing:
                break;
        }
        glDisable(GL_SCISSOR_TEST);
    }

    void DrawOpaque(const Mat4& viewProj) {
        if (opaque.empty()) return;
        std::sort(opaque.begin(), opaque.end(),
                  [](const OpaqueItem& a, const OpaqueItem& b) { return a.Key() < b.Key(); });
        instances.clear();
        // Filled after the sort, so that index i means the same item in both lists;
        // PointInstances(i) depends on that.
        for (auto& o : opaque) instances.push_back(o.instance);
        gl::UploadInstances(instances.data(), instances.size());
        SetMeshUniforms(light, shadowReady);
        glUniformMatrix4fv(gl::Get().mesh.Uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        for (size_t i = 0; i < opaque.size();) {
            size_t j = i;
            auto key = opaque[i].Key();
            while (j < opaque.size() && opaque[j].Key() == key) ++j;
            SetMaterialUniforms(*opaque[i].material, opaque[i].receive);
            gl::BindMesh(*opaque[i].mesh);
            gl::PointInstances(i);
            gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(opaque[i].mesh->indices().size()),
                             static_cast<GLsizei>(j - i), false);
            i = j;
        }
        glBindVertexArray(0);
    }

public:
    // Draws one renderer with its own material now (transparent meshes, UI models).
    static void DrawSingleMesh(MeshRenderer& r, const Mat4& viewProj, bool withDepthWrite,
                               const LightState& light) {
        auto& d = gl::Get();
        if (!r.mesh) return;
        const Material& m = MaterialOf(r, "mesh");
        Set3DState();
        SetBlend(m.shader);
        // A blended mesh writes depth when the caller asks for it, so that nearer parts of a model
        // can hide farther ones.
        glDepthMask(m.transparent() && !withDepthWrite ? GL_FALSE : GL_TRUE);
        SetMeshUniforms(light, false);
        glUniformMatrix4fv(d.mesh.Uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        SetMaterialUniforms(m, false);
        gl::InstanceData inst{r.node().localToWorldMatrix(), m.color};
        gl::BindMesh(*r.mesh);
        gl::UploadInstances(&inst, 1);
        gl::PointInstances(0);
        gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.mesh->indices().size()), 1, false);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

private:
    // Quads are blended even with an opaque material: whatever is not additive becomes alpha
    // blending.
    static BlendMode BlendOf(const Material& m) {
        return m.shader == Material::Shader::Additive ? BlendMode::Additive : BlendMode::Alpha;
    }

    void DrawSprite(SpriteRenderer& s, QuadBatch& batch, const Vec3& camRight, const Vec3& camUp) {
        const Material& m = MaterialOf(s, "sprite");
        const Texture2D* tex = s.sprite && s.sprite->texture ? s.sprite->texture.get() : m.texture.get();
        // The first pair belongs to corner 0 and the second to corner 2. Flipping swaps texture
        // coordinates and leaves the corners alone, so the quad keeps its place and winding.
        Vec4 uv = s.sprite ? s.sprite->uv : Vec4(0, 1, 1, 0);
        if (s.flipX) std::swap(uv.x, uv.z);
        if (s.flipY) std::swap(uv.y, uv.w);
        Vec3 c[4];
        s.Corners(camRight, camUp, c);
        Color col = Multiply(s.color, m.color);
        float g = m.grayscale ? 1.0f : 0.0f;
        // Two triangles, 0-1-2 and 0-2-3, sharing the diagonal.
        QuadVertex v[6] = {{c[0], {uv.x, uv.y}, col, g}, {c[1], {uv.z, uv.y}, col, g},
                           {c[2], {uv.z, uv.w}, col, g}, {c[0], {uv.x, uv.y}, col, g},
                           {c[2], {uv.z, uv.w}, col, g}, {c[3], {uv.x, uv.w}, col, g}};
        batch.SetBlend(BlendOf(m));
        batch.DrawTriangles(tex, v, 6);
    }

    void DrawParticles(ParticleSystem& ps, QuadBatch& batch, const Vec3& camPos, const Vec3& camFwd,
                       const Vec3& camRight, const Vec3& camUp) {
        if (ps.particleCount() == 0) return;
        const Material& m = MaterialOf(ps, "particle");
        const Texture2D* tex = m.texture.get();
        order.clear();
        // World positions are worked out once here, as the sort reads them many times. The
        // pointers refer to the system's own particles and are good for this call alone.
        for (const auto& p : ps.particles()) order.push_back({&p, ps.WorldPosition(p)});
        // Adding light gives the same sum in whatever order, so additive particles skip the sort.
        if (m.shader != Material::Shader::Additive) {
            std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
                return Depth(camPos, camFwd, a.second) > Depth(camPos, camFwd, b.second);
            });
        }
        verts.clear();
        for (const auto& [p, pos] : order) {
            float t = p->age / p->lifetime;
            // Halved because the corners lie on both sides of the centre: a size of 2 reaches 1
            // unit each way.
            float size = p->size * ps.SizeAt(t) * 0.5f;
            Color col = Multiply(Multiply(p->color, ps.ColorAt(t)), m.color);
            // Turns the camera's axes within the view plane. At 90 degrees right becomes camUp and
            // up becomes -camRight.
            float a = glm::radians(p->rotation), ca = std::cos(a), sa = std::sin(a);
            Vec3 right = (camRight * ca + camUp * sa) * size, up = (camUp * ca - camRight * sa) * size;
            Vec3 c0 = pos - right - up, c1 = pos + right - up, c2 = pos + right + up, c3 = pos - right + up;
            verts.insert(verts.end(), {{c0, {0, 1}, col, 0},
                                       {c1, {1, 1}, col, 0},
                                       {c2, {1, 0}, col, 0},
                                       {c0, {0, 1}, col, 0},
                                       {c2, {1, 0}, col, 0},
                                       {c3, {0, 0}, col, 0}});
        }
        batch.SetBlend(BlendOf(m));
        batch.DrawTriangles(tex, verts.data(), static_cast<int>(verts.size()));
    }

    void DrawTrail(TrailRenderer& tr, QuadBatch& batch, const Vec3& camPos) {
        const auto& pts = tr.positions();
        if (pts.size() < 2) return;
        const Material& m = MaterialOf(tr, "sprite");
        // This must be the clock the points were stamped with, or their ages would be meaningless.
        // The subtraction below is done in double, so small ages stay exact late in a long
        // session.
        double now = tr.useUnscaledTime ? Time::realtimeSinceStartup() : Time::time();
        float endWidth = tr.endWidth < 0 ? tr.width : tr.endWidth;
        size_t n = pts.size();
        left.resize(n);
        right.resize(n);
        cols.resize(n);
        for (size_t i = 0; i < n; ++i) {
            // Inner points take their direction from both neighbours, the end points from the one
            // they have: with three points the pairs are 0-1, 0-2 and 1-2.
            Vec3 prev = pts[i > 0 ? i - 1 : i].position, next = pts[i + 1 < n ? i + 1 : i].position;
            Vec3 tangent = next - prev;
            Vec3 toCam = camPos - pts[i].position;
            // Perpendicular to both the path and the line to the camera, so the ribbon turns its
            // flat side to the viewer.
            Vec3 side = glm::cross(tangent, toCam);
            float len = glm::length(side);
            // The cross product vanishes where points coincide or the trail runs straight at the
            // camera. The ribbon then shrinks to zero width there instead of dividing by zero.
            side = len > 1e-6f ? side / len : Vec3(0);
            // Age as a fraction of the trail's time: a point 0.5 s old in a 2 s trail has t =
            // 0.25, so a width going from 1 to 0 is 0.75 there, or 0.375 to each side.
            float t = tr.time > 0 ? static_cast<float>((now - pts[i].time) / tr.time) : 1.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            float w = (tr.width + (endWidth - tr.width) * t) * 0.5f;
            left[i] = pts[i].position - side * w;
            right[i] = pts[i].position + side * w;
            Color c{
                tr.color.r + (tr.endColor.r - tr.color.r) * t, tr.color.g + (tr.endColor.g - tr.color.g) * t,
                tr.color.b + (tr.endColor.b - tr.color.b) * t, tr.color.a + (tr.endColor.a - tr.color.a) * t};
            cols[i] = Multiply(c, m.color);
        }
        verts.clear();
        for (size_t i = 0; i + 1 < n; ++i) {
            // The texture is spread by point index, not by length: five points give 0, 0.25, 0.5,
            // 0.75 and 1. The early return for fewer than two points keeps n - 1 above zero.
            float u0 = static_cast<float>(i) / static_cast<float>(n - 1),
                  u1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            QuadVertex a{left[i], {u0, 1}, cols[i], 0}, b{right[i], {u0, 0}, cols[i], 0};
            QuadVertex c{right[i + 1], {u1, 0}, cols[i + 1], 0}, d{left[i + 1], {u1, 1}, cols[i + 1], 0};
            verts.insert(verts.end(), {a, b, c, a, c, d});
        }
        batch.SetBlend(BlendOf(m));
        batch.DrawTriangles(m.texture.get(), verts.data(), static_cast<int>(verts.size()));
    }

    struct Transparent {
        RenderComponent* renderer;
        int order;
        float depth;
    };

    LightState light;
    bool shadowReady = false;
    // Scratch lists that keep their capacity between passes. They hold borrowed pointers which may
    // be stale by the next frame, so a pass clears its list before filling it.
    std::vector<OpaqueItem> opaque, casters;
    std::vector<gl::InstanceData> instances;
    std::vector<Transparent> transparent;
    std::vector<std::pair<const ParticleSystem::Particle*, Vec3>> order;
    std::vector<QuadVertex> verts;
    std::vector<Vec3> left, right;  // trail edges, kept between frames to avoid allocations
    std::vector<Color> cols;
};

FrameRenderer& Frame() {
    static FrameRenderer f;
    return f;
}

}  // namespace

void Renderer::RenderFrame() {
    if (!gl::Get().available) return;
    Frame().Render();
}

void Renderer::DrawMeshRenderer(MeshRenderer& renderer, const Mat4& viewProjection) {
    if (!gl::Get().available || !renderer.mesh) return;
    QuadBatch& batch = Gfx::Quads();
    // Quads queued so far must reach the GPU before this mesh, or they would be drawn over it.
    batch.Flush();
    // The light is read afresh, as this may be called outside RenderFrame. The mesh receives no
    // shadows.
    FrameRenderer::DrawSingleMesh(renderer, viewProjection, true, CurrentLight());
    // Leave the state the UI batch expects.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

int Renderer::AddCameraPassHook(CameraPassHook hook) {
    int id = nextHookId++;
    Hooks().push_back({id, std::move(hook)});
    return id;
}

void Renderer::RemoveCameraPassHook(int id) {
    // An unknown id matches nothing and leaves the list unchanged.
    std::erase_if(Hooks(), [id](const HookEntry& h) { return h.id == id; });
}

}  // namespace engine
