/*
 * Loads camera settings from JSON, keeps a list of enabled cameras and converts points between
 * world, viewport and screen space. A static registration object ties field names to members. A
 * world point passes through the view and projection matrices to the viewport, then through rect
 * and the screen size to pixels; the way back undoes these steps in reverse. OnEnable and
 * OnDisable maintain the list that main() and allCameras() read.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/render/Screen.h"

namespace engine {

template <>
struct FieldTraits<Camera::ClearFlags> {
    static bool Load(const Json& j, Camera::ClearFlags& out, LoadContext& ctx, const std::string& m) {
        std::string s = j.is_string() ? j.get<std::string>() : "";
        if (s == "skybox")
            out = Camera::ClearFlags::Skybox;
        else if (s == "solidColor" || s == "color")
            out = Camera::ClearFlags::SolidColor;
        else if (s == "depth")
            out = Camera::ClearFlags::Depth;
        else if (s == "nothing")
            out = Camera::ClearFlags::Nothing;
        else
            return ctx.Fail(m, "expected \"skybox\", \"solidColor\", \"depth\" or \"nothing\""), false;
        return true;
    }
};

namespace {
// A culling mask: a list of layer names, "everything", "nothing", or the bits as a number.
struct LayerMask {
    int bits = Layers::All;
};
}  // namespace

template <>
struct FieldTraits<LayerMask> {
    static bool Load(const Json& j, LayerMask& out, LoadContext& ctx, const std::string& m) {
        // A number is taken as raw bits and only its low 32 survive the cast, so -1 and 4294967295
        // both select all 32 layers.
        if (j.is_number_integer()) {
            out.bits = static_cast<int>(j.get<int64_t>());
            return true;
        }
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            if (s == "everything") return out.bits = Layers::All, true;
            if (s == "nothing") return out.bits = 0, true;
        }
        if (!j.is_array()) return ctx.Fail(m, "expected a list of layer names"), false;
        // The mask starts out with the default layers, so it is cleared before names are added,
        // and an empty list gives 0. Layers 0 and 3 would give 1 | 8 = 9.
        out.bits = 0;
        for (const Json& e : j) {
            int layer = e.is_string() ? Layers::NameToLayer(e.get<std::string>()) : -1;
            if (layer < 0) return ctx.Fail(m, "unknown layer " + e.dump()), false;
            out.bits |= 1 << layer;
        }
        return true;
    }
};

namespace {
// Never freed, like the renderer's list of renderers.
std::vector<Camera*>& Cameras() {
    static auto* list = new std::vector<Camera*>();
    return *list;
}

// Registered by hand: the culling mask reads layer names into the int field.
struct CameraRegistration {
    CameraRegistration() {
        auto& e = ComponentRegistry::Add<Camera>("Camera");
        FieldSet<Camera> f(e);
        f.Field("orthographic", &Camera::orthographic);
        f.Field("fieldOfView", &Camera::fieldOfView);
        f.Field("orthographicSize", &Camera::orthographicSize);
        f.Field("nearClipPlane", &Camera::nearClipPlane);
        f.Field("farClipPlane", &Camera::farClipPlane);
        f.Field("depth", &Camera::depth);
        f.Field("clearFlags", &Camera::clearFlags);
        f.Field("backgroundColor", &Camera::backgroundColor);
        f.Field("skyColor", &Camera::skyColor);
        f.Field("rect", &Camera::rect);
        e.fields.push_back({"cullingMask", [](Component& c, const Json& j, LoadContext& ctx) {
                                // Parsing goes into a local because Load may have set some bits
                                // before it meets an unknown name; on failure the camera keeps its
                                // old mask.
                                LayerMask mask;
                                if (!FieldTraits<LayerMask>::Load(j, mask, ctx, "cullingMask")) return false;
                                static_cast<Camera&>(c).cullingMask = mask.bits;
                                return true;
                            }});
    }
} const reg;
}  // namespace

// The floor of one pixel keeps aspect() and ScreenToViewportPoint from dividing by zero when rect
// or the screen has no size.
float Camera::pixelWidth() const {
    return std::max(1.0f, rect.z * static_cast<float>(Screen::width()));
}
float Camera::pixelHeight() const {
    return std::max(1.0f, rect.w * static_cast<float>(Screen::height()));
}
float Camera::aspect() const {
    return pixelWidth() / pixelHeight();
}

Mat4 Camera::worldToCameraMatrix() const {
    const Node& n = node();
    Vec3 pos = n.position();
    Quat rot = n.rotation();
    return glm::lookAtLH(pos, pos + rot * Vec3(0, 0, 1), rot * Vec3(0, 1, 0));
}

Mat4 Camera::projectionMatrix() const {
    // Near must stay above zero for the perspective divide, and far must lie beyond near or the
    // depth range vanishes: 0 and 0 become 0.0001 and 0.0011.
    float nearZ = std::max(1e-4f, nearClipPlane);
    float farZ = std::max(nearZ + 1e-3f, farClipPlane);
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearZ, farZ);
    }
    // A field of view of 0 or 180 degrees has no usable tangent. ViewportToWorldPoint repeats this
    // clamp and must match it for round trips to agree.
    float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearZ, farZ);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix() * view;
    // A point exactly in the camera's plane has no projection; keep it finite.
    float w = std::abs(clip.w) < 1e-7f ? 1e-7f : clip.w;
    Vec2 ndc = Vec2(clip) / w;
    // Z is the view-space distance, not clip depth, because ViewportToWorldPoint needs it to place
    // the point again. It is negative behind the camera.
    return Vec3((ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, view.z);
}

// Rebuilds the camera-space point from the half extents of the view at depth v.z instead of
// inverting the projection. With a 90 degree field of view and aspect 1, t is 1, so viewport x = 1
// at depth 10 gives local x = 10. In perspective, depth 0 collapses to the camera position.
Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    float ndcX = v.x * 2 - 1, ndcY = v.y * 2 - 1;
    Vec3 local;
    if (orthographic) {
        local = Vec3(ndcX * orthographicSize * aspect(), ndcY * orthographicSize, v.z);
    } else {
        float t = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
        local = Vec3(ndcX * t * aspect() * v.z, ndcY * t * v.z, v.z);
    }
    return Vec3(glm::inverse(worldToCameraMatrix()) * Vec4(local, 1));
}

// With rect (0.5, 0, 0.5, 1) on a 1280 pixel wide screen, x0 is 640 and the width 640, so pixel
// 960 maps to 0.5.
Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    float x0 = rect.x * static_cast<float>(Screen::width()),
          y0 = rect.y * static_cast<float>(Screen::height());
    return Vec3((s.x - x0) / pixelWidth(), (s.y - y0) / pixelHeight(), s.z);
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    float x0 = rect.x * static_cast<float>(Screen::width()),
          y0 = rect.y * static_cast<float>(Screen::height());
    return Vec3(x0 + v.x * pixelWidth(), y0 + v.y * pixelHeight(), v.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vec3& viewport) const {
    // Uses the same near clamp as projectionMatrix, so the ray starts on the plane where drawing
    // starts; the positive distance also separates origin from the camera position in the
    // subtraction below.
    float nearZ = std::max(1e-4f, nearClipPlane);
    Vec3 origin = ViewportToWorldPoint(Vec3(viewport.x, viewport.y, nearZ));
    Vec3 dir = orthographic ? node().forward() : origin - node().position();
    return Ray{origin, glm::normalize(dir)};
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Cameras()) {
        if (c->node().CompareTag("MainCamera")) return c;
        // The strict comparison lets the camera enabled first win a tie in depth.
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    // Sorts a copy, since the shared list has to stay in enabling order for ties here and in
    // main().
    std::vector<Camera*> out = Cameras();
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() {
    Cameras().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Cameras(), this);
}

Camera::~Camera() {
    // Covers a camera destroyed while still listed, which would leave a dangling pointer; after
    // OnDisable the erase finds nothing.
    std::erase(Cameras(), this);
}

}  // namespace engine
