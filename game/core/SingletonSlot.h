#pragma once
#include "engine/core/Object.h"
#include "game/core/SingletonRegistry.h"

// The registration a scene-component singleton keeps for its class T: the registered instance,
// whether creation is still allowed, and its place in the registry that resets every singleton
// for a fresh game. SceneSingleton and Immortal share it.
template <class T>
class SingletonSlot {
protected:
    static inline engine::Ref<T> m_Instance;
    static inline bool canCreate = true;

    // The class joins the registry the first time it holds an instance or stops creating.
    static void Join() {
        if (joined) return;
        joined = true;
        SingletonRegistry::Join(&ResetForTests);
    }
    static T* Track(T* found) {
        if (found) Join();
        return found;
    }

private:
    // A fresh process: no registration, creation allowed (SingletonRegistry::ResetAll).
    static void ResetForTests() {
        m_Instance.Reset();
        canCreate = true;
    }
    static inline bool joined = false;
};
