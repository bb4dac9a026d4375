#pragma once
#include <memory>
#include <mutex>

// A plain manager object created on first use with its parameterless constructor; it lives for
// the life of the process.
template <class T>
class Singleton {
public:
    static T* instance() {
        if (!m_instance) {
            std::lock_guard<std::mutex> lock(_syncobj);
            if (!m_instance) m_instance.reset(new T());
        }
        return m_instance.get();
    }
    // Drops the instance (a fresh process, for tests).
    static void ResetForTests() {
        std::lock_guard<std::mutex> lock(_syncobj);
        m_instance.reset();
    }

protected:
    Singleton() = default;

private:
    static inline std::mutex _syncobj;
    static inline std::unique_ptr<T> m_instance;
};
