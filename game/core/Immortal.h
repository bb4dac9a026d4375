#pragma once
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/core/SingletonLookup.h"
#include "game/core/SingletonSlot.h"

// A manager that is a scene component and survives scene loads; one per process. instance()
// finds it; GetOrCreate() also makes one when none is there. A second component of the same
// type destroys its own node at creation.
template <class T>
class Immortal : public engine::Component, protected SingletonSlot<T> {
public:
    // The registered instance; else an active one found in the loaded scenes; else none. With none
    // registered this walks the scenes, so a lookup that may miss every frame keeps its answer.
    static T* instance() { return Track(FindSingleton<T>(m_Instance)); }
    // instance(); else a new node named after T carrying a T, unless creation is no longer
    // allowed. None, with an error line, when all of that fails.
    static T* GetOrCreate() {
        Join();
        return GetOrCreateSingleton<T>(m_Instance, canCreate, "Immortal");
    }
    // True when an instance is registered; never looks further, never creates.
    static bool CheckInstance() { return static_cast<bool>(m_Instance); }

    int InstanceID = 0;

    // The creation hook; subclasses that override it chain to it.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (!m_Instance) {
            Join();
            cachedNode = &node();
            InstanceID = GetInstanceID();
            m_Instance = self;
            if (!node().parent()) engine::DontDestroyOnLoad(&node());
            OnInit();
        } else if (m_Instance.get() != self) {
            engine::DestroyImmediate(&node());
        }
    }

    // Shutdown stops creation; the registration is kept.
    void OnApplicationQuit() override {
        Join();
        canCreate = false;
    }

protected:
    virtual void OnInit() {}
    engine::Ref<engine::Node> cachedNode;

    using SingletonSlot<T>::m_Instance;
    using SingletonSlot<T>::canCreate;
    using SingletonSlot<T>::Join;
    using SingletonSlot<T>::Track;
};
