#pragma once
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/core/SingletonLookup.h"
#include "game/core/SingletonSlot.h"

// A manager that is a scene component and lives and dies with its scene. instance() finds it;
// GetOrCreate() also makes one when none is there, for the managers the game brings into being
// on first use. When its scene is replaced, the next lookup finds (or makes) a fresh one.
template <class T>
class SceneSingleton : public engine::Component, protected SingletonSlot<T> {
public:
    // The registered instance; else an active one found in the loaded scenes; else none. With none
    // registered this walks the scenes, so a lookup that may miss every frame keeps its answer.
    static T* instance() { return Track(FindSingleton<T>(m_Instance)); }
    // instance(); else a new node named after T carrying a T, unless creation is no longer
    // allowed. None, with an error line, when all of that fails.
    static T* GetOrCreate() {
        Join();
        return GetOrCreateSingleton<T>(m_Instance, canCreate, "SceneSingleton");
    }
    // True when an instance is registered; never looks further, never creates.
    static bool IsInstance() { return static_cast<bool>(m_Instance); }

    int InstanceID = 0;

    // The creation hook; it calls Init. Subclasses that override it chain to it.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (m_Instance && m_Instance.get() != self) {
            engine::DestroyImmediate(&node());
            return;
        }
        if (m_Instance.get() == self) return;
        Join();
        cachedNode = &node();
        InstanceID = GetInstanceID();
        m_Instance = self;
        Init();
    }

    // The destruction hook: the registration goes with the registered instance.
    void OnDestroy() override {
        if (m_Instance.get() == static_cast<T*>(this)) m_Instance.Reset();
    }

    // Shutdown stops creation and clears the registration.
    void OnApplicationQuit() override {
        Join();
        canCreate = false;
        m_Instance.Reset();
    }

protected:
    virtual void Init() {}
    engine::Ref<engine::Node> cachedNode;

    using SingletonSlot<T>::m_Instance;
    using SingletonSlot<T>::canCreate;
    using SingletonSlot<T>::Join;
    using SingletonSlot<T>::Track;
};
