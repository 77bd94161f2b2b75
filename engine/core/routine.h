// Routines: C++20 coroutines owned by a component and resumed by the loop.
//
//   Routine Ball::MoveEnd() {
//       while (!Arrived()) { Step(); co_await NextFrame(); }
//   }
//
// A routine waits with one of the awaitables below. Stopping a routine (or
// deactivating its object) means it is never resumed again; a routine that
// stops itself runs on to its next wait and ends there.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
using RoutineId = std::uint64_t;

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, NextFixedStep, GameSeconds, RealSeconds, Until };
    Kind kind = Kind::None;
    float until = 0.0f;
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        /// Coroutine frames come from a pool of recycled blocks: a routine started in play allocates nothing.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    /// Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) { handle.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of game time (stands still while the time scale is 0).
detail::WaitAwaiter WaitSeconds(float seconds);
/// Waits `seconds` of real time.
detail::WaitAwaiter WaitRealSeconds(float seconds);
/// Waits for the next frame (after Update).
detail::WaitAwaiter NextFrame();
/// Waits for the next physics step (after the contacts of that step were dispatched).
detail::WaitAwaiter NextFixedStep();
/// Waits until the condition holds; tested once per frame after Update.
/// g++ 12 destroys a temporary of a `co_await` expression twice when the routine is stopped while it
/// waits there, so a condition whose captures own something (a shared_ptr) must be awaited by name:
/// `auto wait = WaitUntil([request] { ... }); co_await wait;`. Captures of `this` or plain pointers are fine.
detail::WaitAwaiter WaitUntil(std::function<bool()> condition);

/// The loop's side of routines.
class RoutineScheduler {
public:
    /// Starts `routine` for `owner` and runs it to its first wait.
    static RoutineId Start(Component& owner, Routine routine);
    static void Stop(RoutineId id);
    static void StopAll(const Component& owner);
    /// Resumes routines waiting for a physics step.
    static void ResumeFixedStep();
    /// Resumes routines waiting for a frame, for time or for a condition.
    static void ResumeFrame();
    /// Number of routines that are running (not finished, not stopped).
    static std::size_t RunningCount();
    static std::size_t RunningCount(const Component& owner);
    /// Drops every routine (tests, a new run).
    static void Reset();
};

}  // namespace engine
