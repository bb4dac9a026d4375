/*
 * Swaps the materials of a model's renderers for the invulnerable one and puts them back. Record
 * notes the renderers once, at the first update or the first SetImmortal, whichever comes first,
 * and switching works from that list alone.
 */
#include "game/presentation/CharacterRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"

namespace {
const engine::Registration<CharacterRenderer> reg("CharacterRenderer");

// A function-local static is built on first use, so it does not depend on the order in which files
// initialise their globals.
std::shared_ptr<engine::Material>& ImmortalOverride() {
    static std::shared_ptr<engine::Material> m;
    return m;
}
}  // namespace

void CharacterRenderer::SetImmortalMaterial(std::shared_ptr<engine::Material> material) {
    ImmortalOverride() = std::move(material);
}

std::shared_ptr<engine::Material> CharacterRenderer::ImmortalMaterial() {
    if (ImmortalOverride()) return ImmortalOverride();
    return engine::Material::Find("fighter_immortal");
}

void CharacterRenderer::Start() {
    if (!recorded) Record();
}

// Must run before the first switch: recorded later, the invulnerable material would pass for the
// model's own and could never be undone.
void CharacterRenderer::Record() {
    recorded = true;
    matList.clear();
    for (engine::RenderComponent* r : node().GetComponentsInChildren<engine::RenderComponent>(true)) {
        engine::Node& owner = r->node();
        if (owner.name() == "Shadow" || owner.GetComponent<engine::ParticleSystem>()) continue;
        matList.push_back({r, r->sharedMaterial});
    }
}

void CharacterRenderer::SetImmortal(bool enable) {
    // A fighter may turn invulnerable on the frame its model appears, before the first update:
    // record then, so the look still switches.
    if (!recorded) Record();
    std::shared_ptr<engine::Material> immortal = enable ? ImmortalMaterial() : nullptr;
    if (enable && !immortal) return;
    for (MatInfo& info : matList) {
        engine::RenderComponent* r = info.renderer.get();
        // The renderer may have been destroyed since it was recorded.
        if (!r) continue;
        r->sharedMaterial = enable ? immortal : info.mat;
    }
}
