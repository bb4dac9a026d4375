#pragma once
#include <memory>
#include <mutex>

#include "game/core/SingletonRegistry.h"

// A plain manager object made with its parameterless constructor; it lives for the life of the
// process. instance() finds it; GetOrCreate() makes it on first call.
template <class T>
class Singleton {
public:
    // The instance, or none before GetOrCreate() has made it.
    static T* instance() { return m_instance.get(); }
    // The instance, made under the class-wide lock on first call; never none.
    static T* GetOrCreate() {
        if (!m_instance) {
            std::lock_guard<std::mutex> lock(_syncobj);
            if (!m_instance) {
                SingletonRegistry::Join(&ResetForTests);
                m_instance.reset(new T());
            }
        }
        return m_instance.get();
    }

protected:
    Singleton() = default;

private:
    // Drops the instance: a fresh process (SingletonRegistry::ResetAll).
    static void ResetForTests() {
        std::lock_guard<std::mutex> lock(_syncobj);
        m_instance.reset();
    }

    static inline std::mutex _syncobj;
    static inline std::unique_ptr<T> m_instance;
};
