/*
 * Pins down the order in which hooks run, the arithmetic of game time and the results of
 * transforms, events, tweens, random draws and text loading. Hook tests build a small hierarchy,
 * step the loop by frames of known length and compare the log with an exact list; Take hands over
 * the entries so far and leaves the log empty, so each check sees just what happened since the
 * last one. Most of the engine is reached through static calls, so state such as the time scale,
 * the random seed and the data folder is shared, and the order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/frame_loop.h"
#include "test_components.h"

namespace {

using engine::Component;
using engine::FrameLoop;
using engine::GameObject;
using engine::Routine;
using engine::RoutineScheduler;
using engine::Time;
using engine::Vec3;
using testing_support::Hooks;
using testing_support::kFrame;
using testing_support::Log;
using testing_support::OnUpdate;
using testing_support::RunFrames;

// Counts before its first wait, so a routine that begins at once shows one more than the frames
// run since. It never returns by itself, and the counter must outlive it because the coroutine
// keeps just the pointer.
Routine CountFrames(int* counter) {
    for (;;) {
        ++*counter;
        co_await engine::NextFrame();
    }
}

using EngineFixture = testing_support::HookLogTest;

using CoreActivity = EngineFixture;
using CoreLifecycle = EngineFixture;
using CoreTransform = EngineFixture;
using LoopTime = EngineFixture;
using TweenRun = EngineFixture;

// ---- activity in the hierarchy ------------------------------------------------

TEST_F(CoreActivity, ChildIsInactiveInTheHierarchyWhileAnAncestorIsInactive) {
    GameObject& root = GameObject::Create("root");
    GameObject& child = GameObject::Create("child", &root);
    GameObject& grandchild = GameObject::Create("grandchild", &child);

    // Only the root's own flag changes here. The child still reports activeSelf as true, and its
    // effective state comes from its ancestors, two levels up in the grandchild's case.
    root.SetActive(false);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(grandchild.activeInHierarchy());

    root.SetActive(true);
    EXPECT_TRUE(grandchild.activeInHierarchy());
}

// The steps form one running story: each starts from the state the previous one left, so they
// cannot be reordered or dropped singly. A hook is expected only when an object's effective
// activity flips, not whenever a flag is written.
TEST_F(CoreActivity, EnableAndDisableRunExactlyWhenHierarchyActivityChangesForTheWholeSubtree) {
    GameObject& parent = WithHooks("P");
    GameObject& child = WithHooks("C", &parent);
    WithHooks("G", &child);
    GameObject& inactiveRoot = GameObject::Create("off");
    // Switched off before anything is moved under it, so that reparenting alone can turn a subtree
    // off.
    inactiveRoot.SetActive(false);
    // Drops the Awake and OnEnable entries that creating the three objects has already logged.
    Take();

    struct Step {
        const char* what;
        std::function<void()> act;
        Log expected;
    };
    // For example, switching the root off in the second step logs P alone, since C and G went off
    // in the first. Switching the middle on in the third logs nothing because the root is still
    // off, and the fourth then wakes all three, parent before child.
    const std::vector<Step> steps = {
        {"switching the middle off", [&] { child.SetActive(false); }, {"C:OnDisable", "G:OnDisable"}},
        {"switching the root off", [&] { parent.SetActive(false); }, {"P:OnDisable"}},
        {"switching the middle on under an inactive root", [&] { child.SetActive(true); }, {}},
        {"switching the root on", [&] { parent.SetActive(true); }, {"P:OnEnable", "C:OnEnable", "G:OnEnable"}},
        {"switching an active object on again", [&] { parent.SetActive(true); }, {}},
        {"moving the middle under an inactive root", [&] { child.SetParent(&inactiveRoot); },
         {"C:OnDisable", "G:OnDisable"}},
        {"moving it back", [&] { child.SetParent(&parent); }, {"C:OnEnable", "G:OnEnable"}},
        {"disabling one component", [&] { child.GetComponent<Hooks>()->SetEnabled(false); }, {"C:OnDisable"}},
        {"toggling the root with that component disabled",
         [&] {
             // C's component was disabled in the step before and its own flag outlasts the toggle,
             // so P and G are logged twice each and C not at all.
             parent.SetActive(false);
             parent.SetActive(true);
         },
         {"P:OnDisable", "G:OnDisable", "P:OnEnable", "G:OnEnable"}},
    };
    for (const Step& step : steps) {
        step.act();
        // Take also empties the log, so a surplus entry is blamed on the step that caused it and
        // does not spill into the next.
        EXPECT_EQ(Take(), step.expected) << step.what;
    }
}

// Awake and OnEnable run inside the adding call itself, with no frame in between. Start is absent
// from the log because it waits for the loop.
TEST_F(CoreActivity, ComponentAddedToAnActiveObjectIsAwokenAndEnabledAtOnce) {
    GameObject& object = GameObject::Create("object");
    auto& hooks = AddHooks(object, "A");
    EXPECT_EQ(Take(), (Log{"A:Awake", "A:OnEnable"}));
    EXPECT_TRUE(hooks.awoken);
    EXPECT_TRUE(hooks.isActiveAndEnabled());
}

TEST_F(CoreActivity, AwakeRunsOnceBeforeTheFirstOnEnableWhenTheObjectFirstBecomesActive) {
    GameObject& parent = GameObject::Create("parent");
    // The parent goes off before the child exists, so the child is never active in the hierarchy
    // until line by line the parent is switched on again.
    parent.SetActive(false);
    GameObject& child = GameObject::Create("child", &parent);
    AddHooks(child, "C");
    EXPECT_EQ(Take(), Log{});

    parent.SetActive(true);
    EXPECT_EQ(Take(), (Log{"C:Awake", "C:OnEnable"}));

    // Awake belongs to the first activation alone; a second round trip yields just the disable and
    // enable pair.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Log{"C:OnDisable", "C:OnEnable"}));
}

// Stopping is final: reactivating the object does not resume a routine, so code that needs it
// again must start it again.
TEST_F(CoreActivity, DeactivationStopsTheRoutinesOfTheWholeSubtreeForGood) {
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", &parent);
    int parentFrames = 0;
    int childFrames = 0;
    auto& parentOwner = parent.AddComponent<OnUpdate>();
    auto& childOwner = child.AddComponent<OnUpdate>();
    parentOwner.StartRoutine(CountFrames(&parentFrames));
    childOwner.StartRoutine(CountFrames(&childFrames));
    RunFrames(2);
    // Three counts after two frames: one made when the routine was started and one for each frame.
    ASSERT_EQ(parentFrames, 3);
    ASSERT_EQ(childFrames, 3);

    parent.SetActive(false);
    // Checked before any frame runs, which shows that the routines end during SetActive and not at
    // the scheduler's next turn.
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0u);
    RunFrames(2);
    parent.SetActive(true);
    RunFrames(2);
    EXPECT_EQ(parentFrames, 3);
    EXPECT_EQ(childFrames, 3);
}

// ---- Start --------------------------------------------------------------------

TEST_F(CoreLifecycle, StartRunsOnceBeforeTheFirstFixedUpdateAndUpdate) {
    WithHooks("A");
    // Awake and OnEnable were logged on creation; what remains to be seen is the frame's own work.
    Take();
    FrameLoop::RunFrame(0.02f);  // exactly one fixed step
    EXPECT_EQ(Take(), (Log{"A:Start", "A:FixedUpdate", "A:Update"}));
    FrameLoop::RunFrame(0.02f);
    EXPECT_EQ(Take(), (Log{"A:FixedUpdate", "A:Update"}));
}

TEST_F(CoreLifecycle, ComponentAddedDuringUpdateGetsStartBeforeItsFirstUpdate) {
    GameObject& spawner = GameObject::Create("spawner");
    GameObject& later = GameObject::Create("later");  // visited after the spawner in the same frame
    // The action is assigned after the component was added, which is early enough because Update
    // is first called by RunFrames.
    spawner.AddComponent<OnUpdate>().action = [&] {
        // Adds the hooks once. Without this check the second frame would add another pair and log
        // their Start entries too.
        if (spawner.GetComponent<Hooks>() != nullptr) return;
        AddHooks(spawner, "own");
        // This object comes later in the same Update pass, so the loop could reach the new
        // component before it has started; that is the case the order check below guards.
        AddHooks(later, "other");
    };
    RunFrames(2);
    // An entry that is not found gets the log's size as its position, so the ASSERT_LT below
    // proves that Start was logged before its place is compared.
    auto position = [this](const std::string& entry) { return std::find(log.begin(), log.end(), entry) - log.begin(); };
    for (const std::string name : {"own", "other"}) {
        ASSERT_LT(position(name + ":Start"), std::ssize(log)) << name;
        EXPECT_LT(position(name + ":Start"), position(name + ":Update")) << name;
    }
}

// Runs whatever a test assigns to action as its Start. Assigning after AddComponent works because
// Start waits for the loop's next pass; an empty action is skipped, since calling an empty
// std::function throws.
class OnStart : public Component {
public:
    std::function<void()> action;
    void Start() override {
        if (action) action();
    }
};

// A Start that wakes an object later in the order starts it in the same pass, before the step's
// FixedUpdate; one it wakes earlier in the order waits for the pass before Update.
TEST_F(CoreLifecycle, AStartThatWakesOtherObjectsStartsThemInTheOrderOfThePass) {
    GameObject& earlier = GameObject::Create("earlier");
    // Off before the hooks are added, so Awake and OnEnable are held back until the waker switches
    // the object on. The same goes for the later object.
    earlier.SetActive(false);
    AddHooks(earlier, "earlier");
    GameObject& waker = GameObject::Create("waker");
    GameObject& later = GameObject::Create("later");
    later.SetActive(false);
    AddHooks(later, "later");
    WithHooks("last");
    waker.AddComponent<OnStart>().action = [&] {
        earlier.SetActive(true);
        later.SetActive(true);
    };
    Take();
    // One fixed step gives two start passes in this frame, one before FixedUpdate and one before
    // Update. The first has already gone past the earlier object when the waker runs, so that
    // object gets its Start from the second pass and misses this frame's FixedUpdate, yet still
    // gets its Update.
    FrameLoop::RunFrame(0.02f);
    EXPECT_EQ(Take(), (Log{"earlier:Awake", "earlier:OnEnable", "later:Awake", "later:OnEnable", "later:Start",
                           "last:Start", "later:FixedUpdate", "last:FixedUpdate", "earlier:Start", "earlier:Update",
                           "later:Update", "last:Update"}));
}

// The loop visits only objects with a LateUpdate of their own, so one added mid-game must join it.
class LateHook : public Component {
public:
    // Keeps a reference to the log, so the log must outlive the component; the tests pass the
    // fixture's own.
    explicit LateHook(Log& log) : log_(log) {}
    void Update() override { log_.push_back("Update"); }
    void LateUpdate() override { log_.push_back("LateUpdate"); }

private:
    Log& log_;
};

// Has no Update, so an object holding it can be reached for LateUpdate only through that hook, not
// as a side effect of being visited for another.
class OnlyLateUpdate : public Component {
public:
    explicit OnlyLateUpdate(Log& log) : log_(log) {}
    void LateUpdate() override { log_.push_back("late only"); }

private:
    Log& log_;
};

TEST_F(CoreLifecycle, LateUpdateRunsAfterUpdateForComponentsAddedBeforeAndDuringTheGame) {
    GameObject& early = GameObject::Create("early");
    early.AddComponent<LateHook>(log);
    FrameLoop::RunFrame(0.02f);
    EXPECT_EQ(Take(), (Log{"Update", "LateUpdate"}));

    GameObject& later = GameObject::Create("later");
    // Added after a frame has run, when the loop has already had the chance to settle which
    // objects it visits for LateUpdate.
    OnlyLateUpdate& added = later.AddComponent<OnlyLateUpdate>(log);
    FrameLoop::RunFrame(0.02f);
    EXPECT_EQ(Take(), (Log{"Update", "LateUpdate", "late only"}));

    // Two ways of going silent are tried together: disabling the component on one object and
    // deactivating the whole of the other.
    added.SetEnabled(false);
    early.SetActive(false);
    FrameLoop::RunFrame(0.02f);
    EXPECT_EQ(Take(), Log{});
}

// Writes "<name>:<hook>" for the three per-frame hooks; a Plain sits between such components.
class FrameHooks : public Component {
public:
    // The name is taken by value and moved in, so callers may pass a literal; the log is held by
    // reference and must outlive the component.
    FrameHooks(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void FixedUpdate() override { log_.push_back(name_ + ":FixedUpdate"); }
    void Update() override { log_.push_back(name_ + ":Update"); }
    void LateUpdate() override { log_.push_back(name_ + ":LateUpdate"); }

private:
    Log& log_;
    std::string name_;
};

// Overrides no hook. Placed between components that do, it checks that skipping it neither shifts
// nor hides its neighbours.
class Plain : public Component {};

// Lets a test run code in the middle of a FixedUpdate pass. Until action is assigned the hook does
// nothing, so an ordinary frame can run first.
class OnFixedUpdate : public Component {
public:
    std::function<void()> action;
    void FixedUpdate() override {
        if (action) action();
    }
};

// Each hook finishes for all objects before the next hook begins, so the expected log is three
// blocks with the same order of names in each.
TEST_F(CoreLifecycle, EachHookRunsPersistentSceneFirstThenInCreationOrderAndComponentOrder) {
    GameObject& first = GameObject::Create("first");
    first.AddComponent<Plain>();
    first.AddComponent<FrameHooks>(log, "first.1");
    first.AddComponent<Plain>();
    first.AddComponent<FrameHooks>(log, "first.2");
    GameObject& kept = GameObject::Create("kept");  // made after, but lives in the persistent scene
    kept.AddComponent<Plain>();
    kept.AddComponent<FrameHooks>(log, "kept");
    // Moves the object ahead of "first" although it was created after it: the persistent scene is
    // visited before the others.
    engine::DontDestroyOnLoad(kept);
    GameObject::Create("last").AddComponent<FrameHooks>(log, "last");
    FrameLoop::RunFrame(0.02f);
    EXPECT_EQ(Take(), (Log{"kept:FixedUpdate", "first.1:FixedUpdate", "first.2:FixedUpdate", "last:FixedUpdate",
                           "kept:Update", "first.1:Update", "first.2:Update", "last:Update",
                           "kept:LateUpdate", "first.1:LateUpdate", "first.2:LateUpdate", "last:LateUpdate"}));
}

// What a hook changes counts from the next call on: a component or object it switches off is not
// called, and a component it adds waits for its Start.
TEST_F(CoreLifecycle, AHookThatSwitchesThingsOffOrAddsAComponentIsHeededAtTheNextCall) {
    GameObject& actor = GameObject::Create("actor");
    auto& action = actor.AddComponent<OnFixedUpdate>();
    actor.AddComponent<Plain>();
    AddHooks(actor, "actor.after");
    GameObject& other = GameObject::Create("other");
    Hooks& switchedOff = AddHooks(other, "other.1");
    other.AddComponent<Plain>();
    AddHooks(other, "other.2");
    // The action is still empty in this frame. It lets the existing hooks have their Start, so the
    // frame under test shows a Start for the added component alone.
    FrameLoop::RunFrame(0.02f);
    Take();
    bool done = false;
    action.action = [&] {
        // std::exchange returns the old value while setting the flag, so the changes are made on
        // the first call and later calls leave at once.
        if (std::exchange(done, true)) return;
        actor.SetActive(false);
        switchedOff.SetEnabled(false);
        AddHooks(other, "other.added");
    };
    // The actor's second component and other.1 come later in the same pass and are skipped because
    // they are already off. The added component is awoken and enabled within the call but gets no
    // FixedUpdate; its Start comes before Update, in which it then takes part.
    FrameLoop::RunFrame(0.02f);
    EXPECT_EQ(Take(), (Log{"actor.after:OnDisable", "other.1:OnDisable", "other.added:Awake", "other.added:OnEnable",
                           "other.2:FixedUpdate", "other.added:Start", "other.2:Update", "other.added:Update"}));
}

// ---- Transform ----------------------------------------------------------------

void SetLocalPose(GameObject& object, Vec3 position, float angleZ, Vec3 scale) {
    // Everything set here is relative to the parent; the angle is in degrees and turns about z.
    object.transform().SetLocalPosition(position);
    object.transform().SetLocalEulerAngles({0.0f, 0.0f, angleZ});
    object.transform().SetLocalScale(scale);
}

// A local point is scaled, then rotated, then moved, one parent at a time from the inside out. For
// the grandchild, (0, 1) is scaled to (0, 3), turned to (-3, 0) and moved to (-2, 0) by the child;
// the root scales that to (-4, 0), turns it to (0, -4) and moves it to (10, -4).
TEST_F(CoreTransform, WorldPositionFollowsAParentChainWithScaleAndRotation) {
    GameObject& root = GameObject::Create("root");
    SetLocalPose(root, {10.0f, 0.0f}, 90.0f, {2.0f, 2.0f, 1.0f});
    GameObject& child = GameObject::Create("child", &root);
    SetLocalPose(child, {1.0f, 0.0f}, 90.0f, {1.0f, 3.0f, 1.0f});
    GameObject& grandchild = GameObject::Create("grandchild", &child);
    grandchild.transform().SetLocalPosition({0.0f, 1.0f});

    // (1, 0) doubled by the root is (2, 0), turned by 90 degrees (0, 2), and moved by (10, 0)
    // gives (10, 2). Angles add up to 180 and scales multiply to (2, 6, 1).
    EXPECT_EQ(child.transform().position(), Vec3(10.0f, 2.0f));
    EXPECT_FLOAT_EQ(child.transform().rotationZ(), 180.0f);
    EXPECT_EQ(child.transform().lossyScale(), Vec3(2.0f, 6.0f, 1.0f));
    const Vec3 world = grandchild.transform().position();
    EXPECT_NEAR(world.x, 10.0f, 1e-4f);
    EXPECT_NEAR(world.y, -4.0f, 1e-4f);

    // The grandchild was read just before, so a world position remembered from that read would
    // show up here as a stale 10.
    root.transform().SetLocalPosition({0.0f, 0.0f});
    EXPECT_NEAR(grandchild.transform().position().x, 0.0f, 1e-4f);  // moving a parent moves the chain
}

// The parent's steps are undone in reverse: (10, 4) less (10, 0) is (0, 4), turned back by 90
// degrees it is (4, 0), and halved it is (2, 0). Reading the world position afterwards closes the
// circle.
TEST_F(CoreTransform, SetPositionUnderARotatedScaledParentDerivesTheLocalPosition) {
    GameObject& parent = GameObject::Create("parent");
    SetLocalPose(parent, {10.0f, 0.0f}, 90.0f, {2.0f, 2.0f, 1.0f});
    GameObject& child = GameObject::Create("child", &parent);

    child.transform().SetPosition({10.0f, 4.0f});
    const Vec3 local = child.transform().localPosition();
    EXPECT_NEAR(local.x, 2.0f, 1e-4f);
    EXPECT_NEAR(local.y, 0.0f, 1e-4f);
    const Vec3 world = child.transform().position();
    EXPECT_NEAR(world.x, 10.0f, 1e-4f);
    EXPECT_NEAR(world.y, 4.0f, 1e-4f);
}

TEST_F(CoreTransform, SetParentKeepsTheWorldPositionOrTheLocalOneWhenAsked) {
    GameObject& parent = GameObject::Create("parent");
    SetLocalPose(parent, {10.0f, 0.0f}, 90.0f, {2.0f, 2.0f, 1.0f});

    GameObject& kept = GameObject::Create("kept");
    kept.transform().SetLocalPosition({3.0f, 4.0f});
    // Keeping the world position is the default, so the local one is recomputed: (3, 4) less (10,
    // 0) is (-7, 4), turned back it is (4, 7), and halved (2, 3.5).
    kept.SetParent(&parent);
    EXPECT_NEAR(kept.transform().position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(kept.transform().position().y, 4.0f, 1e-4f);
    EXPECT_NEAR(kept.transform().localPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(kept.transform().localPosition().y, 3.5f, 1e-4f);

    // A null parent makes the object a root again. The world position must survive this too, and
    // the old parent must drop it from its children.
    kept.SetParent(nullptr);
    EXPECT_NEAR(kept.transform().position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(kept.transform().position().y, 4.0f, 1e-4f);
    EXPECT_EQ(kept.parent(), nullptr);
    EXPECT_TRUE(parent.children().empty());

    GameObject& moved = GameObject::Create("moved");
    moved.transform().SetLocalPosition({1.0f, 0.0f});
    // With false the local position stays (1, 0) and the object jumps in the world, to (10, 2)
    // under this parent.
    moved.SetParent(&parent, false);
    EXPECT_EQ(moved.transform().localPosition(), Vec3(1.0f, 0.0f));
    EXPECT_NEAR(moved.transform().position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(moved.transform().position().y, 2.0f, 1e-4f);
}

// ---- time and the fixed steps ---------------------------------------------------

class StepCounter : public Component {
public:
    int steps = 0;
    std::vector<float> times;       // Time::time() seen inside each FixedUpdate
    std::vector<float> fixedTimes;  // Time::fixedTime() seen there
    std::vector<float> deltas;
    // Samples the clock from inside the step, because Time answers differently there than between
    // frames.
    void FixedUpdate() override {
        ++steps;
        times.push_back(Time::time());
        fixedTimes.push_back(Time::fixedTime());
        deltas.push_back(Time::deltaTime());
    }
};

// Sixty frames make one real second, so scales 1, 0.5 and 2 give 1, 0.5 and 2 seconds of game
// time, and at 0.02 s a step 50, 25 and 100 steps. The step length stays the same; the scale
// changes how many steps fit.
TEST_F(LoopTime, FixedStepsAccumulateFromScaledFrameTime) {
    struct Case {
        float timeScale;
        int expectedSteps;
    };
    for (const Case& test : {Case{1.0f, 50}, Case{0.5f, 25}, Case{2.0f, 100}}) {
        // Each case expects a clock that starts at zero. Carried over from the first case, the
        // second would end at 1.5 instead of 0.5.
        FrameLoop::ResetAll();
        Time::SetTimeScale(test.timeScale);
        auto& counter = GameObject::Create("counter").AddComponent<StepCounter>();
        RunFrames(60);
        EXPECT_EQ(counter.steps, test.expectedSteps) << "time scale " << test.timeScale;
        EXPECT_NEAR(Time::time(), test.timeScale, 1e-4f);
        EXPECT_NEAR(Time::fixedTime(), 0.02f * static_cast<float>(test.expectedSteps), 1e-4f);
    }
}

TEST_F(LoopTime, AFrameRunsAtMostEightFixedStepsAndDropsTheBacklog) {
    auto& counter = GameObject::Create("counter").AddComponent<StepCounter>();
    // Half a second is worth 25 steps of 0.02 s; 8 are run and the other 17 are given up.
    FrameLoop::RunFrame(0.5f);
    EXPECT_EQ(counter.steps, FrameLoop::kMaxFixedStepsPerFrame);
    // A normal frame is shorter than one step, so any step counted here could come only from a
    // backlog that was kept.
    FrameLoop::RunFrame(kFrame);
    EXPECT_EQ(counter.steps, FrameLoop::kMaxFixedStepsPerFrame);  // no catching up on the 17 steps missed
}

TEST_F(LoopTime, TimeScaleZeroFreezesGameTimeAndFixedStepsButNotUnscaledTime) {
    auto& counter = GameObject::Create("counter").AddComponent<StepCounter>();
    RunFrames(30);
    const float frozenTime = Time::time();
    const int frozenSteps = counter.steps;
    // The real clock is compared as a difference, since it has also advanced during the 30 frames
    // already run.
    const float realBefore = Time::realtimeSinceStartup();

    Time::SetTimeScale(0.0f);
    RunFrames(60);
    EXPECT_FLOAT_EQ(Time::time(), frozenTime);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(counter.steps, frozenSteps);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), kFrame);
    EXPECT_NEAR(Time::realtimeSinceStartup() - realBefore, 1.0f, 1e-4f);

    Time::SetTimeScale(1.0f);
    // Half a second after the pause, game time is half a second on from where it froze: the paused
    // second is not made up.
    RunFrames(30);
    EXPECT_NEAR(Time::time(), frozenTime + 0.5f, 1e-4f);
    EXPECT_GT(counter.steps, frozenSteps);
}

TEST_F(LoopTime, TimeInsideFixedUpdateIsTheFixedClock) {
    auto& counter = GameObject::Create("counter").AddComponent<StepCounter>();
    RunFrames(10);
    // Ten frames are about 0.167 s, which holds 8 whole steps of 0.02 s. An ASSERT, because the
    // loop below indexes the recorded values by this count.
    ASSERT_EQ(counter.steps, 8);
    for (int step = 0; step < counter.steps; ++step) {
        // Step 0 is expected to see 0.02 and step 7 to see 0.16: the fixed clock moves on before
        // FixedUpdate is called, not after it.
        const auto index = static_cast<std::size_t>(step);
        EXPECT_FLOAT_EQ(counter.times[index], counter.fixedTimes[index]);
        EXPECT_NEAR(counter.times[index], 0.02f * static_cast<float>(step + 1), 1e-5f);
        EXPECT_FLOAT_EQ(counter.deltas[index], 0.02f);
    }
    EXPECT_NEAR(Time::time(), 10.0f * kFrame, 1e-5f);  // outside the step, frame time again
    EXPECT_FLOAT_EQ(Time::deltaTime(), kFrame);
}

// ---- Event --------------------------------------------------------------------

TEST(EventRaise, ListenersRunInTheOrderTheyWereAddedAndAnEmptyRaiseDoesNothing) {
    engine::Event<int> event;
    // Nothing is listening yet; the raise must simply return.
    event.Raise(1);
    EXPECT_FALSE(event.HasListeners());

    std::vector<std::string> calls;
    event.Add([&](int value) { calls.push_back("a" + std::to_string(value)); });
    event.Add([&](int value) { calls.push_back("b" + std::to_string(value)); });
    event.Add([&](int value) { calls.push_back("c" + std::to_string(value)); });
    event.Raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7", "c7"}));
    EXPECT_EQ(event.ListenerCount(), 3u);
}

// A removal takes effect within the raise that is under way: when listener 0 removes 2, the first
// raise ends as 0, 1. Removing an earlier or the current listener must not make the raise skip the
// one after it.
TEST(EventRaise, ListenerRemovedDuringARaiseIsNotCalledAfterwards) {
    struct Case {
        const char* what;
        int remover;  // listener that removes during the first raise
        int removed;
        std::vector<int> firstRaise;
        std::vector<int> secondRaise;
    };
    const std::vector<Case> cases = {
        {"removing itself", 1, 1, {0, 1, 2}, {0, 2}},
        {"removing a later one", 0, 2, {0, 1}, {0, 1}},
        {"removing an earlier one", 2, 0, {0, 1, 2}, {1, 2}},
    };
    for (const Case& test : cases) {
        engine::Event<> event;
        std::vector<int> calls;
        // Sized in advance because the listeners refer to these slots by reference, and a listener
        // may need a token stored after its own lambda was made.
        std::vector<engine::EventToken> tokens(3);
        bool removing = true;
        for (int listener = 0; listener < 3; ++listener) {
            // The listener number is captured by value since the loop variable changes and is gone
            // by the time of the raise; the rest lives until the end of the case.
            tokens[static_cast<std::size_t>(listener)] = event.Add([&, listener] {
                calls.push_back(listener);
                if (removing && listener == test.remover) event.Remove(tokens[static_cast<std::size_t>(test.removed)]);
            });
        }
        event.Raise();
        EXPECT_EQ(calls, test.firstRaise) << test.what;
        // The second raise looks at the list the first one left behind, so it must not call Remove
        // again with a token already used.
        removing = false;
        calls.clear();
        event.Raise();
        EXPECT_EQ(calls, test.secondRaise) << test.what;
        EXPECT_EQ(event.ListenerCount(), 2u) << test.what;
    }
}

TEST(EventRaise, ListenerAddedDuringARaiseWaitsForTheNextRaise) {
    engine::Event<> event;
    std::vector<std::string> calls;
    bool added = false;
    event.Add([&] {
        calls.push_back("first");
        // Without this flag the second raise would add one more listener, and so would every raise
        // after it.
        if (!added) {
            added = true;
            event.Add([&] { calls.push_back("late"); });
        }
    });
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
}

// ---- tweens -------------------------------------------------------------------

TEST_F(TweenRun, DelayedCallFiresOnceAfterItsDelayInGameTime) {
    int calls = 0;
    // Due at 0.5 s. The frames stop at 0.45 s and go on to 0.55 s, so the checks keep clear of the
    // exact moment, where float rounding could decide.
    engine::Tweens::DelayedCall(0.5f, [&] { ++calls; });
    RunFrames(27);  // 0.45 s
    EXPECT_EQ(calls, 0);
    Time::SetTimeScale(0.0f);
    // Two seconds of real frames pass here; a delay counted in unscaled time would have fired.
    RunFrames(120);
    EXPECT_EQ(calls, 0);
    Time::SetTimeScale(1.0f);
    RunFrames(6);  // 0.55 s of game time
    EXPECT_EQ(calls, 1);
    RunFrames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0u);
}

TEST_F(TweenRun, UnscaledDelayedCallRunsThroughAPause) {
    int calls = 0;
    Time::SetTimeScale(0.0f);
    // The last argument selects unscaled time, so the same 27 and 6 frames bring the call to 0.45
    // s and 0.55 s although game time stands still.
    engine::Tweens::DelayedCall(0.5f, [&] { ++calls; }, true);
    RunFrames(27);
    EXPECT_EQ(calls, 0);
    RunFrames(6);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenRun, ScaleAndLocalMoveReachTheirTargetAndCompleteOnce) {
    GameObject& object = GameObject::Create("object");
    object.transform().SetLocalPosition({1.0f, 1.0f});
    int moveDone = 0;
    int scaleDone = 0;
    engine::TweenOptions linear;
    linear.ease = engine::Ease::Linear;
    linear.onComplete = [&] { ++moveDone; };
    // Both tweens run on one object at once and must not disturb each other, as one writes the
    // position and the other the scale.
    engine::Tweens::LocalMove(object, {3.0f, -1.0f, 0.0f}, 1.0f, linear);
    engine::TweenOptions overshooting;
    // This curve runs past its target and comes back, so the exact comparison at the end shows
    // that the last value is the target itself and not a sample of the curve.
    overshooting.ease = engine::Ease::OutBack;
    overshooting.delay = 0.25f;
    overshooting.onComplete = [&] { ++scaleDone; };
    engine::Tweens::Scale(object, {0.5f, 2.0f, 1.0f}, 0.5f, overshooting);

    RunFrames(30);
    // From 1 to 3 in one second, x is 2 after 30 frames. One frame moves it by about 0.033, so the
    // tolerance allows for a frame's difference in when the tween starts.
    EXPECT_NEAR(object.transform().localPosition().x, 2.0f, 0.05f);  // linear: halfway at half time
    // Brings the total to 70 frames, about 1.17 s: past the move's end at 1 s and the scaling's at
    // 0.25 + 0.5 = 0.75 s.
    RunFrames(40);
    EXPECT_EQ(object.transform().localPosition(), Vec3(3.0f, -1.0f, 0.0f));
    EXPECT_EQ(object.transform().localScale(), Vec3(0.5f, 2.0f, 1.0f));
    EXPECT_EQ(moveDone, 1);
    EXPECT_EQ(scaleDone, 1);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0u);
}

TEST_F(TweenRun, TweenTiedToADestroyedObjectEndsQuietly) {
    GameObject& object = GameObject::Create("object");
    int completed = 0;
    engine::TweenOptions options;
    // Both tweens share this counter, so either one completing would be noticed.
    options.onComplete = [&] { ++completed; };
    engine::Tweens::LocalMove(object, {5.0f, 0.0f, 0.0f}, 1.0f, options);
    engine::Tweens::Scale(object, {2.0f, 2.0f, 1.0f}, 1.0f, options);
    RunFrames(5);
    engine::Destroy(object);
    // Two seconds, well beyond the planned end, so a tween that had merely lost its object but
    // kept running would have completed by now.
    RunFrames(120);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0u);
}

// ---- Random -------------------------------------------------------------------

TEST(RandomRange, IntRangeNeverReturnsTheTopAndCoversTheRest) {
    // The generator is shared by the whole process; seeding it first makes the draws independent
    // of the tests run before.
    engine::Random::Seed(1);
    std::set<int> seen;
    for (int draw = 0; draw < 2000; ++draw) seen.insert(engine::Random::Range(-2, 3));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // The top is excluded, so the range from 4 to 5 holds the single value 4.
    EXPECT_EQ(engine::Random::Range(4, 5), 4);
    EXPECT_EQ(engine::Random::Range(4, 4), 4);  // an empty range gives its bottom
}

TEST(RandomRange, FloatRangeSpansBothEnds) {
    engine::Random::Seed(2);
    float lowest = 10.0f;
    float highest = -10.0f;
    // The range is 4 wide and the strip checked at each end is 0.001, a 4000th of it, so 100000
    // draws put about 25 in each strip.
    for (int draw = 0; draw < 100000; ++draw) {
        const float value = engine::Random::Range(-1.5f, 2.5f);
        ASSERT_GE(value, -1.5f);
        ASSERT_LE(value, 2.5f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_LT(lowest, -1.5f + 1e-3f);
    EXPECT_GT(highest, 2.5f - 1e-3f);
    EXPECT_EQ(engine::Random::Range(0.75f, 0.75f), 0.75f);
}

TEST(RandomRange, SeedMakesTheSequenceRepeat) {
    // Seeds on each call, so the two sequences being compared do not depend on which is drawn
    // first. Integer and float draws alternate to cover both through one seed.
    auto draw = [](std::uint32_t seed) {
        engine::Random::Seed(seed);
        std::vector<float> values;
        for (int index = 0; index < 20; ++index) {
            values.push_back(static_cast<float>(engine::Random::Range(0, 1000)));
            values.push_back(engine::Random::Range(0.0f, 1.0f));
        }
        return values;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

// A seed draws the same numbers whatever standard library the game was built with (the page's is not the
// desktop's): these are what the desktop drew for seed 7 before the scaling became the engine's own.
TEST(RandomRange, SeedDrawsTheSameNumbersOnEveryBuild) {
    // Seeded once: the expectations below continue a single sequence, so adding, removing or
    // reordering a draw changes every number after it.
    engine::Random::Seed(7);
    // A braced list is evaluated from left to right, which fixes the order of the three draws; as
    // function arguments their order would be left to the compiler.
    const auto three = [](auto draw) { return std::vector<std::int64_t>{draw(), draw(), draw()}; };
    EXPECT_EQ(three([] { return engine::Random::Range(0, 1000); }), (std::vector<std::int64_t>{76, 227, 779}));
    EXPECT_EQ(three([] { return engine::Random::Range(-5, 3); }), (std::vector<std::int64_t>{-3, -2, 2}));
    // The span is 4294967295, more than a signed 32-bit integer can hold, so the scaling must not
    // compute it in that type.
    EXPECT_EQ(three([] { return engine::Random::Range(INT32_MIN, INT32_MAX); }),
              (std::vector<std::int64_t>{959775638, -190761370, 2052949339}));
    // Wider than the generator's 32 bits: two draws make one.
    EXPECT_EQ(three([] { return engine::Random::Range64(0, 3000000000LL); }),
              (std::vector<std::int64_t>{924038300, 791612521, 1503361394}));
    EXPECT_EQ(three([] { return engine::Random::Range64(-(1LL << 40), 1LL << 40); }),
              (std::vector<std::int64_t>{-910223609490LL, -179235689766LL, -1063004910425LL}));
    // The factor is 2 to the power 24. Multiplying a float by a power of two loses no digits, so
    // fractions can be compared as whole numbers.
    EXPECT_EQ(three([] { return std::llround(engine::Random::Range(0.0f, 1.0f) * 16777216.0f); }),
              (std::vector<std::int64_t>{8854424, 11395588, 14576070}));
}

// ---- Resources ----------------------------------------------------------------

class ResourcesLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder is a setting shared by the process; it is remembered here and put back
        // in TearDown so later tests find it unchanged.
        previous_ = engine::Resources::dataFolder();
        // One folder per test and process: ctest may run these side by side.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root_ = std::filesystem::path(::testing::TempDir()) /
                ("brickvolley_resources_" + test + "_" + std::to_string(::getpid()));
        // A process number can come round again, so leftovers of an earlier run under the same
        // name are cleared before the folders are made.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "data" / "sub");
        engine::Resources::SetDataFolder(root_ / "data");
    }
    void TearDown() override {
        engine::Resources::SetDataFolder(previous_);
        std::filesystem::remove_all(root_);
    }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a test loads it. Binary mode keeps line ends as given.
    void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    std::filesystem::path root_;

private:
    std::filesystem::path previous_;
};

TEST_F(ResourcesLoad, PlainNameReadsItsTextAndAMissingOneReadsAsNothing) {
    // LoadText takes the name without its ending: "mapdata_1" is read from mapdata_1.txt in the
    // data folder.
    Write(root_ / "data" / "mapdata_1.txt", "1 2 3\n");
    EXPECT_EQ(engine::Resources::LoadText("mapdata_1"), std::optional<std::string>("1 2 3\n"));
    EXPECT_EQ(engine::Resources::LoadText("mapdata_2"), std::nullopt);
}

TEST_F(ResourcesLoad, NamesThatAreNotPlainAreRejectedEvenWhenTheFileExists) {
    // Lies beside the data folder, where "../outside" would lead. Having real files behind such
    // names shows that the name is refused, not that the file was missing.
    Write(root_ / "outside.txt", "secret");
    Write(root_ / "data" / "sub" / "inner.txt", "inner");
    Write(root_ / "data" / "a.b.txt", "dotted");
    Write(root_ / "data" / ".txt", "hidden");
    Write(root_ / "data" / "..txt", "dots");
    for (const std::string name : {"../outside", "sub/inner", "a.b", ".", "..", "", "sub\\inner"}) {
        EXPECT_FALSE(engine::Resources::IsPlainName(name)) << name;
        EXPECT_EQ(engine::Resources::LoadText(name), std::nullopt) << name;
    }
    // Joining a folder with an absolute path in std::filesystem discards the folder, so a loader
    // that merely joined the two would leave the data folder here.
    const std::string absolute = (root_ / "outside").string();
    EXPECT_EQ(engine::Resources::LoadText(absolute), std::nullopt);
}

}  // namespace
