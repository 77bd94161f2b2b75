#include "engine/frame_loop.h"

#include <chrono>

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

template <typename Hook>
void ForEachActiveComponent(Hook hook) {
    SceneManager::ForEachObject([&hook](GameObject& object) {
        if (!object.activeInHierarchy()) return;
        const auto& components = object.components();
        for (std::size_t index = 0; index < components.size() && object.activeInHierarchy(); ++index) {
            Component& component = *components[index];
            if (component.awoken && component.enabled()) hook(component);
        }
    });
}

// Start runs once per component, before its first FixedUpdate or Update.
void RunPendingStarts() {
    ForEachActiveComponent([](Component& component) {
        if (component.started) return;
        component.started = true;
        component.Start();
    });
}

}  // namespace

void FrameLoop::RunFrame(float unscaledSeconds) {
    Time::BeginFrame(unscaledSeconds);
    // Results of worker threads and the ad networks' callbacks, between frames on the main thread.
    MainThread::RunDue();
    FrameStatistics& statistics = Statistics();
    statistics = {};

    float& accumulator = Accumulator();
    accumulator += Time::deltaTime();
    int steps = 0;
    while (accumulator + 1e-6f >= Time::fixedDeltaTime() && steps < kMaxFixedStepsPerFrame) {
        accumulator -= Time::fixedDeltaTime();
        ++steps;
        Time::AdvanceFixedStep();
        Time::SetInFixedStep(true);
        RunPendingStarts();
        // A component added during this pass has had no Start yet: it joins from the next pass.
        ForEachActiveComponent([](Component& component) {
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
    if (steps == kMaxFixedStepsPerFrame && accumulator > Time::fixedDeltaTime()) accumulator = 0.0f;

    EventSystem::Process();

    RunPendingStarts();
    ForEachActiveComponent([](Component& component) {
        if (component.started) component.Update();
    });
    RoutineScheduler::ResumeFrame();
    Tweens::Update();
    ForEachActiveComponent([](Component& component) {
        if (component.started) component.LateUpdate();
    });
    NoticeOverlay::Update(Time::unscaledDeltaTime());

    SceneManager::ProcessEndOfFrame();
    Preferences::CommitFrame();
    Input::EndFrame();
}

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
    MainThread::Reset();
    LocalClock::Reset();
    Toast::Reset();
    NoticeOverlay::Reset();
    Time::Reset();
    Accumulator() = 0.0f;
    Statistics() = {};
    QuitSent() = false;
}

}  // namespace engine
