/*
 * Registers MeshRenderer under its template name, binding the mesh and both shadow flags to the
 * fields that set them.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderRegistration.h"

namespace engine {
namespace {
const RenderRegistration<MeshRenderer> reg("MeshRenderer", [](auto& f) {
    f.Field("mesh", &MeshRenderer::mesh);
    f.Field("castShadows", &MeshRenderer::castShadows);
    f.Field("receiveShadows", &MeshRenderer::receiveShadows);
});
}  // namespace
}  // namespace engine
