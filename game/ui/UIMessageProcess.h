#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/Immortal.h"
#include "game/ui/UIMessage.h"

// A listener on the UI bus. Two listeners are equal when they were made from the same lambda
// object (and its copies) or bind the same member function of the same object, so a screen can
// remove what it added.
class OnMessage {
public:
    OnMessage() = default;
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, const UIMessage&> &&
                                                !std::is_same_v<std::decay_t<F>, OnMessage>>>
    OnMessage(F f) : call(std::move(f)), id(++lastId) {}

    // OBJECT's member FN; a scene object that is gone by the time a message comes is skipped.
    template <class T>
    static OnMessage Bind(T* object, void (T::*fn)(const UIMessage&)) {
        OnMessage m;
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            engine::Ref<T> ref(object);
            m.call = [ref, fn](const UIMessage& msg) {
                if (T* t = ref.get()) (t->*fn)(msg);
            };
        } else {
            m.call = [object, fn](const UIMessage& msg) { (object->*fn)(msg); };
        }
        m.object = object;
        m.member.resize(sizeof fn);
        std::memcpy(m.member.data(), &fn, sizeof fn);
        return m;
    }

    void operator()(const UIMessage& message) const {
        if (call) call(message);
    }
    explicit operator bool() const { return static_cast<bool>(call); }
    bool operator==(const OnMessage& o) const {
        if (object || o.object) return object == o.object && member == o.member;
        return id != 0 && id == o.id;
    }

private:
    std::function<void(const UIMessage&)> call;
    uint64_t id = 0;
    const void* object = nullptr;
    std::string member;
    static inline uint64_t lastId = 0;
};

// The UI message bus: screens and popups post messages here instead of holding references to
// each other, and every listener hears every message at once.
class UIMessageProcess : public Immortal<UIMessageProcess> {
public:
    // Appends FUNC; a listener added twice is called twice.
    void AddListener(OnMessage func);
    // Removes the first entry equal to FUNC.
    void RemoveListener(const OnMessage& func);
    // Delivers MESSAGE to every listener, in order, before returning. A listener added during
    // delivery hears this message too; a message posted by a listener is delivered completely
    // before this one goes on.
    void ProcessMessage(const UIMessage& message);

    std::vector<OnMessage> listenerList;
};
