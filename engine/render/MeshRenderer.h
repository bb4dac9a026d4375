#pragma once
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/RenderComponent.h"

namespace engine {

// Draws a mesh with a material at its node's transform. Opaque materials are drawn instanced:
// every renderer with the same mesh, shader and texture goes into one draw call.
//   {"MeshRenderer": {"mesh": "primitive:sphere", "material": "gem_green", "castShadows": false}}
class MeshRenderer : public RenderComponent {
public:
    std::shared_ptr<Mesh> mesh;
    bool castShadows = true;
    bool receiveShadows = true;
};

}  // namespace engine
