/*
 * Mirrors the state of WatchReplay on a bar, frame by frame, and passes keys and taps back to it.
 * Update compares the watch with shown_ and calls Show on a change, which also enters the bar on
 * the window stack or takes it off. While a watch lasts, Update logs the verdict, reads the keys,
 * redraws the labels and leaves by itself after a run that ended as Left.
 */
#include "flow/watch_banner.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/watch_replay.h"
#include "flow/window_stack.h"
#include "game/control_sound.h"
#include "game/replay_recorder.h"

namespace brickvolley {

void WatchBanner::Update() {
    const bool watching = WatchReplay::watching();
    if (watching != shown_) Show(watching);
    if (!watching) return;
    // over() stays true from frame to frame, so told_ limits the log to one line a watch; Show
    // resets it.
    if (WatchReplay::over() && !told_) {
        told_ = true;
        engine::log::Info("the watched run of level " + std::to_string(WatchReplay::level()) + " ended: " +
                          WatchReplay::verdict());
    }
    if (engine::Input::keyPressed(engine::Key::Space)) WatchReplay::TogglePause();
    if (engine::Input::keyPressed(engine::Key::F)) WatchReplay::NextSpeed();
    if (title != nullptr) {
        // A file given on the command line may be any run of the level, not its best.
        const std::string level = std::to_string(WatchReplay::level());
        title->text = WatchReplay::paused()                                  ? std::string("Paused")
                      : WatchReplay::from() == WatchReplay::From::Command ? "Replay of level " + level
                                                                            : "Best run of level " + level;
    }
    // A run that was left ends with nothing on screen to read: a moment to see where it stopped, then back.
    const auto& played = ReplayRecorder::playedOutcome();
    // playedOutcome is empty until the run has ended, so the count cannot start before that.
    if (played && played->end == ReplayEnd::Left) {
        leftFor_ += engine::Time::unscaledDeltaTime();
        // Unscaled time is summed, so the game's time scale does not stretch the wait: frames of
        // 0.5 s reach 1.5 on the third.
        if (leftFor_ >= kLeftRunSeconds) {
            leftFor_ = 0.0f;
            // Back ends the watch, so the rest of this frame's drawing is skipped; the next Update
            // sees the change and hides the bar.
            WatchReplay::Back();
            return;
        }
    } else {
        leftFor_ = 0.0f;
    }
    if (speedLabel != nullptr) speedLabel->text = std::to_string(WatchReplay::speed()) + "x";
    if (pauseIcon != nullptr) pauseIcon->sprite.shape = WatchReplay::paused() ? engine::Shape::IconPlay : engine::Shape::IconPause;
}

void WatchBanner::Show(bool shown) {
    shown_ = shown;
    told_ = false;
    // The flags are set before this check, so without a bar Update still sees the change once and
    // does not call Show every frame.
    if (bar == nullptr) return;
    bar->SetActive(shown);
    if (shown) {
        WindowStack::Opened(*bar, [] { WatchReplay::Back(); });
    } else {
        WindowStack::Closed(*bar);
    }
}

void WatchBanner::ButtonPause() { WatchReplay::TogglePause(); }

void WatchBanner::ButtonSpeed() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    WatchReplay::NextSpeed();
}

void WatchBanner::ButtonBack() {
    if (ControlSound* sound = ControlSound::instance.get()) sound->PlaySoundButton();
    WatchReplay::Back();
}

}  // namespace brickvolley
