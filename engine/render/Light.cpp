/*
 * Registers the Light component's JSON fields and keeps the process-wide list of enabled lights.
 * Enabling appends a light and disabling removes it, so the front entry, which Main returns, is
 * the one enabled longest.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace engine {

template <>
struct FieldTraits<Light::Shadows> {
    // A value that is not a string becomes "" and fails like an unknown word; OUT is then left
    // unchanged.
    static bool Load(const Json& j, Light::Shadows& out, LoadContext& ctx, const std::string& m) {
        std::string s = j.is_string() ? j.get<std::string>() : "";
        if (s == "none")
            out = Light::Shadows::None;
        else if (s == "hard")
            out = Light::Shadows::Hard;
        else if (s == "soft")
            out = Light::Shadows::Soft;
        else
            return ctx.Fail(m, "expected \"none\", \"hard\" or \"soft\""), false;
        return true;
    }
};

namespace {
// Never freed, like the renderer's list of renderers.
std::vector<Light*>& Lights() {
    static auto* list = new std::vector<Light*>();
    return *list;
}

const Registration<Light> reg("Light", [](auto& f) {
    f.Field("color", &Light::color);
    f.Field("intensity", &Light::intensity);
    f.Field("shadows", &Light::shadows);
    f.Field("shadowStrength", &Light::shadowStrength);
    f.Field("shadowDistance", &Light::shadowDistance);
    f.Field("ambientColor", &Light::ambientColor);
});
}  // namespace

Vec3 Light::direction() const {
    return glm::normalize(node().forward());
}

// With A then B enabled, switching A off and on again leaves B as the main light.
Light* Light::Main() {
    return Lights().empty() ? nullptr : Lights().front();
}

void Light::OnEnable() {
    Lights().push_back(this);
}
void Light::OnDisable() {
    std::erase(Lights(), this);
}

// Erases nothing if OnDisable already ran; otherwise it keeps Main from returning a dangling
// pointer.
Light::~Light() {
    std::erase(Lights(), this);
}

}  // namespace engine
