#pragma once
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/core/TypeName.h"

// The lookup shared by the scene-component singletons: the registered instance; else an active
// one found in the loaded scenes (adopted without set-up); else, while creation is allowed, a new
// node named after T carrying a T. None, with "<kind> Instance Init ERROR - <type>", otherwise.
template <class T>
T* FindOrCreateSingleton(engine::Ref<T>& registered, bool& canCreate, const char* kind) {
    if (T* t = registered.get()) return t;
    if (T* found = engine::World::Get().FindObjectOfType<T>()) {
        registered = found;
        return found;
    }
    if (engine::Application::isQuitting()) canCreate = false;
    if (canCreate) {
        engine::Node* node = engine::Node::Create(TypeNameOf<T>());
        T* created = node->AddComponent<T>();
        // A subclass whose creation hook does not chain to the base's registers only here.
        if (!registered && created->IsAlive()) registered = created;
    }
    if (T* t = registered.get()) return t;
    engine::Log::Error(std::string(kind) + " Instance Init ERROR - " + TypeNameOf<T>());
    return nullptr;
}
