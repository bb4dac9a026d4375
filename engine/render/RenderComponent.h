#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;
class QuadBatch;

// Base of everything a camera draws (mesh, sprite, particle and trail renderers). A renderer is
// drawn by every camera whose culling mask holds its node's layer, while it is enabled and its
// node is active.
class RenderComponent : public Component {
public:
    ~RenderComponent() override;
    // The material, usually shared with other renderers; null draws the kind's default.
    std::shared_ptr<Material> sharedMaterial;
    // This renderer's own material: on first use (or after sharedMaterial was replaced) the shared
    // one is copied and put in its place, so changes stay local to this renderer.
    Material& material();

    // Draw order among transparent renderers (lower first); opaque geometry ignores it.
    int sortingOrder = 0;
    // Set by code that draws this renderer itself (the UI draws models placed under it with
    // Renderer::DrawMeshRenderer): camera passes skip it then.
    bool manualDraw = false;

    // Every enabled renderer of active nodes (the renderer's working list, in no set order).
    static const std::vector<RenderComponent*>& All();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Material> ownMaterial;
    int listIndex = -1;
};

}  // namespace engine
