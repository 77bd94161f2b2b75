#include "app/window_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"

namespace app {

void RunWindowLoop(std::function<FrameOutcome(double)> frame, std::function<void()> end) {
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    for (;;) {
        const Uint64 now = SDL_GetPerformanceCounter();
        // A long stall (a dragged window, a debugger) counts as one tenth of a second.
        const double seconds = std::min(0.1, static_cast<double>(now - last) / frequency);
        last = now;
        const FrameOutcome outcome = frame(seconds);
        if (!outcome.goOn) break;
        if (outcome.idleSeconds > 0.0) SDL_Delay(static_cast<Uint32>(std::lround(outcome.idleSeconds * 1000.0)));
    }
    end();
}

void StartSound() { engine::AudioOutput::OpenInBackground(); }

void RunEnded(int) {}

}  // namespace app
