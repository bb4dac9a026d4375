/*
 * Keeps the list of enabled renderers, in which a renderer knows its own index so that it can
 * leave without a search, and gives a renderer its private material on demand.
 */
#include "engine/render/RenderComponent.h"

namespace engine {
namespace {
// Never freed: renderers destroyed during static destruction may still unlist themselves.
std::vector<RenderComponent*>& List() {
    static auto* list = new std::vector<RenderComponent*>();
    return *list;
}
}  // namespace

const std::vector<RenderComponent*>& RenderComponent::All() {
    return List();
}

Material& RenderComponent::material() {
    if (!ownMaterial || sharedMaterial != ownMaterial) {
        ownMaterial = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>();
        sharedMaterial = ownMaterial;
    }
    return *ownMaterial;
}

void RenderComponent::OnEnable() {
    if (listIndex >= 0) return;
    listIndex = static_cast<int>(List().size());
    List().push_back(this);
}

void RenderComponent::OnDisable() {
    if (listIndex < 0) return;
    auto& list = List();
    RenderComponent* last = list.back();
    // The last entry fills the gap: removing index 1 of 4 moves entry 3 to 1. When this renderer
    // is itself last, listIndex must be reset after the move.
    list[static_cast<size_t>(listIndex)] = last;
    last->listIndex = listIndex;
    list.pop_back();
    listIndex = -1;
}

void RenderComponent::OnDestroy() {
    OnDisable();
}

RenderComponent::~RenderComponent() {
    RenderComponent::OnDisable();
}

}  // namespace engine
