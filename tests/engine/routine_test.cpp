/*
 * Tests the coroutines that components start and the scheduler that resumes them: the kinds of
 * wait, stopping from outside and inside, nested starts, exceptions and the owner's destruction.
 * The small coroutines record the frame number at each point they pass in a Trace, and a test runs
 * whole frames and compares the numbers. A started routine runs at once up to its first wait, so
 * one started before any frame leaves its first mark in frame 0. Routines hold bare pointers to
 * Traces and counters in the test's body, so no frame may run after those have gone out of scope.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"
#include "engine/physics/physics2d.h"
#include "test_components.h"

namespace {

using engine::Component;
using engine::FrameLoop;
using engine::GameObject;
using engine::Routine;
using engine::RoutineScheduler;
using engine::Time;
using testing_support::RunFrames;

// Owns routines; can start one from its Update, and counts its fixed steps.
class Owner : public Component {
public:
    // Receives the component itself, so a test can start routines on it without capturing it. It
    // may stay empty, in which case Update does nothing.
    std::function<void(Owner&)> onUpdate;
    int fixedUpdates = 0;
    bool disabled = false;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override { ++fixedUpdates; }
    // Stays true once set, so a test can still see the disabling after the object has been
    // activated again.
    void OnDisable() override { disabled = true; }
};

using FrameNumbers = std::vector<std::int64_t>;

// Marks each point it passes with the frame it passed it in.
struct Trace {
    FrameNumbers frames;
    void Mark() { frames.push_back(Time::frameCount()); }
};

// Has no end of its own, so it runs until it is stopped. It marks before waiting: started before
// the first frame and run for three frames, it leaves 0, 1, 2, 3.
Routine MarkEachFrame(Trace* trace) {
    for (;;) {
        trace->Mark();
        co_await engine::NextFrame();
    }
}

// Leaves one mark when started and one in the next frame, then ends by itself.
Routine MarkAfterNextFrame(Trace* trace) {
    trace->Mark();
    co_await engine::NextFrame();
    trace->Mark();
}

// Takes the wait as a function pointer so that the same routine covers game time and real time.
// The coroutine keeps its own copy of each parameter, but what the Trace pointer refers to still
// belongs to the test.
Routine MarkAfter(engine::detail::WaitAwaiter (*wait)(float), float seconds, Trace* trace) {
    co_await wait(seconds);
    trace->Mark();
}

class Routines : public testing_support::FreshEngine {
protected:
    Owner& NewOwner(const std::string& name = "owner") { return GameObject::Create(name).AddComponent<Owner>(); }
};

// ---- waits ----------------------------------------------------------------------

TEST_F(Routines, WaitSecondsRunsOnGameTimeAndStandsStillWhilePaused) {
    Trace trace;
    NewOwner().StartRoutine(MarkAfter(&engine::WaitSeconds, 0.5f, &trace));
    RunFrames(27);  // 0.45 s
    Time::SetTimeScale(0.0f);
    // Two seconds of real time, four times the whole wait, so a wait that counted real time would
    // end here.
    RunFrames(120);
    EXPECT_TRUE(trace.frames.empty());
    Time::SetTimeScale(1.0f);
    // 0.05 s of the wait is left, or three frames; six allow for rounding without depending on the
    // exact frame.
    RunFrames(6);
    ASSERT_EQ(trace.frames.size(), 1u);
    EXPECT_GE(Time::time(), 0.5f);
    // A routine that has run to its end leaves the scheduler without being stopped.
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

TEST_F(Routines, WaitRealSecondsRunsThroughAPause) {
    Trace trace;
    // Paused before the start, so game time adds nothing: the wait has to end between 0.45 s and
    // 0.55 s of real time.
    Time::SetTimeScale(0.0f);
    NewOwner().StartRoutine(MarkAfter(&engine::WaitRealSeconds, 0.5f, &trace));
    RunFrames(27);
    EXPECT_TRUE(trace.frames.empty());
    RunFrames(6);
    EXPECT_EQ(trace.frames.size(), 1u);
}

TEST_F(Routines, NextFrameResumesInTheFollowingFrameWhereverTheRoutineStarted) {
    Trace outside;
    Trace fromUpdate;
    Owner& owner = NewOwner();
    owner.StartRoutine(MarkAfterNextFrame(&outside));  // before any frame
    // Starting from Update in frame 2 checks that the routine is not resumed later in that same
    // frame, which would give 2, 2 instead of 2, 3.
    owner.onUpdate = [&fromUpdate](Owner& self) {
        if (Time::frameCount() == 2) self.StartRoutine(MarkAfterNextFrame(&fromUpdate));
    };
    RunFrames(4);
    EXPECT_EQ(outside.frames, (FrameNumbers{0, 1}));
    EXPECT_EQ(fromUpdate.frames, (FrameNumbers{2, 3}));
}

// Takes all three samples at the same moment, right after a fixed step, so entries with the same
// index describe the same step.
Routine AfterFixedStep(Owner* owner, GameObject* ball, std::vector<int>* fixedUpdates, std::vector<float>* ballX,
                       std::vector<float>* times) {
    for (;;) {
        co_await engine::NextFixedStep();
        fixedUpdates->push_back(owner->fixedUpdates);
        ballX->push_back(ball->transform().position().x);
        times->push_back(Time::time());
    }
}

TEST_F(Routines, NextFixedStepResumesAfterThePhysicsStepOfThatFrame) {
    GameObject& ball = GameObject::Create("ball");
    auto& body = ball.AddComponent<engine::Rigidbody2D>();
    // With no gravity the body keeps its speed of 1 along x, so each fixed step of 0.02 s moves it
    // by 0.02.
    body.SetGravityScale(0.0f);
    ball.AddComponent<engine::CircleCollider2D>();
    body.SetVelocity({1.0f, 0.0f});
    Owner& owner = NewOwner();
    std::vector<int> fixedUpdates;
    std::vector<float> ballX;
    std::vector<float> times;
    owner.StartRoutine(AfterFixedStep(&owner, &ball, &fixedUpdates, &ballX, &times));

    FrameLoop::RunFrame(0.01f);  // no step this frame
    EXPECT_TRUE(fixedUpdates.empty());
    // The 0.01 s left over from the first frame and these 0.03 s make 0.04 s, enough for two steps
    // of 0.02 s.
    FrameLoop::RunFrame(0.03f);  // two steps
    // The routine resumes between the two steps. If it resumed once for the frame there would be
    // one entry, and if it resumed after both steps the values would read 2, 2.
    EXPECT_EQ(fixedUpdates, (std::vector<int>{1, 2}));
    ASSERT_EQ(ballX.size(), 2u);
    EXPECT_NEAR(ballX[0], 0.02f, 1e-4f);  // the body of that step has already moved
    EXPECT_NEAR(ballX[1], 0.04f, 1e-4f);
    EXPECT_NEAR(times[0], 0.02f, 1e-6f);  // on the fixed clock
    EXPECT_NEAR(times[1], 0.04f, 1e-6f);
}

Routine UntilFlag(const bool* flag, int* tests, Trace* trace) {
    // The lambda copies the two pointers, so it reads the test's current flag on each call and
    // counts its calls in the test's own variable.
    co_await engine::WaitUntil([flag, tests] {
        ++*tests;
        return *flag;
    });
    trace->Mark();
}

TEST_F(Routines, WaitUntilResumesInTheFrameItsConditionHoldsTestingOncePerFrame) {
    bool flag = false;
    int tests = 0;
    Trace trace;
    NewOwner().StartRoutine(UntilFlag(&flag, &tests, &trace));
    RunFrames(5);
    EXPECT_TRUE(trace.frames.empty());
    // One test per frame and none at the start, otherwise the count would be 6.
    EXPECT_EQ(tests, 5);
    flag = true;
    RunFrames(3);
    EXPECT_EQ(trace.frames, (FrameNumbers{6}));
    // Frame 6 finds the flag set and the routine goes on; frames 7 and 8 no longer call the
    // condition.
    EXPECT_EQ(tests, 6);
}

// ---- stopping -------------------------------------------------------------------

TEST_F(Routines, StopAllRoutinesFromOutsideEndsThemForGood) {
    // The three routines cover one that waits for a frame, one that waits for a time, and one of
    // another owner that must not be affected.
    Owner& owner = NewOwner();
    Owner& other = NewOwner("other");
    Trace first;
    Trace second;
    Trace untouched;
    owner.StartRoutine(MarkEachFrame(&first));
    owner.StartRoutine(MarkAfter(&engine::WaitSeconds, 0.1f, &second));
    other.StartRoutine(MarkEachFrame(&untouched));
    RunFrames(1);
    owner.StopAllRoutines();
    EXPECT_EQ(RoutineScheduler::RunningCount(owner), 0u);
    // 20 frames are about 0.33 s, well past the 0.1 s that the stopped wait still had to run.
    RunFrames(20);
    EXPECT_EQ(first.frames.size(), 2u);
    EXPECT_TRUE(second.frames.empty());
    // One mark at the start and one in each of the 21 frames.
    EXPECT_EQ(untouched.frames.size(), 22u);
}

// A running coroutine is not cut off in the middle: the stop takes effect when it next suspends,
// so the second mark is made and the third is not.
Routine StopsItself(Component* self, Trace* trace) {
    co_await engine::NextFrame();
    trace->Mark();
    self->StopAllRoutines();
    trace->Mark();  // runs on to its next wait
    co_await engine::NextFrame();
    trace->Mark();
}

TEST_F(Routines, StopAllRoutinesFromInsideEndsTheRoutineAtItsNextWait) {
    Owner& owner = NewOwner();
    Trace self;
    Trace sibling;
    owner.StartRoutine(StopsItself(&owner, &self));
    // The start order matters: this routine is resumed after the one that stops them all, so it
    // keeps just the mark from its own start.
    owner.StartRoutine(MarkEachFrame(&sibling));
    RunFrames(5);
    EXPECT_EQ(self.frames, (FrameNumbers{1, 1}));
    EXPECT_EQ(sibling.frames.size(), 1u);  // stopped within frame 1, before its turn came
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

Routine StopsItselfAndStartsAnother(Component* self, Trace* trace, Trace* next) {
    co_await engine::NextFrame();
    self->StopAllRoutines();
    // The stop applies to the routines that exist when it is called. This one starts afterwards
    // and lives on, although the routine that starts it is already stopped.
    self->StartRoutine(MarkEachFrame(next));
    co_await engine::NextFrame();
    trace->Mark();
}

TEST_F(Routines, RoutineStoppingItsOwnerCanStillStartAFreshOne) {
    Owner& owner = NewOwner();
    Trace stopped;
    Trace fresh;
    owner.StartRoutine(StopsItselfAndStartsAnother(&owner, &stopped, &fresh));
    RunFrames(4);
    EXPECT_TRUE(stopped.frames.empty());
    // The fresh routine marks frame 1 at once, inside the resume of the stopped one, and is next
    // resumed in frame 2.
    EXPECT_EQ(fresh.frames, (FrameNumbers{1, 2, 3, 4}));
    EXPECT_EQ(RoutineScheduler::RunningCount(owner), 1u);
}

// Deactivating its object stops the routine the way StopAllRoutines does: it runs on to its next
// wait and is not resumed from there.
Routine DeactivatesItsObject(Component* self, Trace* trace) {
    co_await engine::NextFrame();
    self->gameObject().SetActive(false);
    trace->Mark();
    co_await engine::NextFrame();
    trace->Mark();
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectEndsQuietly) {
    Owner& owner = NewOwner();
    Trace trace;
    owner.StartRoutine(DeactivatesItsObject(&owner, &trace));
    RunFrames(3);
    // Activating the object again must not revive the routine, since deactivation ends routines
    // instead of pausing them. The further three frames would show a late mark.
    owner.gameObject().SetActive(true);
    RunFrames(3);
    EXPECT_EQ(trace.frames, (FrameNumbers{1}));
    EXPECT_TRUE(owner.disabled);
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

// The inner routine runs up to its first wait between the two outer marks, so starting it does not
// suspend the outer one.
Routine StartsAnother(Component* self, Trace* outer, Trace* inner) {
    outer->Mark();
    self->StartRoutine(MarkAfterNextFrame(inner));
    outer->Mark();
    co_await engine::NextFrame();
    outer->Mark();
}

TEST_F(Routines, RoutineCanStartAnotherOfTheSameComponent) {
    Owner& owner = NewOwner();
    Trace outer;
    Trace inner;
    owner.onUpdate = [&](Owner& self) {
        // The frame check starts the pair once; without it each Update would start another.
        if (Time::frameCount() == 1) self.StartRoutine(StartsAnother(&self, &outer, &inner));
    };
    RunFrames(1);
    EXPECT_EQ(outer.frames, (FrameNumbers{1, 1}));
    EXPECT_EQ(inner.frames, (FrameNumbers{1}));  // ran to its first wait at once
    EXPECT_EQ(RoutineScheduler::RunningCount(owner), 2u);
    // In frame 2 both routines resume and end; frame 3 shows that nothing follows.
    RunFrames(2);
    EXPECT_EQ(outer.frames, (FrameNumbers{1, 1, 2}));
    EXPECT_EQ(inner.frames, (FrameNumbers{1, 2}));
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

Routine StartsManyAfterAFrame(Owner* owner, Trace* trace, Trace* started, int count) {
    co_await engine::NextFrame();
    trace->Mark();
    for (int index = 0; index < count; ++index) owner->StartRoutine(MarkAfterNextFrame(started));
}

// A volley's speed-up starts a routine from inside one; when that makes the routine lists grow, the
// routines still to resume in the same frame must all be resumed, from lists that are still there.
TEST_F(Routines, RoutinesStartedWhileOthersResumeLeaveTheRestOfTheFrameToRun) {
    Owner& owner = NewOwner();
    Trace starter;
    Trace spawned;
    std::vector<Trace> others(4);
    // Started first, so it resumes before the four others in frame 1 and adds 200 routines while
    // those are still waiting for their turn.
    owner.StartRoutine(StartsManyAfterAFrame(&owner, &starter, &spawned, 200));
    for (Trace& other : others) owner.StartRoutine(MarkAfterNextFrame(&other));
    RunFrames(1);
    EXPECT_EQ(starter.frames, (FrameNumbers{1}));
    for (const Trace& other : others) EXPECT_EQ(other.frames, (FrameNumbers{0, 1}));
    // The parentheses make a vector of 200 elements with the value 1; braces would make the two
    // numbers 200 and 1.
    EXPECT_EQ(spawned.frames, FrameNumbers(200, 1));  // each ran to its first wait at once
}

TEST_F(Routines, RunningCountFollowsStartsStopsAndEndsPerOwner) {
    Owner& first = NewOwner("first");
    Owner& second = NewOwner("second");
    Trace trace;
    // The id lets StopRoutine end this one routine. The marks are not compared here, so all three
    // routines can share a Trace.
    const engine::RoutineId forever = first.StartRoutine(MarkEachFrame(&trace));
    first.StartRoutine(MarkAfterNextFrame(&trace));
    second.StartRoutine(MarkEachFrame(&trace));
    EXPECT_EQ(RoutineScheduler::RunningCount(), 3u);
    EXPECT_EQ(RoutineScheduler::RunningCount(first), 2u);

    RunFrames(1);  // the one-frame routine ends
    EXPECT_EQ(RoutineScheduler::RunningCount(first), 1u);
    first.StopRoutine(forever);
    EXPECT_EQ(RoutineScheduler::RunningCount(first), 0u);
    EXPECT_EQ(RoutineScheduler::RunningCount(second), 1u);
    EXPECT_EQ(RoutineScheduler::RunningCount(), 1u);
}

// Throws after a wait, so the exception arises while the scheduler is resuming routines and not
// inside StartRoutine.
Routine ThrowsAfterAFrame(Trace* trace) {
    trace->Mark();
    co_await engine::NextFrame();
    throw std::runtime_error("the board went missing");
}

TEST_F(Routines, ARoutineThatThrowsIsLoggedAndEndsWhileTheOthersRunOn) {
    engine::log::SetQuiet(true);
    engine::log::Clear();
    Owner& owner = NewOwner();
    Trace thrower;
    Trace sibling;
    owner.StartRoutine(ThrowsAfterAFrame(&thrower));
    // Started second, so it is resumed after the throwing routine; its mark for frame 1 shows that
    // the exception did not cut the frame's remaining resumes short.
    owner.StartRoutine(MarkEachFrame(&sibling));
    RunFrames(3);
    const auto& lines = engine::log::Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("routine failed: the board went missing") != std::string::npos;
                            }),
              1)
        << "the failure is logged once, with what went wrong";
    EXPECT_EQ(thrower.frames, (FrameNumbers{0}));
    EXPECT_EQ(sibling.frames, (FrameNumbers{0, 1, 2, 3}));
    EXPECT_EQ(RoutineScheduler::RunningCount(owner), 1u) << "only the sibling still runs";
}

TEST_F(Routines, DestroyingTheOwnerEndsItsRoutines) {
    Owner& owner = NewOwner();
    Trace trace;
    owner.StartRoutine(MarkEachFrame(&trace));
    // Destruction is put off to the end of the next frame, so the routine is resumed once more
    // before it ends with its owner.
    engine::Destroy(owner.gameObject());
    RunFrames(4);
    EXPECT_EQ(trace.frames, (FrameNumbers{0, 1}));  // still alive until the end of frame 1
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
}

}  // namespace
