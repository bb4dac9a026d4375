#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

// GCC lists the base classes of a class at compile time (__bases); with it a component's record
// names its bases and look-ups need no RTTI. Other compilers (clang, for the fuzzing build) record
// the class alone, and look-ups for a base class fall back to dynamic_cast.
#if defined(__GNUC__) && !defined(__clang__)
#include <tr2/type_traits>
#define ARENA_COMPONENT_BASES 1
#else
#define ARENA_COMPONENT_BASES 0
#endif

namespace engine {

class Component;

// What the frame loop and the look-ups need to know about one component class, fixed when the
// class is compiled: an id for the class and for each of its component bases (so a look-up for
// Collider finds a BoxCollider by comparing ids, without asking RTTI), and whether the class has
// Update or LateUpdate calls of its own.
//
// The bases come from the compiler's own list of a class's base classes (see above); nothing has
// to be declared in the component classes.
class ComponentType {
public:
    using Id = const void*;
    // Whether records name the bases of their class (else only the class itself).
    static constexpr bool kListsBases = ARENA_COMPONENT_BASES;
    static constexpr size_t kMaxDepth = 12;

    // The id of class T: the address of a variable of its own.
    template <class T>
    static constexpr Id IdOf() {
        return &Tag<std::remove_cv_t<T>>::tag;
    }
    template <class T>
    static const ComponentType& Of();

    // True when the class is the one named by ID or derives from it.
    bool Is(Id id) const {
        for (uint8_t i = 0; i < count; ++i)
            if (ids[i] == id) return true;
        return false;
    }
    const std::type_info& info() const { return *typeInfo; }
    // The C++ name of the class ("engine::BoxCollider"), for messages.
    std::string className() const;
    // The class overrides Update (LateUpdate) itself or inherits an override. A class that only
    // overloads the name (Update(int)) counts as having one: a wasted call, never a missed one.
    bool hasUpdate() const { return updates; }
    bool hasLateUpdate() const { return lateUpdates; }

private:
    template <class T>
    struct Tag {
        static constexpr char tag = 0;
    };
    template <class T>
    struct Record;
    template <class T>
    static constexpr bool Defines(bool late);
    template <class... Bases>
    struct BaseList {};
#if ARENA_COMPONENT_BASES
    template <class... Bases>
    static BaseList<Bases...> ListOf(std::tr2::__reflection_typelist<Bases...>);
    template <class T>
    using BasesOf = decltype(ListOf(typename std::tr2::bases<T>::type{}));
#else
    template <class T>
    using BasesOf = BaseList<>;
#endif
    template <class T, class... Bases>
    static constexpr ComponentType Make(BaseList<Bases...>);

    constexpr ComponentType(const std::array<Id, kMaxDepth>& ids, uint8_t count,
                            const std::type_info* typeInfo, bool updates, bool lateUpdates)
        : ids(ids), count(count), typeInfo(typeInfo), updates(updates), lateUpdates(lateUpdates) {}

    std::array<Id, kMaxDepth> ids;  // the class itself first, then its component bases
    uint8_t count;
    const std::type_info* typeInfo;
    bool updates;
    bool lateUpdates;
};

template <class T>
constexpr bool ComponentType::Defines(bool late) {
    // Without an override, &T::Update names Component's own public one. An override that is
    // private or protected cannot be named from here, which tells as much.
    if (late) {
        if constexpr (requires { &T::LateUpdate; })
            return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        return true;
    }
    if constexpr (requires { &T::Update; })
        return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    return true;
}

template <class T, class... Bases>
constexpr ComponentType ComponentType::Make(BaseList<Bases...>) {
    static_assert((size_t{1} + ... + size_t{std::is_base_of_v<Component, Bases>}) <= kMaxDepth,
                  "a component class with more component bases than kMaxDepth");
    std::array<Id, kMaxDepth> ids{};
    uint8_t n = 0;
    ids[n++] = IdOf<T>();
    // Interfaces and Object are left out: a look-up names a component class.
    ((std::is_base_of_v<Component, Bases> ? void(ids[n++] = IdOf<Bases>()) : void()), ...);
    return ComponentType(ids, n, &typeid(T), Defines<T>(false), Defines<T>(true));
}

template <class T>
struct ComponentType::Record {
    static constexpr ComponentType value = Make<T>(BasesOf<T>{});
};

template <class T>
const ComponentType& ComponentType::Of() {
    static_assert(std::is_base_of_v<Component, T>, "ComponentType::Of names component classes");
    return Record<T>::value;
}

}  // namespace engine
