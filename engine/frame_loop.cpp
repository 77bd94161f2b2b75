#include "engine/frame_loop.h"
#include "engine/input/gamepad.h"
#include "engine/ui/focus_navigator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/main_thread.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/os/link_opener.h"
#include "engine/os/remote_config.h"
#include "engine/os/web_request.h"
#include "engine/os/local_clock.h"
#include "engine/os/toast.h"
#include "engine/physics/physics2d.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/ad_screen.h"
#include "engine/sdk/mobile_ads.h"
#include "engine/sdk/video_ads.h"
#include "engine/store/preferences.h"
#include "engine/ui/event_system.h"
#include "engine/ui/notice_overlay.h"

namespace engine {
namespace {

float& Accumulator() {
    static float accumulator = 0.0f;
    return accumulator;
}

FrameStatistics& Statistics() {
    static FrameStatistics statistics;
    return statistics;
}

bool& QuitSent() {
    static bool sent = false;
    return sent;
}

// Every active, awoken and enabled component, persistent scene first, in
// creation order (SceneManager::ForEachObject's order, without a call through
// std::function for each of the thousands of objects a volley has); with
// `wanted`, of the objects it picks only.
template <typename Hook, typename Wanted>
void ForEachActiveComponent(const Hook& hook, const Wanted& wanted) {
    for (Scene* scene : {&SceneManager::PersistentScene(), &SceneManager::ActiveScene()}) {
        const auto& objects = scene->objects();
        const std::size_t count = objects.size();
        // Objects created by a hook join from the next pass.
        for (std::size_t at = 0; at < count && at < objects.size(); ++at) {
            GameObject& object = *objects[at];
            if (!object.activeInHierarchy() || !wanted(object)) continue;
            // A hook may switch its object off, or add a component to it.
            const auto& components = object.components();
            for (std::size_t index = 0; index < components.size() && object.activeInHierarchy(); ++index) {
                Component& component = *components[index];
                if (component.awoken && component.enabled()) hook(component);
            }
        }
    }
}

template <typename Hook>
void ForEachActiveComponent(const Hook& hook) {
    ForEachActiveComponent(hook, [](const GameObject&) { return true; });
}

// The same walk over the components that override `hook` only: a volley has
// thousands of objects with several components each, and few of them update
// every frame. Skipping the others changes nothing, since only the called ones
// can act.
template <typename Hook>
void ForEachHookedComponent(std::uint8_t hook, const Hook& call) {
    for (Scene* scene : {&SceneManager::PersistentScene(), &SceneManager::ActiveScene()}) {
        const std::vector<GameObject*>& objects = scene->ObjectsWithHooks(hook);
        // Objects that gain the hook in a hook join from the next pass.
        const std::size_t count = objects.size();
        for (std::size_t at = 0; at < count && at < objects.size(); ++at) {
            GameObject& object = *objects[at];
            if (!object.activeInHierarchy()) continue;
            // A hook may switch its object off, or add a component to it: the list is read as it is now.
            const std::vector<Component*>& components = object.componentsWithHook(hook);
            for (std::size_t index = 0; index < components.size() && object.activeInHierarchy(); ++index) {
                Component& component = *components[index];
                if (component.awoken && component.enabled()) call(component);
            }
        }
    }
}

// Start runs once per component, before its first FixedUpdate or Update, in the
// order of ForEachActiveComponent. A volley wakes a ball or two in a step among
// thousands of objects, so the walk looks inside only the objects with a component
// waiting for its Start: the others have nothing to call.
void RunPendingStarts() {
    if (!Component::AnyReadyToStart()) return;
    ForEachActiveComponent(
        [](Component& component) {
            if (component.started) return;
            component.MarkStarted();
            component.Start();
        },
        [](const GameObject& object) { return object.componentsWaitingForStart() != 0; });
}

FramePhase& CurrentPhase() {
    static FramePhase phase = FramePhase::Outside;
    return phase;
}

std::function<void(FramePhase)>& PhaseHook() {
    static std::function<void(FramePhase)> hook;
    return hook;
}

// Runs the hook for the part that ends, then moves on to the next.
void EndPhase(FramePhase ended, FramePhase next) {
    if (PhaseHook()) PhaseHook()(ended);
    CurrentPhase() = next;
}

int& FramesPerFrame() {
    static int frames = 1;
    return frames;
}

void RunOneFrame(float unscaledSeconds) {
    EndPhase(FramePhase::Outside, FramePhase::Tasks);
    Time::BeginFrame(unscaledSeconds);
    // Results of worker threads and the ad networks' callbacks, between frames on the main thread.
    MainThread::RunDue();
    EndPhase(FramePhase::Tasks, FramePhase::FixedStep);
    FrameStatistics& statistics = Statistics();

    float& accumulator = Accumulator();
    accumulator += Time::deltaTime();
    int steps = 0;
    while (accumulator + 1e-6f >= Time::fixedDeltaTime() && steps < FrameLoop::kMaxFixedStepsPerFrame) {
        accumulator -= Time::fixedDeltaTime();
        ++steps;
        Time::AdvanceFixedStep();
        Time::SetInFixedStep(true);
        RunPendingStarts();
        // A component added during this pass has had no Start yet: it joins from the next pass.
        ForEachHookedComponent(Component::kFixedUpdateHook, [](Component& component) {
            if (component.started) component.FixedUpdate();
        });
        const auto stepStart = std::chrono::steady_clock::now();
        Physics2D::Step(Time::fixedDeltaTime());
        const double stepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
        ++statistics.physicsSteps;
        statistics.physicsStepSeconds += stepSeconds;
        if (stepSeconds > statistics.longestPhysicsStepSeconds) statistics.longestPhysicsStepSeconds = stepSeconds;
        Physics2D::DispatchContacts();
        RoutineScheduler::ResumeFixedStep();
        Time::SetInFixedStep(false);
    }
    // A frame that hit the step limit drops the backlog instead of spiralling.
    if (steps == FrameLoop::kMaxFixedStepsPerFrame && accumulator > Time::fixedDeltaTime()) accumulator = 0.0f;
    // Drawing shows moving bodies this far between their last two steps.
    Physics2D::SetDrawFraction(accumulator / Time::fixedDeltaTime());
    EndPhase(FramePhase::FixedStep, FramePhase::Interface);

    EventSystem::Process();
    EndPhase(FramePhase::Interface, FramePhase::Update);

    RunPendingStarts();
    ForEachHookedComponent(Component::kUpdateHook, [](Component& component) {
        if (component.started) component.Update();
    });
    RoutineScheduler::ResumeFrame();
    Tweens::Update();
    ForEachHookedComponent(Component::kLateUpdateHook, [](Component& component) {
        if (component.started) component.LateUpdate();
    });
    // A notice shown under a full-screen ad would be lost on the player: it waits for the ad to go.
    NoticeOverlay::SetHeld(sdk::AdScreen::covered());
    NoticeOverlay::Update(Time::unscaledDeltaTime());

    SceneManager::ProcessEndOfFrame();
    Preferences::CommitFrame();
    Input::EndFrame();
    EndPhase(FramePhase::End, FramePhase::Outside);
}

}  // namespace

void FrameLoop::RunFrame(float unscaledSeconds) {
    Statistics() = {};
    // The pads once per frame drawn, before the frame: their presses become the keys and clicks it reads.
    Gamepad::Update(unscaledSeconds);
    FocusNavigator::ApplyGamepad(unscaledSeconds);
    // Read again after each frame: a frame may end the fast-forward (or start it).
    for (int frame = 0; frame < FramesPerFrame(); ++frame) RunOneFrame(unscaledSeconds);
    Gamepad::EndFrame();
}

void FrameLoop::SetFramesPerFrame(int frames) { FramesPerFrame() = std::clamp(frames, 1, kMaxFramesPerFrame); }

int FrameLoop::framesPerFrame() { return FramesPerFrame(); }

FramePhase FrameLoop::phase() { return CurrentPhase(); }

void FrameLoop::SetPhaseHook(std::function<void(FramePhase)> hook) { PhaseHook() = std::move(hook); }

float FrameLoop::accumulator() { return Accumulator(); }

void FrameLoop::SetAccumulator(float seconds) { Accumulator() = seconds; }

const FrameStatistics& FrameLoop::lastFrameStatistics() { return Statistics(); }

void FrameLoop::SendApplicationFocus(bool focused) {
    ForEachActiveComponent([focused](Component& component) { component.OnApplicationFocus(focused); });
}

void FrameLoop::SendApplicationPause(bool paused) {
    ForEachActiveComponent([paused](Component& component) { component.OnApplicationPause(paused); });
}

void FrameLoop::SendApplicationQuit() {
    if (QuitSent()) return;
    QuitSent() = true;
    ForEachActiveComponent([](Component& component) { component.OnApplicationQuit(); });
}

void FrameLoop::ResetAll() {
    WebRequest::CancelAll();
    SceneManager::Reset(true);
    sdk::AdScreen::Reset();
    sdk::AdNetwork::Reset();
    sdk::VideoAds::Reset();
    sdk::RewardBasedVideoAd::ResetInstance();
    RemoteConfig::Reset();
    LinkOpener::Reset();
    MainThread::Reset();
    RoutineScheduler::Reset();
    Tweens::Reset();
    Physics2D::Reset();
    EventSystem::Reset();
    Input::Reset();
    Gamepad::Reset();
    FocusNavigator::Clear();
    MainThread::Reset();
    LocalClock::Reset();
    Toast::Reset();
    NoticeOverlay::Reset();
    Time::Reset();
    Accumulator() = 0.0f;
    CurrentPhase() = FramePhase::Outside;
    FramesPerFrame() = 1;
    Statistics() = {};
    QuitSent() = false;
}

}  // namespace engine
