#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

// A timed routine: a C++20 coroutine owned by a component. Start one with
// Component::StartRoutine; it runs at once up to its first co_await and resumes on later frames
// after Update: a wait that is over at once still goes on no sooner than the next frame, wherever
// in the frame it began. Every routine of a node's components ends when the node is deactivated or
// destroyed. Routines must capture what they need by value or as Ref<T>.
class Routine {
public:
    enum class WaitKind : uint8_t { NextFrame, Scaled, Realtime, Until, OtherRoutine };
    struct WaitState {
        WaitKind kind = WaitKind::NextFrame;
        double until = 0;
        int64_t frame = 0;
        uint32_t routineId = 0;
        std::function<bool()> predicate;
    };

    struct promise_type {
        // Frames come from a small per-thread pool (see FramePool): routines start and end all
        // through a match, and a frame that finished is reused by the next of its size.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        WaitState wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = handle;
        handle = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

// Names one started routine; empty when none. Keep it in a field where a wait must be cancellable.
struct RoutineHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct WaitAwaiter {
    Routine::WaitKind kind;
    double seconds = 0;
    uint32_t routineId = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes once SECONDS of scaled time have passed (frozen while the time scale is 0).
inline detail::WaitAwaiter Wait(float seconds) {
    return {Routine::WaitKind::Scaled, seconds};
}
// Resumes once SECONDS of real time have passed, whatever the time scale.
inline detail::WaitAwaiter WaitRealtime(float seconds) {
    return {Routine::WaitKind::Realtime, seconds};
}
// Resumes on the next frame.
inline detail::WaitAwaiter NextFrame() {
    return {Routine::WaitKind::NextFrame};
}
// Resumes on the first frame on which PREDICATE holds.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {Routine::WaitKind::Until, 0, 0, std::move(predicate)};
}
// Resumes once the routine named by HANDLE has ended, and never before the next frame: in the
// routine pass of the first later frame that finds it gone (the next frame for a handle that is
// empty, stopped or already finished). A routine that ends ahead of this one in a pass lets this
// one go on in that same pass.
inline detail::WaitAwaiter WaitFor(RoutineHandle handle) {
    return {Routine::WaitKind::OtherRoutine, 0, handle.id};
}

}  // namespace engine
