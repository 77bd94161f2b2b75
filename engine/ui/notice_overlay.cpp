/*
 * Queues short texts and shows them one after another, each for a fixed time. Show only adds to
 * the queue; Update brings the next text on screen, so a notice appears at the following Update
 * and not inside Show. One mutex guards the shared state, and only the echo runs outside it.
 */
#include "engine/ui/notice_overlay.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace engine {
namespace {

// `shownSeconds` belongs to `current`, which is no longer in `waiting`.
struct NoticeState {
    std::mutex mutex;
    std::deque<std::string> waiting;
    std::optional<std::string> current;
    float shownSeconds = 0.0f;
    bool held = false;
    std::function<void(const std::string&)> echo;
};

NoticeState& State() {
    static NoticeState state;
    return state;
}

}  // namespace

void NoticeOverlay::Show(std::string text) {
    NoticeState& state = State();
    std::function<void(const std::string&)> echo;
    {
        const std::lock_guard lock(state.mutex);
        // Copied, not moved, because the echo still reads `text` below.
        state.waiting.push_back(text);
        while (state.waiting.size() > kMaxWaiting) state.waiting.pop_front();
        // A copy taken under the lock keeps the function alive even if SetEcho replaces it
        // meanwhile.
        echo = state.echo;
    }
    // Outside the lock: the echo may take its time, or show another notice.
    if (echo) echo(text);
}

std::optional<std::string> NoticeOverlay::Current() {
    NoticeState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.held) return std::nullopt;
    return state.current;
}

float NoticeOverlay::CurrentOpacity() {
    NoticeState& state = State();
    const std::lock_guard lock(state.mutex);
    if (!state.current || state.held) return 0.0f;
    // At 0.05 s the fade in gives 0.25, at 2.4 s the fade out gives 0.5; from 0.2 to 2.3 s both
    // reach 1 or more and the clamp holds it at 1.
    const float fadeIn = state.shownSeconds / kFadeSeconds;
    const float fadeOut = (kSeconds - state.shownSeconds) / kFadeSeconds;
    return std::clamp(std::min(fadeIn, fadeOut), 0.0f, 1.0f);
}

std::size_t NoticeOverlay::WaitingCount() {
    NoticeState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.waiting.size();
}

void NoticeOverlay::SetEcho(std::function<void(const std::string&)> echo) {
    NoticeState& state = State();
    const std::lock_guard lock(state.mutex);
    state.echo = std::move(echo);
}

void NoticeOverlay::SetHeld(bool held) {
    NoticeState& state = State();
    const std::lock_guard lock(state.mutex);
    state.held = held;
}

bool NoticeOverlay::held() {
    NoticeState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.held;
}

void NoticeOverlay::Update(float unscaledSeconds) {
    NoticeState& state = State();
    const std::lock_guard lock(state.mutex);
    // Returning before the time is added is what freezes both the notice and the queue.
    if (state.held) return;
    if (state.current) {
        // A negative step counts as zero, so the time never runs backwards.
        state.shownSeconds += std::max(0.0f, unscaledSeconds);
        if (state.shownSeconds < kSeconds) return;
        state.current.reset();
    }
    // The next one follows at once: the fades between them show the change.
    if (!state.waiting.empty()) {
        state.current = std::move(state.waiting.front());
        state.waiting.pop_front();
        // Time beyond the last notice's end is not carried over: one very long frame ends a single
        // notice, and the next still gets its full time.
        state.shownSeconds = 0.0f;
    }
}

// Lifts the hold too, so later notices run until SetHeld sets it again.
void NoticeOverlay::Reset() {
    NoticeState& state = State();
    const std::lock_guard lock(state.mutex);
    state.waiting.clear();
    state.current.reset();
    state.shownSeconds = 0.0f;
    state.held = false;
}

}  // namespace engine
