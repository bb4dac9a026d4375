#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace engine {
namespace {
// Free coroutine frames by size class (64-byte steps up to 2 KiB). A class keeps at most
// kKeepPerClass frames; more go back to the heap, so a burst of routines does not pin memory.
class FramePool {
public:
    static constexpr std::size_t kStep = 64;
    static constexpr std::size_t kClasses = 32;
    static constexpr std::size_t kKeepPerClass = 256;

    void* Take(std::size_t size) {
        const std::size_t c = ClassOf(size);
        if (c >= kClasses) return ::operator new(size);
        List& list = free[c];
        if (Block* b = list.head) {
            list.head = b->next;
            --list.count;
            return b;
        }
        return ::operator new((c + 1) * kStep);
    }

    void Give(void* frame, std::size_t size) noexcept {
        const std::size_t c = ClassOf(size);
        if (c >= kClasses || free[c].count >= kKeepPerClass) {
            ::operator delete(frame);
            return;
        }
        List& list = free[c];
        Block* b = static_cast<Block*>(frame);
        b->next = list.head;
        list.head = b;
        ++list.count;
    }

private:
    struct Block {
        Block* next;
    };
    struct List {
        Block* head = nullptr;
        std::size_t count = 0;
    };
    static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
    List free[kClasses];
};

FramePool& Pool() {
    // Never destroyed: the world frees the frames of waiting routines while statics are torn down.
    thread_local FramePool* pool = new FramePool;
    return *pool;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return Pool().Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    Pool().Give(frame, size);
}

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
