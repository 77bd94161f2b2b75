// The operating system's toasts: a short line of text shown over the game for
// a moment, one after the other when several are asked for at once. Toasts
// are made and shown on the user-interface thread (the main loop).
#pragma once

#include <string>
#include <vector>

#include "engine/os/activity.h"

namespace engine {

class Toast {
public:
    /// How long a toast stays, the system's two lengths.
    static constexpr int LENGTH_SHORT = 0;
    static constexpr int LENGTH_LONG = 1;
    static constexpr float kShortSeconds = 2.0f;
    static constexpr float kLongSeconds = 3.5f;

    static Toast MakeText(const ApplicationContext& context, std::string text, int duration);
    /// Queues the toast; it shows when the ones before it are gone.
    void Show() const;

    const std::string& text() const { return text_; }
    int duration() const { return duration_; }
    float seconds() const { return duration_ == LENGTH_LONG ? kLongSeconds : kShortSeconds; }

    /// Every toast shown since start or Reset, oldest first (dumps and tests).
    static const std::vector<Toast>& Shown();
    static void Reset();

private:
    Toast(std::string text, int duration) : text_(std::move(text)), duration_(duration) {}
    std::string text_;
    int duration_ = LENGTH_SHORT;
};

}  // namespace engine
