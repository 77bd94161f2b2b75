// The operating system's toasts: a short line of text shown over the game for
// a moment, one after the other when several are asked for at once. Toasts
// are made and shown on the user-interface thread (the main loop). On the
// desktop the engine's notice overlay draws them, for its fixed couple of
// seconds whichever length was asked for.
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

    static Toast MakeText(const ApplicationContext& context, std::string text, int duration);
    /// Queues the toast; it shows when the ones before it are gone.
    void Show() const;

    const std::string& text() const { return text_; }
    int duration() const { return duration_; }

    /// Every toast shown since start or Reset, oldest first (dumps and tests).
    static const std::vector<Toast>& Shown();
    static void Reset();

private:
    Toast(std::string text, int duration) : text_(std::move(text)), duration_(duration) {}
    std::string text_;
    int duration_ = LENGTH_SHORT;
};

}  // namespace engine
