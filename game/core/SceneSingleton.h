#pragma once
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/core/SingletonLookup.h"

// A manager that is a scene component and lives and dies with its scene; reached through
// instance(). When its scene is replaced, the next instance() finds or creates a fresh one.
template <class T>
class SceneSingleton : public engine::Component {
public:
    static T* instance() { return FindOrCreateSingleton<T>(m_Instance, canCreate, "SceneSingleton"); }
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
        canCreate = false;
        m_Instance.Reset();
    }

    static void ResetForTests() {
        m_Instance.Reset();
        canCreate = true;
    }

protected:
    virtual void Init() {}
    engine::Ref<engine::Node> cachedNode;

    static inline engine::Ref<T> m_Instance;
    static inline bool canCreate = true;
};
