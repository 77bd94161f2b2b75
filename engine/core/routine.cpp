#include "engine/core/routine.h"

#include <algorithm>
#include <exception>
#include <new>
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
    /// Stopped while it ran: finished once it is suspended again.
    bool stopRequested = false;
    bool running = false;
    /// The frame of its last suspension: a routine waiting for the next frame
    /// must not resume in the frame it started waiting in (e.g. one started in Update).
    std::int64_t suspendedFrame = 0;
    /// Waiting for the next physics step (counted, so steps without such routines skip the search).
    bool waitsForStep = false;
    /// The owner's routines that have not finished, in the order they started.
    RunningRoutine* ownerPrevious = nullptr;
    RunningRoutine* ownerNext = nullptr;
};

struct SchedulerState {
    std::vector<std::unique_ptr<RunningRoutine>> routines;
    /// Entries of finished routines, kept for the next ones.
    std::vector<std::unique_ptr<RunningRoutine>> spare;
    RoutineId lastId = 0;
    std::size_t entries = 0;  // made so far, running or spare
    int resuming = 0;
    bool anyStopped = false;
    int waitingForStep = 0;
};

SchedulerState& State() {
    static SchedulerState state;
    return state;
}

std::vector<RunningRoutine*>& ReadyList() {
    static std::vector<RunningRoutine*> ready;
    return ready;
}

// Freed coroutine frames by size, in blocks of kFrameGrain bytes, for the next
// routine of that size: a list threaded through the free blocks themselves, so
// keeping one never allocates. Plain pointers: a frame freed while the program
// ends still finds its list.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kPooledFrameClasses = 32;  // frames up to 2 KiB

struct FreeFrame {
    FreeFrame* next;
};

FreeFrame** FreeFrames() {
    static FreeFrame* lists[kPooledFrameClasses] = {};
    return lists;
}

void Finish(RunningRoutine& entry) {
    if (entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
    if (!entry.stopped) {
        entry.stopped = true;
        State().anyStopped = true;
        if (entry.waitsForStep) --State().waitingForStep;
        entry.waitsForStep = false;
        // Out of its owner's chain; the owner's own end of it only while the owner lives.
        if (entry.ownerPrevious != nullptr) {
            entry.ownerPrevious->ownerNext = entry.ownerNext;
        } else if (!entry.ownerLife.expired()) {
            const_cast<Component*>(entry.owner)->firstRoutine = entry.ownerNext;
        }
        if (entry.ownerNext != nullptr) entry.ownerNext->ownerPrevious = entry.ownerPrevious;
        entry.ownerPrevious = entry.ownerNext = nullptr;
    }
}

// Notes what a routine that just suspended waits for.
void Suspended(RunningRoutine& entry) {
    if (entry.stopped || !entry.handle) return;
    const bool forStep = entry.handle.promise().wait.kind == RoutineWait::Kind::NextFixedStep;
    if (forStep != entry.waitsForStep) State().waitingForStep += forStep ? 1 : -1;
    entry.waitsForStep = forStep;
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
    if (entry.stopRequested || entry.handle.done()) {
        Finish(entry);
    } else {
        Suspended(entry);
    }
}

// Drops finished entries, keeping the order of the rest (routines resume in the order they started).
void Sweep() {
    SchedulerState& state = State();
    if (state.resuming > 0 || !state.anyStopped) return;
    state.anyStopped = false;
    auto& routines = state.routines;
    std::size_t kept = 0;
    for (std::size_t index = 0; index < routines.size(); ++index) {
        if (routines[index]->stopped) {
            state.spare.push_back(std::move(routines[index]));
        } else {
            if (kept != index) routines[kept] = std::move(routines[index]);
            ++kept;
        }
    }
    routines.resize(kept);
}

bool Ready(const RunningRoutine& entry, bool fixedPhase) {
    if (entry.stopped || entry.stopRequested || !entry.handle || entry.running) return false;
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
    if (fixedPhase && state.waitingForStep == 0) return;
    // Take the ready set first, so a routine resumed here is not resumed again
    // in the same phase, and routines started here wait for their own turn.
    // Kept between phases so a steady frame allocates nothing; phases never nest.
    std::vector<RunningRoutine*>& ready = ReadyList();
    ready.clear();
    for (auto& entry : state.routines) {
        if (Ready(*entry, fixedPhase)) ready.push_back(entry.get());
    }
    ++state.resuming;
    // By index: a resumed routine may start others, and the lists grow then (reallocating this one).
    for (std::size_t index = 0; index < ready.size(); ++index) Resume(*ready[index]);
    --state.resuming;
    Sweep();
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t grains = (size + kFrameGrain - 1) / kFrameGrain;
    if (grains == 0 || grains > kPooledFrameClasses) return ::operator new(size);
    FreeFrame*& list = FreeFrames()[grains - 1];
    if (list == nullptr) return ::operator new(grains * kFrameGrain);
    FreeFrame* frame = list;
    list = frame->next;
    return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t grains = (size + kFrameGrain - 1) / kFrameGrain;
    if (grains == 0 || grains > kPooledFrameClasses) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& list = FreeFrames()[grains - 1];
    list = ::new (frame) FreeFrame{list};
}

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
    std::unique_ptr<RunningRoutine> entry;
    if (state.spare.empty()) {
        entry = std::make_unique<RunningRoutine>();
        // Every list an entry can be in grows now, while one is made anyway, never later.
        ++state.entries;
        if (state.spare.capacity() < state.entries) state.spare.reserve(state.entries * 2);
        if (state.routines.capacity() < state.entries) state.routines.reserve(state.entries * 2);
        if (ReadyList().capacity() < state.entries) ReadyList().reserve(state.entries * 2);
    } else {
        entry = std::move(state.spare.back());
        state.spare.pop_back();
        *entry = RunningRoutine{};
    }
    entry->id = ++state.lastId;
    entry->owner = &owner;
    entry->ownerLife = owner.Life().Watch();
    entry->handle = routine.Release();
    // Last in its owner's chain.
    auto* last = static_cast<RunningRoutine*>(owner.firstRoutine);
    while (last != nullptr && last->ownerNext != nullptr) last = last->ownerNext;
    entry->ownerPrevious = last;
    if (last != nullptr) {
        last->ownerNext = entry.get();
    } else {
        owner.firstRoutine = entry.get();
    }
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
            entry->stopRequested = true;
        } else {
            Finish(*entry);
        }
    }
    Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
    // Through the owner's own chain: most components have no routine, a few have one.
    auto* entry = static_cast<RunningRoutine*>(owner.firstRoutine);
    if (entry == nullptr) return;
    while (entry != nullptr) {
        RunningRoutine* next = entry->ownerNext;  // Finish takes the entry out of the chain
        if (!entry->stopRequested) {
            if (entry->running) {
                entry->stopRequested = true;  // destroyed once it reaches its next wait
            } else {
                Finish(*entry);
            }
        }
        entry = next;
    }
    Sweep();
}

void RoutineScheduler::ResumeFixedStep() { ResumeReady(true); }
void RoutineScheduler::ResumeFrame() { ResumeReady(false); }

std::size_t RoutineScheduler::RunningCount() {
    return static_cast<std::size_t>(std::count_if(State().routines.begin(), State().routines.end(),
                                                  [](const auto& entry) { return !entry->stopped && !entry->stopRequested; }));
}

std::size_t RoutineScheduler::RunningCount(const Component& owner) {
    return static_cast<std::size_t>(
        std::count_if(State().routines.begin(), State().routines.end(),
                      [&owner](const auto& entry) {
                          return !entry->stopped && !entry->stopRequested && entry->owner == &owner;
                      }));
}

void RoutineScheduler::Reset() {
    auto& state = State();
    for (auto& entry : state.routines) {
        if (entry->stopped) continue;
        if (entry->running) {
            entry->stopRequested = true;  // finished once it is suspended again
        } else {
            Finish(*entry);
        }
    }
    if (state.resuming == 0) {
        state.routines.clear();
        state.entries = state.spare.size();
    }
}

}  // namespace engine
