#pragma once
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/core/SingletonLookup.h"

// A manager that is a scene component and survives scene loads; one per process, reached
// through instance(). A second component of the same type destroys its own node at creation.
template <class T>
class Immortal : public engine::Component {
public:
    // The registered instance; else an active one found in the loaded scenes; else a new node
    // named after T carrying a T (unless creation is no longer allowed). None, with an error
    // line, when all of that fails.
    static T* instance() { return FindOrCreateSingleton<T>(m_Instance, canCreate, "Immortal"); }
    static bool CheckInstance() { return static_cast<bool>(m_Instance); }

    int InstanceID = 0;

    // The creation hook; subclasses that override it chain to it.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (!m_Instance) {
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
    void OnApplicationQuit() override { canCreate = false; }

    // Forgets the registration and allows creation again (a fresh process, for tests).
    static void ResetForTests() {
        m_Instance.Reset();
        canCreate = true;
    }

protected:
    virtual void OnInit() {}
    engine::Ref<engine::Node> cachedNode;

    static inline engine::Ref<T> m_Instance;
    static inline bool canCreate = true;
};
