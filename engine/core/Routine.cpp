#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = other.handle;
        other.handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

namespace detail {
void WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& w = h.promise().wait;
    w.kind = kind;
    w.frame = Time::frameCount();
    w.routineId = routineId;
    w.predicate = std::move(predicate);
    if (kind == Routine::WaitKind::Scaled)
        w.until = Time::time() + seconds;
    else if (kind == Routine::WaitKind::Realtime)
        w.until = Time::realtimeSinceStartup() + seconds;
}
}  // namespace detail

}  // namespace engine
