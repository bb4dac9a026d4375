/*
 * Looks up a scene's living root nodes by exact name, first match first.
 */
#include "engine/core/Scene.h"

#include "engine/core/Node.h"

namespace engine {

// Defined here because destroying the roots needs the complete Node type.
Scene::~Scene() = default;

Node* Scene::FindRoot(const std::string& name) const {
    for (const auto& r : roots)
        if (r->IsAlive() && r->name() == name) return r.get();
    return nullptr;
}

}  // namespace engine
