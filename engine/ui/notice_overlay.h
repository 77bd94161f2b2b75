// Short texts shown over everything for a couple of seconds, one at a time and
// in the order they were asked for ("Progress cannot be saved: disk full", a
// reward's confirmation). The engine draws the one showing above every canvas;
// its time runs on the frame loop's unscaled clock, so a paused game still
// shows and hides it, and headless runs advance it frame by frame.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace engine {

class NoticeOverlay {
public:
    NoticeOverlay() = delete;

    /// Queues `text` behind the notices already waiting. Safe to call from any thread.
    static void Show(std::string text);
    /// The text on screen now, if any.
    static std::optional<std::string> Current();
    /// How opaque the notice on screen is (it fades in and out), 0 to 1; 0 when none shows.
    static float CurrentOpacity();
    /// Notices waiting behind the one on screen.
    static std::size_t WaitingCount();

    /// Also hands every notice, as it is queued, to `echo` (a headless run prints them); nullptr stops it.
    static void SetEcho(std::function<void(const std::string&)> echo);

    /// Advances the notice on screen by `unscaledSeconds`; the frame loop calls it once a frame.
    static void Update(float unscaledSeconds);
    /// While held (another screen covers the game, such as a full-screen ad), no notice shows and none
    /// runs down: they wait, the one on screen with the time it had left. The frame loop sets it each frame.
    static void SetHeld(bool held);
    static bool held();
    /// Drops every notice (the echo stays).
    static void Reset();

    /// How long each notice shows, fades included.
    static constexpr float kSeconds = 2.5f;
    static constexpr float kFadeSeconds = 0.2f;
    /// More waiting than this and the oldest waiting are dropped: a flood must not hold the screen for minutes.
    static constexpr std::size_t kMaxWaiting = 8;
};

}  // namespace engine
