#pragma once
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/core/TypeName.h"

// The lookups shared by the scene-component singletons.

// The registered instance; else an active one found in the loaded scenes (adopted without
// set-up); else none. Never creates.
template <class T>
T* FindSingleton(engine::Ref<T>& registered) {
    if (T* t = registered.get()) return t;
    if (T* found = engine::World::Get().FindObjectOfType<T>()) {
        registered = found;
        return found;
    }
    return nullptr;
}

// FindSingleton; else, while creation is allowed, a new node named after T carrying a T. None,
// with "<kind> Instance Init ERROR - <type>", when that fails too.
template <class T>
T* GetOrCreateSingleton(engine::Ref<T>& registered, bool& canCreate, const char* kind) {
    if (T* t = FindSingleton(registered)) return t;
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
