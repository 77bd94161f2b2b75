#include "engine/core/routine.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

struct RunningRoutine {
    RoutineId id = 0;
    const Component* owner = nullptr;
    std::weak_ptr<char> ownerLife;
    Routine::Handle handle;
    bool stopped = false;
    bool running = false;
    /// The frame of its last suspension: a routine waiting for the next frame
    /// must not resume in the frame it started waiting in (e.g. one started in Update).
    std::int64_t suspendedFrame = 0;
};

struct SchedulerState {
    std::vector<std::unique_ptr<RunningRoutine>> routines;
    RoutineId lastId = 0;
    int resuming = 0;
};

SchedulerState& State() {
    static SchedulerState state;
    return state;
}

void Finish(RunningRoutine& entry) {
    if (entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
    entry.stopped = true;
}

// Runs one routine up to its next wait. A routine that was stopped while it
// ran (it stopped its own owner's routines, or deactivated its object) is
// destroyed here, once it is suspended again.
void Resume(RunningRoutine& entry) {
    if (entry.stopped || !entry.handle) return;
    if (entry.ownerLife.expired()) {
        Finish(entry);
        return;
    }
    entry.handle.promise().wait = {};
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    entry.suspendedFrame = Time::frameCount();
    if (entry.stopped || entry.handle.done()) Finish(entry);
}

void Sweep() {
    auto& routines = State().routines;
    if (State().resuming > 0) return;
    std::erase_if(routines, [](const std::unique_ptr<RunningRoutine>& entry) { return entry->stopped; });
}

bool Ready(const RunningRoutine& entry, bool fixedPhase) {
    if (entry.stopped || !entry.handle || entry.running) return false;
    const RoutineWait& wait = entry.handle.promise().wait;
    using Kind = RoutineWait::Kind;
    if (fixedPhase) return wait.kind == Kind::NextFixedStep;
    switch (wait.kind) {
        case Kind::None: return true;
        case Kind::NextFrame: return Time::frameCount() > entry.suspendedFrame;
        case Kind::NextFixedStep: return false;
        case Kind::GameSeconds: return Time::time() >= wait.until;
        case Kind::RealSeconds: return Time::realtimeSinceStartup() >= wait.until;
        case Kind::Until: return !wait.condition || wait.condition();
    }
    return false;
}

void ResumeReady(bool fixedPhase) {
    auto& state = State();
    // Take the ready set first, so a routine resumed here is not resumed again
    // in the same phase, and routines started here wait for their own turn.
    // Kept between phases so a steady frame allocates nothing; phases never nest.
    static std::vector<RunningRoutine*> ready;
    ready.clear();
    for (auto& entry : state.routines) {
        if (Ready(*entry, fixedPhase)) ready.push_back(entry.get());
    }
    ++state.resuming;
    for (RunningRoutine* entry : ready) Resume(*entry);
    --state.resuming;
    Sweep();
}

}  // namespace

void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& error) {
        log::Error(std::string("routine failed: ") + error.what());
    } catch (...) {
        log::Error("routine failed with an unknown exception");
    }
}

detail::WaitAwaiter WaitSeconds(float seconds) {
    return {{RoutineWait::Kind::GameSeconds, Time::time() + seconds, {}}};
}
detail::WaitAwaiter WaitRealSeconds(float seconds) {
    return {{RoutineWait::Kind::RealSeconds, Time::realtimeSinceStartup() + seconds, {}}};
}
detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0.0f, {}}}; }
detail::WaitAwaiter NextFixedStep() { return {{RoutineWait::Kind::NextFixedStep, 0.0f, {}}}; }
detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {{RoutineWait::Kind::Until, 0.0f, std::move(condition)}};
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    auto& state = State();
    auto entry = std::make_unique<RunningRoutine>();
    entry->id = ++state.lastId;
    entry->owner = &owner;
    entry->ownerLife = owner.Life().Watch();
    entry->handle = routine.Release();
    RunningRoutine* raw = entry.get();
    state.routines.push_back(std::move(entry));
    ++state.resuming;
    Resume(*raw);
    --state.resuming;
    const RoutineId id = raw->id;
    Sweep();
    return id;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& entry : State().routines) {
        if (entry->id != id || entry->stopped) continue;
        if (entry->running) {
            entry->stopped = true;
        } else {
            Finish(*entry);
        }
    }
    Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& entry : State().routines) {
        if (entry->owner != &owner || entry->stopped) continue;
        if (entry->running) {
            entry->stopped = true;  // destroyed once it reaches its next wait
        } else {
            Finish(*entry);
        }
    }
    Sweep();
}

void RoutineScheduler::ResumeFixedStep() { ResumeReady(true); }
void RoutineScheduler::ResumeFrame() { ResumeReady(false); }

std::size_t RoutineScheduler::RunningCount() {
    return static_cast<std::size_t>(std::count_if(State().routines.begin(), State().routines.end(),
                                                  [](const auto& entry) { return !entry->stopped; }));
}

std::size_t RoutineScheduler::RunningCount(const Component& owner) {
    return static_cast<std::size_t>(
        std::count_if(State().routines.begin(), State().routines.end(),
                      [&owner](const auto& entry) { return !entry->stopped && entry->owner == &owner; }));
}

void RoutineScheduler::Reset() {
    auto& state = State();
    for (auto& entry : state.routines) {
        if (entry->handle && !entry->running) {
            entry->handle.destroy();
            entry->handle = {};
        }
        entry->stopped = true;
    }
    if (state.resuming == 0) state.routines.clear();
}

}  // namespace engine
