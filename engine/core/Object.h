#pragma once
#include <memory>
#include <type_traits>

namespace engine {

// Shared between an object and every handle to it; `alive` turns false when the object is
// destroyed, so handles read as null from then on.
struct LifeBlock {
    bool alive = true;
};

// Base of everything in a scene (nodes and components): an instance id and a life block.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId; }
    bool IsAlive() const { return life->alive; }
    const std::shared_ptr<LifeBlock>& Life() const { return life; }

    friend class World;

protected:
    // Marks the object as gone for every handle, before its memory is released.
    void MarkDead() { life->alive = false; }

private:
    std::shared_ptr<LifeBlock> life;
    int instanceId;
};

// A weak handle: reads as null once its target is destroyed. T may be any type that the
// target object derives from, interfaces included.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr(other.RawUnchecked()), life(other.LifeUnchecked()) {}

    void Reset(T* target = nullptr) {
        ptr = target;
        life.reset();
        if (!target) return;
        const Object* object;
        if constexpr (std::is_base_of_v<Object, T>) {
            object = target;
        } else {
            object = dynamic_cast<const Object*>(target);
        }
        if (object)
            life = object->Life();
        else
            ptr = nullptr;
    }

    T* get() const { return life && life->alive ? ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    T* RawUnchecked() const { return ptr; }
    const std::shared_ptr<LifeBlock>& LifeUnchecked() const { return life; }

private:
    T* ptr = nullptr;
    std::shared_ptr<LifeBlock> life;
};

}  // namespace engine
