#pragma once
// Internal to the render module: registers a renderer component with the fields every renderer
// has ("enabled", "material", "sortingOrder") in front of its own.
#include <functional>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderComponent.h"

namespace engine {

// "enabled": false in a template leaves a component disabled.
inline void AddEnabledField(ComponentRegistry::Entry& e) {
    e.fields.push_back({"enabled", [](Component& c, const Json& j, LoadContext& ctx) {
                            bool v = true;
                            if (!FieldTraits<bool>::Load(j, v, ctx, "enabled")) return false;
                            c.SetEnabled(v);
                            return true;
                        }});
}

template <class T>
struct RenderRegistration {
    RenderRegistration(const char* name, const std::function<void(FieldSet<T>&)>& fields = {}) {
        auto& e = ComponentRegistry::Add<T>(name);
        AddEnabledField(e);
        FieldSet<T> set(e);
        set.template Field<std::shared_ptr<Material>>("material", &T::sharedMaterial);
        set.template Field<int>("sortingOrder", &T::sortingOrder);
        if (fields) fields(set);
    }
};

}  // namespace engine
